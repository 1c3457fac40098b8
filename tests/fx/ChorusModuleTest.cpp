#include "TimeFxMeasures.h"

#include "engine/dsp/ChorusModule.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tsr::dsp
{
namespace
{
using namespace test::fx;

constexpr double rate = 48000.0;
using enum ChorusModule::Mode;

struct ChorusFixture : ::testing::Test
{
    ChorusModule chorus;
    ParamRow params;

    ChorusFixture()
    {
        chorus.prepare (rate, 512);
        params.set ("cho_on", 1);
    }

    void run (Signal& left, Signal& right) { runModule (chorus, left, right, params, rate, 120.0, 300); }
};

// SUBTLE only moves the side: for any setting the mono sum L + R leaves exactly as it came,
// while the two sides do change.
TEST_F (ChorusFixture, SubtleKeepsTheMonoSumDry)
{
    struct Setting
    {
        float rateHz, depth, age, mix;
    };
    constexpr std::array settings{Setting{0.5f, 0.5f, 0.3f, 0.5f}, Setting{10.0f, 1.0f, 1.0f, 1.0f},
                                  Setting{0.05f, 0.0f, 0.0f, 0.2f}, Setting{3.0f, 0.8f, 0.6f, 0.9f}};
    const auto inL = whiteNoise (24000, 0.7f, 3u), inR = whiteNoise (24000, 0.7f, 4u);
    for (const auto& s : settings)
    {
        chorus.reset();
        params.set ("cho_mode", subtle).set ("cho_rate", s.rateHz).set ("cho_depth", s.depth);
        params.set ("cho_age", s.age).set ("cho_mix", s.mix);
        Signal left = inL, right = inR;
        run (left, right);

        double sumError = 0.0, sideChange = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
        {
            sumError = std::max (sumError, (double)std::abs ((left[i] + right[i]) - (inL[i] + inR[i])));
            sideChange = std::max (sideChange, (double)std::abs (left[i] - inL[i]));
        }
        EXPECT_LT (sumError, 1.0e-6) << s.rateHz;
        EXPECT_GT (sideChange, 0.01) << s.rateHz;
    }
}

// At DEPTH 0 SUBTLE still widens: an impulse comes back in the side from the left tap at
// 5.3 ms and, with the other sign, from the right tap at 7.9 ms (read after the write: one
// frame less).
TEST_F (ChorusFixture, SubtleAtZeroDepthWidensThroughItsTwoTaps)
{
    params.set ("cho_mode", subtle).set ("cho_depth", 0).set ("cho_mix", 1).set ("cho_age", 0);
    Signal left = impulse (1000, 1.0f), right = left;
    run (left, right);

    Signal side (left.size());
    for (size_t i = 0; i < side.size(); ++i)
        side[i] = left[i] - right[i];
    auto peakIn = [&] (int from, int to)
    {
        int best = from;
        for (int i = from; i < to; ++i)
            if (std::abs (side[(size_t)i]) > std::abs (side[(size_t)best]))
                best = i;
        return best;
    };
    const int early = peakIn (1, 320), late = peakIn (320, 600);
    EXPECT_NEAR (early, 5.3 * 48 - 1, 3.0);
    EXPECT_NEAR (late, 7.9 * 48 - 1, 3.0);
    EXPECT_LT (side[(size_t)early] * side[(size_t)late], 0.0f);
}

// VIBRATO is wet only and ignores MIX; the two sides are modulated in opposite directions,
// so when the left's pitch rises the right's falls by as much.
TEST_F (ChorusFixture, VibratoIsWetOnlyWithOppositeModulation)
{
    params.set ("cho_mode", vibrato).set ("cho_age", 0).set ("cho_depth", 1).set ("cho_rate", 1);

    Signal reference;
    for (float mix : {0.0f, 0.3f, 1.0f})
    {
        chorus.reset();
        params.set ("cho_mix", mix);
        Signal left = impulse (400, 1.0f), right = left;
        run (left, right);
        // Nothing of the dry impulse at frame 0: the earliest tap is 0.7 ms away.
        EXPECT_LT (std::abs (left[0]) + std::abs (right[0]), 1.0e-4f) << mix;
        if (reference.empty())
            reference = left;
        else
            EXPECT_EQ (left, reference) << mix;
    }

    chorus.reset();
    const auto tone = sine (1000.0, rate, 96000, 0.5f);
    Signal left = tone, right = tone;
    run (left, right);

    double largest = 0.0;
    for (int from = 4800; from + 2400 <= 96000; from += 2400)
    {
        const double devL = zeroCrossingHz (left, from, 2400, rate) - 1000.0;
        const double devR = zeroCrossingHz (right, from, 2400, rate) - 1000.0;
        EXPECT_NEAR (devL, -devR, 0.5) << from;
        largest = std::max (largest, std::abs (devL));
    }
    // 1.9 ms of delay swing at 1 Hz bends a 1 kHz tone by up to 2π × 1.9 ms × 1 Hz ≈ 1.2 %.
    EXPECT_GT (largest, 8.0);
    EXPECT_LT (largest, 13.0);
}

// THICK and CRISP ST high-pass the delay input, so the bass passes dry while the mids are
// doubled.
TEST_F (ChorusFixture, ThickAndCrispKeepTheBassDry)
{
    struct Case
    {
        int mode;
        double bassHz;
        double maxBassWetDb;
    };
    constexpr std::array cases{Case{thick, 40.0, -40.0}, Case{crispStereo, 60.0, -45.0}};
    for (const auto& c : cases)
    {
        for (double hz : {c.bassHz, 2000.0})
        {
            chorus.reset();
            params.set ("cho_mode", (float)c.mode).set ("cho_age", 0).set ("cho_mix", 1).set ("cho_depth", 0);
            const auto tone = sine (hz, rate, 48000, 0.5f);
            Signal left = tone, right = tone;
            run (left, right);
            Signal wet (left.size());
            for (size_t i = 0; i < wet.size(); ++i)
                wet[i] = left[i] - tone[i];
            const double wetDb = decibels (rmsOf (wet, 24000, 24000) / rmsOf (tone, 24000, 24000));
            if (hz < 1000.0)
                EXPECT_LT (wetDb, c.maxBassWetDb) << c.mode;
            else
                EXPECT_GT (wetDb, -12.0) << c.mode;
        }
    }
}

// A sharp attack in CRISP ST steps the wet mid and side back to 35 % (0.07 of 0.2 and 0.175
// of 0.5) at once; they return within a few 50 ms time constants.
TEST_F (ChorusFixture, CrispStereoStepsBackOnAttacks)
{
    params.set ("cho_mode", crispStereo).set ("cho_age", 0).set ("cho_mix", 1).set ("cho_depth", 0);
    auto wetLevel = [&] (const Signal& in, int from, int count)
    {
        chorus.reset();
        Signal left = in, right = in;
        run (left, right);
        Signal wet (left.size());
        for (size_t i = 0; i < wet.size(); ++i)
            wet[i] = left[i] - in[i];
        return rmsOf (wet, from, count);
    };

    // Steady tone, then the same tone four times louder.
    const auto quiet = sine (3000.0, rate, 48000, 0.1f);
    Signal jump = quiet;
    for (size_t i = 24000; i < jump.size(); ++i)
        jump[i] *= 4.0f;
    const Signal steady = sine (3000.0, rate, 48000, 0.4f);

    const double normal = wetLevel (steady, 24000, 480);
    const double ducked = wetLevel (jump, 24000 + 240, 240);
    const double later = wetLevel (jump, 24000 + 20000, 480);
    EXPECT_NEAR (ducked / normal, 0.35, 0.08);
    EXPECT_NEAR (later / normal, 1.0, 0.03);
}

// The wet low-pass is two sections at one cutoff with q 0.54 and 1.31, so it is 3 dB down
// (0.54 × 1.31 ≈ 0.707) at the cutoff: 10500 - 5500 × AGE in the bucket-brigade modes, with
// VINTAGE's AGE read as 0.35 + 0.65 × AGE. At DEPTH 0 every voice sits still, so the wet path
// is a plain delay through that filter; DEEP and VINTAGE mix it as (dry + wet) / 1.6.
TEST_F (ChorusFixture, WetLowPassFollowsTheAge)
{
    struct Case
    {
        int mode;
        float age;
        double cutoff;
    };
    constexpr std::array cases{Case{deep, 1.0f, 5000.0}, Case{deep, 0.0f, 10500.0},
                               Case{vintage, 1.0f, 5000.0}, Case{vintage, 0.0f, 10500.0 - 5500.0 * 0.35},
                               Case{vibrato, 0.4f, 8300.0}};
    auto wetAmplitude = [&] (const Case& c, double hz)
    {
        chorus.reset();
        params.set ("cho_mode", (float)c.mode).set ("cho_age", c.age).set ("cho_depth", 0).set ("cho_mix", 1);
        const auto tone = sine (hz, rate, 24000, 0.05f);
        Signal left = tone, right = tone;
        run (left, right);
        if (c.mode != vibrato)
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = 1.6f * left[i] - tone[i];
        return toneAmplitude (left, hz, rate, 4800, 19200);
    };
    for (const auto& c : cases)
    {
        const double db = decibels (wetAmplitude (c, c.cutoff) / wetAmplitude (c, 300.0));
        EXPECT_NEAR (db, -3.0, 0.3) << "mode " << c.mode << " age " << c.age;
    }
}

// With FMA, every mode's output stays near the unfused form's, with rate, depth and age moving
// between rows. The taps' delay times come out of fused steps (the LFO's shape, depth × scale
// plus the base, milliseconds × frames) and land a few roundings apart, up to about 3e-5 of a
// frame at these lengths; on the programme's noise, which moves by most of its peak from one
// frame to the next, a tap read that much later moves by up to about 1e-4 of the peak. The
// filters and the chip's soft clip add float rounding. The LFOs' phases and the drift that
// steers VINTAGE's speed keep the unfused bits, so the difference does not grow with the
// length of a run.
TEST (ChorusFusedForm, EveryModeStaysWithinItsStatedBound)
{
    for (int mode = subtle; mode <= crispStereo; ++mode)
    {
        const auto row = [mode] (float rateHz, float depth, float age, float mix)
        {
            return ParamRow()
                .set ("cho_on", 1)
                .set ("cho_mode", (float)mode)
                .set ("cho_rate", rateHz)
                .set ("cho_depth", depth)
                .set ("cho_age", age)
                .set ("cho_mix", mix);
        };
        const double difference = fusedFormDifference<ChorusModule> (
            {row (0.8f, 0.6f, 0.5f, 0.7f), row (6.0f, 1.0f, 1.0f, 0.4f), row (0.1f, 0.2f, 0.0f, 1.0f)});
        std::printf ("chorus mode %d: fused within %.2g of the peak\n", mode, difference);
        EXPECT_LE (difference, 2.5e-4) << "mode " << mode;
    }
}

} // namespace
} // namespace tsr::dsp
