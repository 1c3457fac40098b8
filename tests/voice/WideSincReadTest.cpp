#include "VoiceTestSupport.h"

#include "engine/dsp/SincTables.h"
#include "engine/dsp/WideVectors.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

// The AVX2 form of the sinc read must give the plain form's bits at every position a voice
// can read from: both are run on the same data and compared bit for bit.
namespace tsr::test::voice
{
namespace
{
using dsp::SincTables;

using test::bits;

/** Noise of widely spread magnitudes, so that any change of rounding shows in the result. */
std::vector<float> noise (int frames, std::uint32_t seed)
{
    std::vector<float> data ((size_t)frames);
    for (auto& x : data)
    {
        seed = seed * 1664525u + 1013904223u;
        const float unit = (float)(seed >> 8) / 16777216.0f - 0.5f;
        x = unit * std::exp2 ((float)((seed & 15u) % 13) - 6.0f);
    }
    return data;
}

/** The fractions each read position is tried with: the ends of the phase range, the points
    where the phase pair changes, and fractions so close to 1 that they round to phase 256. */
constexpr double fractions[]{0.0,    1.0e-12,       1.0 / 256.0, 0.5 - 1.0e-9, 0.5,
                             0.3317, 255.0 / 256.0, 0.999,       1.0 - 1.0e-9, 1.0 - 1.0e-15};

struct Channels
{
    static constexpr int frames = 70000;
    std::vector<float> left = noise (frames, 17u), right = noise (frames, 4711u);

    /** Whole frames from which a read keeps its 23 taps before and 24 after inside the data. */
    static constexpr int first = SincTables::tapsBefore;
    static constexpr int last = frames - 1 - (SincTables::numTaps - 1 - SincTables::tapsBefore) - 1;
};

void expectSameBits (const Channels& c, double x, int table)
{
    const auto& tables = SincTables::get();
    float plainL = 0.0f, plainR = 0.0f, wideL = 0.0f, wideR = 0.0f;
    tables.read (c.left.data(), c.right.data(), x, table, plainL, plainR);
    tables.readWide (c.left.data(), c.right.data(), x, table, wideL, wideR);
    ASSERT_EQ (bits (wideL), bits (plainL)) << "stereo left, x " << x << " table " << table;
    ASSERT_EQ (bits (wideR), bits (plainR)) << "stereo right, x " << x << " table " << table;
    ASSERT_EQ (bits (tables.readWide (c.right.data(), x, table)),
               bits (tables.read (c.right.data(), x, table)))
        << "mono, x " << x << " table " << table;
}

TEST (WideSincRead, GivesThePlainBitsAtEveryPhaseOfEveryTable)
{
    if (!dsp::wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";
    const Channels c;
    for (int table = 0; table < SincTables::numTables; ++table)
        // Three weights inside every phase pair.
        for (int step = 0; step < 3 * (SincTables::numPhases - 1); ++step)
            ASSERT_NO_FATAL_FAILURE (
                expectSameBits (c, 1000.0 + (step + 0.37) / (3.0 * (SincTables::numPhases - 1)), table));
}

TEST (WideSincRead, GivesThePlainBitsAtTheGuardsAndAwkwardFractions)
{
    if (!dsp::wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";
    const Channels c;
    constexpr int wholes[]{Channels::first, Channels::first + 1, 4097,
                           65535,           Channels::last - 1,  Channels::last};
    for (int table = 0; table < SincTables::numTables; ++table)
        for (const int whole : wholes)
            for (const double f : fractions)
            {
                const double x = whole + f;
                if (std::floor (x) <= Channels::last)
                {
                    ASSERT_NO_FATAL_FAILURE (expectSameBits (c, x, table));
                }
            }
}

/** A voice's output rendered with the wide reads allowed (the fused loop held off, as it
    rounds differently) and again with them turned off. */
Stereo renderBothWays (const VoiceTrigger& trigger, const ParamRow& params, int frames, Stereo& narrow)
{
    {
        dsp::NarrowVectorsScope plain;
        narrow = play (trigger, params, frames);
    }
    const dsp::UnfusedVectorsScope unfused;
    return play (trigger, params, frames);
}

TEST (WideSincRead, VoicesSoundTheSameWithAndWithoutTheWideReads)
{
    if (!dsp::wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";
    struct Case
    {
        int channels;
        float tune;
        float loopMode; // a forward loop crossfades at its seam, reading twice a frame
    };
    constexpr Case cases[]{{1, 0.0f, 0.0f},  {2, 0.0f, 0.0f},   {2, 7.3f, 0.0f},  {1, -19.0f, 0.0f},
                           {2, 24.0f, 0.0f}, {2, 31.0f, 0.0f},  {1, 36.0f, 0.0f}, {2, 5.0f, 1.0f},
                           {1, -7.0f, 1.0f}, {2, -36.0f, 0.0f}, {2, 0.0f, 2.0f}};
    for (const auto& c : cases)
    {
        const auto asset = makeAsset (6000, c.channels, 44100.0,
                                      [] (int channel, int i)
                                      {
                                          return 0.6f * (float)std::sin (0.0173 * i * (1 + channel)) +
                                                 0.3f * (float)std::sin (2.71 * i + 0.001 * i * i);
                                      });
        auto trigger = triggerFor (asset);
        trigger.loopStart = 1500;
        trigger.loopEnd = 4000;
        const auto params = padParams().set ("tune", c.tune).set ("loopmode", c.loopMode);
        Stereo narrow;
        const auto wide = renderBothWays (trigger, params, 9000, narrow);
        for (size_t i = 0; i < wide.left.size(); ++i)
        {
            ASSERT_EQ (bits (wide.left[i]), bits (narrow.left[i])) << "tune " << c.tune << " frame " << i;
            ASSERT_EQ (bits (wide.right[i]), bits (narrow.right[i])) << "tune " << c.tune << " frame " << i;
        }
    }
}
} // namespace
} // namespace tsr::test::voice
