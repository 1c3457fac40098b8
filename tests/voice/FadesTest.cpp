#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
using namespace test::voice;

/** The largest jump between neighbouring frames from..to (the end when −1); from frame 0 the
    silence before the first frame counts. */
float largestStep (const Signal& s, int from = 0, int to = -1)
{
    to = to < 0 ? (int)s.size() : to;
    float previous = from > 0 ? s[(size_t)from - 1] : 0.0f, largest = 0.0f;
    for (int i = from; i < to; ++i)
    {
        largest = std::max (largest, std::abs (s[(size_t)i] - previous));
        previous = s[(size_t)i];
    }
    return largest;
}

// A region cut out of a loud 1 kHz sine mid-cycle, so both its edges sit on large samples:
// the anti-click ramps must keep the steps at the edges (the first and last 200 frames, up
// to the voice's end and the silence after it) no larger than the steps of the sound itself,
// forwards and backwards, through every engine.
TEST (Fades, RegionEdgesOnLoudSamplesDoNotClick)
{
    const auto asset = sineAsset (1000.0, engineRate, 48000, 2, 0.9f);
    auto trigger = triggerFor (asset);
    trigger.regionStart = 1012;
    trigger.regionEnd = 20037;
    for (int engine = 0; engine < 3; ++engine)
        for (const bool reverse : {false, true})
        {
            const auto params =
                padParams().set ("engine", (float)engine).set ("reverse", reverse ? 1.0f : 0.0f);
            int ended = 0;
            const auto out = play (trigger, params, 30000, &ended, defaultClock, 1);
            ASSERT_GT (ended, 19000);
            for (const auto* channel : {&out.left, &out.right})
            {
                const float inside = largestStep (*channel, 5000, 15000);
                EXPECT_LE (largestStep (*channel, 0, 200), inside)
                    << "engine " << engine << " reverse " << reverse;
                EXPECT_LE (largestStep (*channel, ended - 200, ended + 1), inside)
                    << "engine " << engine << " reverse " << reverse;
            }
        }
}

// The worst case, a full-level constant: 0.7 ms ramps at both ends bound the steps.
TEST (Fades, ConstantStartsAndEndsWithinItsRamps)
{
    const auto asset = constantAsset (0.9f, 4800);
    int ended = 0;
    const auto out = play (triggerFor (asset), padParams(), 6000, &ended, defaultClock, 1);
    EXPECT_LT (largestStep (out.left), 0.05f);
    EXPECT_LT (std::abs (out.left[(size_t)ended - 1]), 0.01f);
    EXPECT_NEAR (out.left[2400], 0.9f, 1e-6f);
}

// The ramp is 0.7 ms of the sample's time where the edge frame is audible (0.0015 or more
// on either channel), two frames where it is not; the pad's fades take over when longer,
// and no fade is longer than half the region.
TEST (Fades, RampLengthsFollowTheEdgeSamplesAndThePadFades)
{
    struct Case
    {
        float edgeValue;
        float fadeInMs, fadeOutMs;
        int regionEnd;
        float fadeIn, fadeOut;
    };
    constexpr std::array cases{
        Case{0.5f, 0.0f, 0.0f, 0, 33.6f, 33.6f},
        Case{0.0015f, 0.0f, 0.0f, 0, 33.6f, 33.6f},
        Case{0.0014f, 0.0f, 0.0f, 0, 2.0f, 2.0f},
        Case{0.0f, 10.0f, 20.0f, 0, 480.0f, 960.0f},
        Case{0.5f, 100.0f, 100.0f, 2000, 1000.0f, 1000.0f},
    };
    for (const auto& c : cases)
    {
        // Loud inside; at the edge frames of both regions only the right channel holds c.edgeValue.
        const auto asset = makeAsset (
            9600, 2, engineRate,
            [&] (int channel, int i)
            {
                const bool edge = i == 0 || i == 1999 || i == 9599;
                return edge ? (channel == 1 ? c.edgeValue : 0.0f) : (channel == 0 ? 0.5f : 0.0f);
            },
            false);
        auto trigger = triggerFor (asset);
        trigger.regionEnd = c.regionEnd;
        const auto params = padParams().set ("fadein", c.fadeInMs).set ("fadeout", c.fadeOutMs);
        auto voice = startedVoice (trigger, params);
        EXPECT_NEAR (voice.regionFadeIn, c.fadeIn, 1e-3f)
            << "edge " << c.edgeValue << " fade in " << c.fadeInMs;
        EXPECT_NEAR (voice.regionFadeOut, c.fadeOut, 1e-3f)
            << "edge " << c.edgeValue << " fade out " << c.fadeOutMs;
    }
}

// Pad fades are smoothsteps: half level at half the fade, at both ends.
TEST (Fades, PadFadesReachHalfLevelHalfWay)
{
    const auto asset = constantAsset (0.5f, 9600);
    const auto params = padParams().set ("fadein", 10.0f).set ("fadeout", 10.0f);
    int ended = 0;
    const auto out = play (triggerFor (asset), params, 12000, &ended, defaultClock, 1);
    ASSERT_EQ (ended, 9599);
    EXPECT_NEAR (out.left[239], 0.25f, 1e-4f);  // travelled 240 of 480 frames
    EXPECT_NEAR (out.left[9359], 0.25f, 1e-4f); // 240 frames before the region's last frame 9599
    EXPECT_NEAR (out.left[4800], 0.5f, 1e-6f);
}

// A stolen voice fades linearly to silence in 6 ms and then ends.
TEST (Fades, FastFadeOutEndsInSixMilliseconds)
{
    const auto asset = constantAsset (0.9f, 48000);
    const auto params = padParams();
    auto voice = startedVoice (triggerFor (asset), params);
    render (voice, params, 1000);
    voice.fadeOut();
    EXPECT_EQ (voice.state, 2);
    int ended = 0;
    const auto out = render (voice, params, 1000, &ended, defaultClock, 1);
    EXPECT_NEAR (ended, 288, 1);
    EXPECT_NEAR (out.left[144], 0.45f, 0.01f);
    EXPECT_LT (largestStep (out.left, 1), 0.9f / 280.0f);
}

// A FWD loop over a rising ramp jumps back by a tenth of full scale at its seam; the loop
// crossfade blends towards the audio one loop length earlier, so the seam does not click.
TEST (Fades, LoopCrossfadeSmoothsTheSeam)
{
    const auto asset = makeAsset (8000, 1, engineRate, [] (int, int i) { return 0.8f * i / 8000; });
    auto trigger = triggerFor (asset);
    trigger.loopStart = 2000;
    trigger.loopEnd = 3000;
    const auto looped = play (trigger, padParams().set ("loopmode", 1.0f), 10000);
    EXPECT_LT (largestStep (looped.left, 2500), 0.002f);
}

} // namespace
} // namespace tsr
