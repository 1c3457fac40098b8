#include "VoiceTestSupport.h"

#include "engine/dsp/SincTables.h"

#include <gtest/gtest.h>

namespace tsr::dsp
{
namespace
{
using Tables = SincTables;

TEST (SincTables, EveryPhaseOfEveryTableSumsToOne)
{
    for (int t = 0; t < Tables::numTables; ++t)
        for (int g = 0; g < Tables::numPhases; ++g)
        {
            const float* taps = Tables::get().phase (t, g);
            double sum = 0.0;
            for (int i = 0; i < Tables::numTaps; ++i)
                sum += taps[i];
            ASSERT_NEAR (sum, 1.0, 1.0e-6) << "table " << t << " phase " << g;
        }
}

/** Magnitude response of table t as the continuous filter a read applies: every phase's taps
    placed at their distance from the read position, 256 to a frame (the impulse response
    that the phases sample), transformed with a resolution of 1/512 cycle per frame. Bin k is
    k / 512 cycles per frame. */
std::vector<double> continuousResponse (int table)
{
    constexpr int order = 17, perFrame = 256;
    constexpr int size = 1 << order;
    std::vector<float> data ((size_t)size * 2, 0.0f);
    for (int g = 0; g < perFrame; ++g)
    {
        const float* taps = Tables::get().phase (table, g);
        for (int i = 0; i < Tables::numTaps; ++i)
        {
            // A tap i frames after the read position's frame, at fraction g / 256, weighs the
            // sample that lies (i − tapsBefore) × 256 − g steps of 1/256 frame away.
            const int at = (i - Tables::tapsBefore) * perFrame - g;
            data[(size_t)((at + size) % size)] = taps[i];
        }
    }
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data());
    std::vector<double> gains ((size_t)(4 * 512));
    for (size_t k = 0; k < gains.size(); ++k)
        gains[k] = data[k] / perFrame;
    return gains;
}

// Table t stops from 0.5 / 2^(t / 16) cycles per frame (the output Nyquist of the ratio it
// serves): from there up to four cycles, through every image, nothing is louder than −65 dB.
// Below the edge, minus the transition, it passes within 1 dB.
TEST (SincTables, EachTableStopsFromItsOutputNyquistAndPassesBelow)
{
    for (int t = 0; t < Tables::numTables; ++t)
    {
        const auto gains = continuousResponse (t);
        const double edge = 0.5 / std::exp2 (t / 16.0);
        EXPECT_NEAR (gains[0], 1.0, 1.0e-4) << "table " << t;

        double stop = 0.0, pass = 1.0;
        for (size_t k = 0; k < gains.size(); ++k)
        {
            const double cycles = k / 512.0;
            if (cycles >= edge)
                stop = std::max (stop, gains[k]);
            else if (cycles <= edge - 0.075)
                pass = std::min (pass, gains[k]);
        }
        EXPECT_LT (test::fx::decibels (stop), -65.0) << "table " << t;
        EXPECT_GT (test::fx::decibels (pass), -1.0) << "table " << t;
    }
}

// A read at a remaining ratio h needs the first table whose edge is at or below 0.5 / h.
TEST (SincTables, RatioPicksTheFirstTableThatStopsInTime)
{
    struct Case
    {
        double ratio;
        int table;
    };
    constexpr std::array cases{Case{0.25, 0}, Case{1.0, 0},  Case{1.0001, 1}, Case{1.5, 10}, Case{1.8, 14},
                               Case{2.0, 16}, Case{3.0, 26}, Case{4.0, 32},   Case{40.0, 32}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (Tables::tableFor (c.ratio), c.table) << "ratio " << c.ratio;
        if (c.ratio <= 4.0)
        {
            EXPECT_LE (0.5 / std::exp2 (c.table / 16.0), 0.5 / c.ratio + 1.0e-12) << "ratio " << c.ratio;
        }
    }
}

// Phase 256 is phase 0 one frame later: the same taps shifted by one place.
TEST (SincTables, LastPhaseIsTheFirstShiftedByOneTap)
{
    for (int t = 0; t < Tables::numTables; ++t)
    {
        const float* first = Tables::get().phase (t, 0);
        const float* last = Tables::get().phase (t, 256);
        for (int i = 1; i < Tables::numTaps; ++i)
            EXPECT_NEAR (last[i], first[i - 1], 1.0e-6f);
    }
}

// A tone at a fifth of Nyquist read at fractional positions comes back as the continuous sine,
// the same through the stereo read as through the one-channel read.
TEST (SincTables, ReadsABandLimitedToneBetweenItsSamples)
{
    const auto tone = test::fx::sine (4800.0, 48000.0, 200, 1.0f);
    for (const double x : {50.0, 50.25, 77.5, 101.999, 123.0625})
    {
        const double expected = std::sin (2.0 * std::numbers::pi * 4800.0 * x / 48000.0);
        EXPECT_NEAR (Tables::get().read (tone.data(), x, 0), expected, 2.0e-3) << "at " << x;
        float left = 0.0f, right = 0.0f;
        Tables::get().read (tone.data(), tone.data(), x, 0, left, right);
        EXPECT_EQ (left, Tables::get().read (tone.data(), x, 0));
        EXPECT_EQ (right, left);
    }
}

} // namespace
} // namespace tsr::dsp
