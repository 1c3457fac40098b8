#include "FxTestSupport.h"

#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/Svf.h"

#include <gtest/gtest.h>

namespace tsr::dsp
{
namespace filter_primitives_test
{
using test::fx::decibels;
using test::fx::Signal;

constexpr double rate = 48000.0;

template <typename Tick>
Signal run (const Signal& input, Tick&& tick)
{
    Signal out (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        out[i] = tick (input[i]);
    return out;
}

/** Gain in dB of a steady sine at `hz` through a fresh copy of the filter. */
double sineGainDb (Svf filter, double hz)
{
    const int frames = 48000;
    const auto out = run (test::fx::sine (hz, rate, frames, 0.5f), [&] (float x) { return filter.tick (x); });
    return decibels (test::fx::toneAmplitude (out, hz, rate, frames / 2, frames / 2) / 0.5);
}

TEST (Svf, NewFilterPassesItsInputUnchanged)
{
    Svf filter;
    for (float x : {0.3f, -1.0f, 0.0f, 7.5f, -0.25f})
        EXPECT_EQ (filter.tick (x), x);
}

// A second-order Butterworth (q = 1/√2) through the bilinear transform: |H|² = 1 / (1 + w⁴)
// with w = tan (π f / rate) / tan (π fc / rate) for the low-pass and its inverse for the
// high-pass, so the corner is exactly 3.01 dB down and the response reaches zero at Nyquist.
TEST (Svf, LowAndHighPassHaveButterworthResponses)
{
    constexpr double corner = 1000.0;
    constexpr std::array<double, 6> frequencies{50.0, 125.0, 500.0, 1000.0, 3000.0, 8000.0};
    for (bool highPass : {false, true})
    {
        for (double hz : frequencies)
        {
            Svf filter;
            if (highPass)
                filter.setHighpass ((float)corner, 0.70710677f, rate);
            else
                filter.setLowpass ((float)corner, 0.70710677f, rate);

            double w = std::tan (std::numbers::pi * hz / rate) / std::tan (std::numbers::pi * corner / rate);
            if (highPass)
                w = 1.0 / w;
            const double expectedDb = -10.0 * std::log10 (1.0 + std::pow (w, 4.0));
            EXPECT_NEAR (sineGainDb (filter, hz), expectedDb, 0.05) << highPass << " " << hz;
        }
    }
}

TEST (Svf, CutoffIsHeldBetweenFiveHertzAndJustBelowNyquist)
{
    struct Case
    {
        float asked;
        float used;
    };
    constexpr std::array cases{Case{1.0f, 5.0f},       Case{-100.0f, 5.0f},
                               Case{5.0f, 5.0f},       Case{30000.0f, 0.495f * 48000.0f},
                               Case{1.0e9f, 23760.0f}, Case{1000.0f, 1000.0f}};
    for (const auto& c : cases)
    {
        Svf asked, used;
        asked.setLowpass (c.asked, 0.7f, rate);
        used.setLowpass (c.used, 0.7f, rate);
        EXPECT_EQ (asked.a1, used.a1) << c.asked;
        EXPECT_EQ (asked.a2, used.a2) << c.asked;
        EXPECT_EQ (asked.a3, used.a3) << c.asked;
    }
    EXPECT_EQ (Svf::limitCutoff (std::numeric_limits<float>::quiet_NaN(), rate), 5.0f);
}

TEST (Svf, SetUpKeepsStatesAndHighPassMixFollowsDamping)
{
    Svf filter;
    filter.setLowpass (500.0f, 0.5f, rate);
    filter.tick (1.0f);
    const float state = filter.ic2eq;
    filter.setHighpass (800.0f, 0.5f, rate);
    EXPECT_EQ (filter.ic2eq, state);
    EXPECT_EQ (filter.k, 2.0f);
    EXPECT_EQ (filter.m0, 1.0f);
    EXPECT_EQ (filter.m1, -2.0f);
    EXPECT_EQ (filter.m2, -1.0f);
}

// The low- and high-pass steps skip the mix's products by 0 and ±1 and must give exactly
// what the general step gives for filters set up that way.
TEST (Svf, LowAndHighPassStepsEqualTheGeneralStep)
{
    const auto input = test::fx::sine (3000.0, rate, 2048, 0.8f);
    for (float cutoff : {40.0f, 1000.0f, 15000.0f})
    {
        Svf low, high;
        low.setLowpass (cutoff, 0.70710677f, rate);
        high.setHighpass (cutoff, 2.0f, rate);
        Svf lowCopy = low, highCopy = high;
        EXPECT_EQ (run (input, [&] (float x) { return low.tickLowpass (x); }),
                   run (input, [&] (float x) { return lowCopy.tick (x); }))
            << cutoff;
        EXPECT_EQ (run (input, [&] (float x) { return high.tickHighpass (x); }),
                   run (input, [&] (float x) { return highCopy.tick (x); }))
            << cutoff;
    }
}

TEST (DcBlocker, RemovesOffsetAndPassesAudio)
{
    struct Case
    {
        float R;
        int settleSamples;
    };
    constexpr std::array cases{Case{0.9995f, 48000}, Case{0.999f, 24000}};
    for (const auto& c : cases)
    {
        DcBlocker blocker;
        blocker.R = c.R;
        float y = 0.0f;
        for (int i = 0; i < c.settleSamples; ++i)
            y = blocker.process (0.5f);
        EXPECT_LT (std::abs (y), 1.0e-4f) << c.R;

        blocker.reset();
        const auto out =
            run (test::fx::sine (1000.0, rate, 24000, 0.5f), [&] (float x) { return blocker.process (x); });
        EXPECT_NEAR (test::fx::toneAmplitude (out, 1000.0, rate, 12000, 12000), 0.5, 0.001) << c.R;
    }
}

TEST (DelayLine, SizesToAPowerOfTwo)
{
    constexpr std::array<std::array<int, 2>, 5> cases{{{1, 1}, {2, 2}, {100, 128}, {128, 128}, {529, 1024}}};
    for (const auto& c : cases)
    {
        DelayLine line;
        line.setSize (c[0]);
        EXPECT_EQ ((int)line.buffer.size(), c[1]);
        EXPECT_EQ (line.mask, c[1] - 1);
        EXPECT_EQ (line.writeIndex, 0);
    }
}

// A ramp makes every delay visible as a value: the sample written k steps ago holds
// (now - k), and a fractional delay on a straight line interpolates exactly.
TEST (DelayLine, ReadsTheInputOfDelaySamplesAgo)
{
    struct Case
    {
        float delay;
        float samplesBack;
    };
    constexpr std::array cases{Case{2.0f, 2.0f},      Case{5.0f, 5.0f},    Case{50.0f, 50.0f},
                               Case{10.25f, 10.25f},  Case{0.5f, 2.0f},    Case{-3.0f, 2.0f},
                               Case{1000.0f, 123.0f}, Case{123.0f, 123.0f}};
    DelayLine line;
    line.setSize (100);
    float now = 0.0f;
    for (int i = 0; i < 300; ++i, now += 1.0f)
        line.write (now);

    test::AudioThreadGuard guard;
    for (const auto& c : cases)
        EXPECT_NEAR (line.read (c.delay), now - c.samplesBack, 1.0e-3f) << c.delay;
    EXPECT_NEAR (line.read (std::numeric_limits<float>::quiet_NaN()), now - 2.0f, 1.0e-3f);
}

TEST (DelayLine, ClearEmptiesTheHistory)
{
    DelayLine line;
    line.setSize (64);
    for (int i = 0; i < 70; ++i)
        line.write (1.0f);
    line.clear();
    EXPECT_EQ (line.writeIndex, 0);
    EXPECT_EQ (line.read (10.0f), 0.0f);
}

} // namespace filter_primitives_test
} // namespace tsr::dsp
