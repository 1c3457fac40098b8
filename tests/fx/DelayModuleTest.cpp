#include "TimeFxMeasures.h"
#include "FxTestSupport.h"

#include "engine/dsp/DelayModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <numbers>

namespace tsr::dsp
{
namespace delay_module_test
{
using namespace test::fx;

constexpr double rate = 48000.0;

// A burst of noise goes in at frame 0; with MIX 1 only the echoes come out:
//
//   in   |####|....................................
//   out  .........................|####|..........   first echo, TIME later
//
// The line reads before it writes, so the echo lands exactly TIME × rate frames later; only
// the tone low-pass in front of the line may lag it by its own group delay.
struct DelayFixture : ::testing::Test
{
    DelayModule delay;
    ParamRow params;

    DelayFixture()
    {
        delay.prepare (rate, 512);
        params.set ("dly_on", 1).set ("dly_wow", 0).set ("dly_tone", 1).set ("dly_mix", 1).set ("dly_fb", 0);
    }
};

/** Group delay at DC of the two tone sections (damping k over the cutoff), in frames. */
double toneLagFrames (double cutoff)
{
    return (1.8518518 + 1.4285715) / (2.0 * std::numbers::pi * cutoff) * rate;
}

TEST_F (DelayFixture, EchoArrivesAfterTheSyncedOrFreeTime)
{
    struct Case
    {
        int model;
        bool sync;
        int division;
        double bpm;
        float timeMs;
        double seconds;
        double toneCutoff; // Hz, the lowest the loop's low-pass sits at
    };
    constexpr std::array cases{
        Case{2, true, 8, 120.0, 0, 0.5, 21600},     // CLEAN 1/4 at 120
        Case{0, true, 7, 120.0, 0, 0.375, 18000},   // CHARACTER 1/8D
        Case{3, true, 1, 100.0, 0, 0.1, 16000},     // RHYTHMIC 1/16T at 100
        Case{4, true, 11, 200.0, 0, 1.2, 18000},    // DIFFUSED 1 BAR at 200
        Case{2, true, 10, 30.0, 0, 2.45, 21600},    // 1/2 at 30 is 4 s: limited
        Case{1, true, 8, 10.0, 0, 1.2, 1024 / 1.2}, // tempo floor 20: 3 s, WARM's 1.2 s limit
        Case{2, false, 0, 120.0, 250, 0.25, 21600},
        Case{0, false, 0, 120.0, 1000, 1.0, 18000},
        Case{1, false, 0, 120.0, 2000, 1.2, 1024 / 1.2},
        Case{1, false, 0, 120.0, 300, 0.3, 1024 / 0.3},
        Case{4, false, 0, 120.0, 80, 0.08, 18000},
        Case{3, false, 0, 120.0, 1, 0.001, 16000}, // 48 frames: the burst and its echo overlap
    };

    const auto burst = whiteNoise (2048, 0.5f);
    for (const auto& c : cases)
    {
        delay.reset();
        params.set ("dly_model", (float)c.model).set ("dly_sync", c.sync ? 1.0f : 0.0f);
        params.set ("dly_div", (float)c.division).set ("dly_time", c.timeMs);

        const int expected = (int)std::lround (c.seconds * rate);
        Signal left (burst), right (burst);
        left.resize ((size_t)expected + 8192, 0.0f);
        right.resize (left.size(), 0.0f);
        runModule (delay, left, right, params, rate, c.bpm);

        const int lagL = correlationLag (burst, left, expected + 4096);
        const int lagR = correlationLag (burst, right, expected + 4096);
        const double allowance = 1.0 + toneLagFrames (c.toneCutoff);
        EXPECT_GE (lagL, expected - 1) << "model " << c.model << ", " << c.seconds << " s";
        EXPECT_LE (lagL, expected + allowance) << "model " << c.model << ", " << c.seconds << " s";
        EXPECT_EQ (lagL, lagR) << "model " << c.model;
    }
}

// Ping-pong with sound on the left only: the line pair takes the mono input on the left, so
// the first echo comes out of the left at half level, the second out of the right, and so on.
TEST_F (DelayFixture, PingPongAlternatesTheSides)
{
    params.set ("dly_model", 2)
        .set ("dly_sync", 0)
        .set ("dly_time", 100)
        .set ("dly_pp", 1)
        .set ("dly_fb", 0.8f);
    const int echo = 4800;
    const int burstLength = 2400; // 50 cycles of 1 kHz, where the loop's filters are flat
    const auto burst = sine (1000.0, rate, burstLength, 0.5f);

    Signal left (burst), right (burst.size(), 0.0f);
    left.resize ((size_t)echo * 7, 0.0f);
    right.resize (left.size(), 0.0f);
    runModule (delay, left, right, params, rate);

    const double input = rmsOf (burst, 0, burstLength);
    double expectedLevel = 0.5;
    for (int k = 1; k <= 6; ++k)
    {
        const bool onLeft = k % 2 == 1;
        const double loud = rmsOf (onLeft ? left : right, k * echo, burstLength) / input;
        const double quiet = rmsOf (onLeft ? right : left, k * echo, burstLength) / input;
        EXPECT_NEAR (loud, expectedLevel, 0.06 * expectedLevel) << "echo " << k;
        EXPECT_LT (decibels (quiet / loud), -50.0) << "echo " << k;
        expectedLevel *= 0.8 * 0.98; // CLEAN's loop gain at FEEDBACK 0.8
    }
}

// With FEEDBACK at its top every model keeps what its loop writes bounded: CHARACTER's tanh
// within 0.9, WARM's within 1.1 plus a trace of hiss, the limiter of the others below 1.5. A
// read between samples can overshoot the written values by at most a quarter (the Hermite
// weights sum to 1.25 in magnitude).
TEST_F (DelayFixture, FeedbackAtMaximumStaysBounded)
{
    constexpr std::array<float, 5> loopBound{0.9f, 1.1012f, 1.5f, 1.5f, 1.5f};
    for (int model = 0; model < 5; ++model)
    {
        delay.reset();
        params.set ("dly_model", (float)model).set ("dly_sync", 0).set ("dly_time", 60).set ("dly_fb", 1);
        params.set ("dly_wow", 1).set ("dly_tone", 1);

        Signal left = whiteNoise (48000, 3.98f, 11u), right = whiteNoise (48000, 3.98f, 12u);
        left.resize (10 * 48000, 0.0f);
        right.resize (left.size(), 0.0f);
        runModule (delay, left, right, params, rate);

        EXPECT_TRUE (allFinite (left) && allFinite (right)) << model;
        EXPECT_LE (peakOf (left), 1.25f * loopBound[(size_t)model]) << model;
        EXPECT_LE (peakOf (right), 1.25f * loopBound[(size_t)model]) << model;
    }
}

// MIX 0 is dry only, 0.5 both at full gain, 1 wet only.
TEST_F (DelayFixture, MixCrossesFromDryToWet)
{
    struct Case
    {
        float mix;
        float dryGain;
        float wetGain;
    };
    constexpr std::array cases{Case{0.0f, 1.0f, 0.0f}, Case{0.25f, 1.0f, 0.5f}, Case{0.5f, 1.0f, 1.0f},
                               Case{0.75f, 0.5f, 1.0f}, Case{1.0f, 0.0f, 1.0f}};
    params.set ("dly_model", 2).set ("dly_sync", 0).set ("dly_time", 10);

    delay.reset();
    Signal wetL = impulse (2000, 1.0f), wetR = wetL;
    runModule (delay, wetL, wetR, params, rate);
    const float echo = peakOf (wetL, 200);

    for (const auto& c : cases)
    {
        delay.reset();
        params.set ("dly_mix", c.mix);
        Signal left = impulse (2000, 1.0f), right = left;
        runModule (delay, left, right, params, rate);
        EXPECT_FLOAT_EQ (left[0], c.dryGain) << c.mix;
        EXPECT_NEAR (peakOf (left, 200), c.wetGain * echo, 1.0e-6f) << c.mix;
    }
}

// Moving TIME from 300 ms to 200 ms under a steady 1 kHz tone: CLEAN fades the new tap in over
// the old one, and two taps of one tone are still that tone, so the pitch never moves;
// CHARACTER glides the tape, which bends the pitch up by the rate at which the delay shrinks
// (100 ms over a 250 ms time constant: up to 40 %).
TEST_F (DelayFixture, CleanCrossfadesWhereCharacterGlides)
{
    struct Case
    {
        int model;
        double minBend;
        double maxBend;
    };
    constexpr std::array cases{Case{2, 0.0, 0.5}, Case{0, 250.0, 450.0}};
    for (const auto& c : cases)
    {
        delay.reset();
        params.set ("dly_model", (float)c.model)
            .set ("dly_sync", 0)
            .set ("dly_time", 300)
            .set ("dly_tone", 1);
        const auto tone = sine (1000.0, rate, 96000, 0.5f);
        Signal left (tone.begin(), tone.begin() + 48000), right = left;
        runModule (delay, left, right, params, rate);
        params.set ("dly_time", 200);
        Signal moreL (tone.begin() + 48000, tone.end()), moreR = moreL;
        runModule (delay, moreL, moreR, params, rate);

        double largest = 0.0;
        for (int from = 0; from + 480 <= 24000; from += 480)
            largest = std::max (largest, std::abs (zeroCrossingHz (moreL, from, 480, rate) - 1000.0));
        EXPECT_GE (largest, c.minBend) << c.model;
        EXPECT_LE (largest, c.maxBend) << c.model;
    }
}

// RHYTHMIC ducks its echoes by 9 dB under a loud sustained input and recovers with a 120 ms
// time constant once the input stops.
TEST_F (DelayFixture, RhythmicDucksUnderTheSource)
{
    params.set ("dly_model", 3).set ("dly_sync", 0).set ("dly_time", 500);
    Signal left = sine (1000.0, rate, 48000, 0.5f);
    left.resize (72000, 0.0f);
    Signal right = left;
    runModule (delay, left, right, params, rate);

    const double ducked = rmsOf (left, 38400, 4800);   // 0.8 s: echo under the input
    const double released = rmsOf (left, 67200, 4800); // 1.4 s: echo 0.4 s after the input ends
    EXPECT_NEAR (decibels (ducked / released), -9.0, 0.8);
}

/** A model's settings with wow and mix set, at the given feedback, time and ping-pong. */
ParamRow movingRow (int model, float fb, float ms, float pingPong)
{
    return ParamRow()
        .set ("dly_on", 1)
        .set ("dly_model", (float)model)
        .set ("dly_sync", 0)
        .set ("dly_time", ms)
        .set ("dly_fb", fb)
        .set ("dly_wow", 0.7f)
        .set ("dly_pp", pingPong)
        .set ("dly_mix", 0.6f);
}

// With FMA, every model's output stays near the unfused form's, with feedback high enough to
// recirculate the rounding, the time gliding and ping-pong switching. The gliding models read
// the line at a time that now rounds differently, by about 1e-4 of a frame at these lengths;
// that moves a bright signal by up to 1e-4 of its peak. The steady models stay at float rounding.
TEST (DelayFusedForm, EveryModelStaysWithinItsStatedBound)
{
    for (int model = 0; model < 5; ++model)
    {
        const auto row = [model] (float fb, float ms, float pingPong) { return movingRow (model, fb, ms, pingPong); };
        const double difference =
            fusedFormDifference<DelayModule> ({row (0.9f, 40.0f, 0.0f), row (0.5f, 23.0f, 1.0f), row (1.0f, 61.0f, 0.0f)});
        std::printf ("delay model %d: fused within %.2g of the peak\n", model, difference);
        const bool glides = model == 0 || model == 1 || model == 4;
        EXPECT_LE (difference, glides ? 2.0e-4 : 2.0e-6) << "model " << model;
    }
}

// The wide form runs the loop's filters as one skewed chain: every model gives the plain
// form's bits, in blocks as short as one frame (shorter than the chain) and with the time,
// feedback and ping-pong moving.
TEST (DelayWideForm, EveryModelGivesThePlainFormsBits)
{
    if (!wideVectorsAvailable())
        GTEST_SKIP() << "this processor has no AVX2";
    for (int model = 0; model < 5; ++model)
    {
        const auto row = [model] (float fb, float ms, float pingPong, float tone)
        { return movingRow (model, fb, ms, pingPong).set ("dly_tone", tone); };
        expectWideFormGivesPlainBits ([] { return std::make_unique<DelayModule>(); },
                                      {row (0.9f, 40.0f, 0.0f, 0.5f), row (0.5f, 23.0f, 1.0f, 0.1f),
                                       row (1.0f, 0.5f, 0.0f, 0.9f), row (1.0f, 61.0f, 0.0f, 0.3f)},
                                      "model " + std::to_string (model));
    }
}

} // namespace delay_module_test
} // namespace tsr::dsp
