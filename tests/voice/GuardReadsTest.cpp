/*
 * Plays short notes at the edges of a sample and checks that the output stays finite and bounded.
 * Nested loops combine region, pitch, engine, time mode, direction and loop mode, 540 notes for
 * each channel count. The notes share one poisoned asset, whose tune is rewritten before each
 * note.
 */
#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace tsr
{
namespace
{
using namespace test::voice;

TEST (GuardReads, ReadsStayInsideTheGuardsAtExtremePitchesAndPositions)
{
    constexpr int length = 6000;
    struct Region
    {
        int start, end, loopStart, loopEnd;
    };
    // An end of 0 means the sample end for a region and the region end for a loop, so these are
    // the whole sample, its first and last four frames, and loops over its first and last three
    // frames.
    constexpr std::array regions{Region{0, 0, 0, 0}, Region{0, 4, 0, 0}, Region{length - 4, 0, 0, 0},
                                 Region{0, 0, 0, 3}, Region{0, 0, length - 3, 0}};
    // Pad tune and sample tune together reach the rate limits 64 and 0.001 (and the stretch
    // speed limits with SPEED at 4 and 0.25).
    struct Pitch
    {
        float padTune, sampleTune, speed;
    };
    // The first pair adds up to 84 semitones, a ratio of 2^7 = 128 that clamps to 64; the last is
    // an ordinary ratio of about 1.5.
    constexpr std::array pitches{Pitch{36.0f, 48.0f, 4.0f}, Pitch{-36.0f, -100.0f, 0.25f},
                                 Pitch{7.0f, 0.0f, 1.0f}};

    for (const int channels : {1, 2})
    {
        PoisonedAsset poisoned (length, channels);
        auto& asset = poisoned.asset;
        for (const auto& region : regions)
            for (const auto& pitch : pitches)
                for (int engine = 0; engine < 3; ++engine)
                    for (const float timeMode : {0.0f, 1.0f})
                        for (const float reverse : {0.0f, 1.0f})
                            for (const float loopMode : {0.0f, 1.0f, 2.0f})
                            {
                                asset->tune = pitch.sampleTune;
                                // The low velocity works with veltostart below: a soft hit starts
                                // later, by at most half the region, so two frames into a
                                // four-frame one.
                                auto trigger = triggerFor (asset, 0.2f);
                                trigger.regionStart = region.start;
                                trigger.regionEnd = region.end;
                                trigger.loopStart = region.loopStart;
                                trigger.loopEnd = region.loopEnd;
                                const auto params = padParams()
                                                        .set ("tune", pitch.padTune)
                                                        .set ("speed", pitch.speed)
                                                        .set ("engine", (float)engine)
                                                        .set ("timemode", timeMode)
                                                        .set ("reverse", reverse)
                                                        .set ("loopmode", loopMode)
                                                        .set ("veltostart", 1.0f)
                                                        .set ("drift", 1.0f)
                                                        .set ("volume", 12.0f);
                                // At ratio 64 a resampled voice crosses all 6000 frames in about
                                // 94 output frames, so 3000 reach the end or wrap many times.
                                const auto out = play (trigger, params, 3000);
                                const bool finite =
                                    test::fx::allFinite (out.left) && test::fx::allFinite (out.right);
                                ASSERT_TRUE (finite)
                                    << channels << " channels, region " << region.start << ".." << region.end
                                    << ", tune " << pitch.padTune << ", engine " << engine << ", time mode "
                                    << timeMode << ", reverse " << reverse << ", loop " << loopMode;
                                // Finiteness is asserted first because std::max (x, NaN) returns x
                                // and could hide a NaN. The 12 dB volume is a gain of about 3.98,
                                // well under this bound.
                                ASSERT_LT (
                                    std::max (test::fx::peakOf (out.left), test::fx::peakOf (out.right)),
                                    20.0f);
                            }
        asset->tune = 0.0f;
    }
}

} // namespace
} // namespace tsr
