#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
using namespace test::voice;

constexpr int sampleLength = 1000;

// Regions and loops are clamped into the sample and kept at least two frames long; a loop end
// at or before the loop start means the region end.
struct Bounds
{
    int regionStart, regionEnd, loopStart, loopEnd;
};

struct RegionCase
{
    Bounds trigger, expected;
};

constexpr std::array regionCases{
    RegionCase{{0, 0, 0, 0}, {0, 1000, 0, 1000}},           // region end 0: the whole sample
    RegionCase{{100, 101, 0, 0}, {100, 102, 100, 102}},     // one frame widened to two
    RegionCase{{-50, 5000, 0, 0}, {0, 1000, 0, 1000}},      // clamped into the sample
    RegionCase{{999, 0, 0, 0}, {998, 1000, 998, 1000}},     // starts two frames before the end at most
    RegionCase{{500, 400, 0, 0}, {500, 502, 500, 502}},     // end before start
    RegionCase{{200, 600, 300, 400}, {200, 600, 300, 400}}, // as given
    RegionCase{{200, 600, 590, 0}, {200, 600, 590, 600}},   // loop end 0: the region end
    RegionCase{{200, 600, 599, 700}, {200, 600, 598, 600}}, // loop clamped into the region
    RegionCase{{200, 600, 300, 301}, {200, 600, 300, 302}}, // one-frame loop widened
    RegionCase{{200, 600, 100, 400}, {200, 600, 200, 400}}, // loop start before the region
};

TEST (RegionLoop, TriggerBoundsAreClampedIntoTheSample)
{
    const auto asset = constantAsset (0.25f, sampleLength);
    const auto params = padParams();
    for (const auto& c : regionCases)
    {
        auto trigger = triggerFor (asset);
        trigger.regionStart = c.trigger.regionStart;
        trigger.regionEnd = c.trigger.regionEnd;
        trigger.loopStart = c.trigger.loopStart;
        trigger.loopEnd = c.trigger.loopEnd;
        auto voice = startedVoice (trigger, params);
        const Bounds got{voice.regionStart, voice.regionEnd, voice.loopStart, voice.loopEnd};
        EXPECT_EQ (
            std::tie (got.regionStart, got.regionEnd, got.loopStart, got.loopEnd),
            std::tie (c.expected.regionStart, c.expected.regionEnd, c.expected.loopStart, c.expected.loopEnd))
            << "trigger " << c.trigger.regionStart << ".." << c.trigger.regionEnd << " loop "
            << c.trigger.loopStart << ".." << c.trigger.loopEnd;
    }
}

TEST (RegionLoop, NoAssetOrATinyOneLeavesTheVoiceIdle)
{
    const auto params = padParams();
    const auto tiny = constantAsset (0.25f, 3);
    for (SampleAsset* asset : {(SampleAsset*)nullptr, tiny.get()})
    {
        VoiceTrigger trigger;
        trigger.asset = asset;
        auto voice = startedVoice (trigger, params);
        EXPECT_EQ (voice.state, 0);
        EXPECT_EQ (voice.asset, nullptr);
    }
}

// One step of the play position in region 0..1000 with the loop 100..200 (or 100..102, too
// short to loop): FWD wraps by the loop length, PING-PONG reflects at the loop edge and
// turns, and a voice without a loop reports its end one frame before the region end going
// forwards and at the region start going backwards.
struct Step
{
    float loopMode;
    int loopEnd;
    double from;
    int direction;
    double step;
    double to;
    int directionAfter;
    bool playing;
};

constexpr std::array steps{
    Step{1.0f, 200, 190.0, 1, 15.0, 105.0, 1, true},   Step{1.0f, 200, 190.0, 1, 250.0, 140.0, 1, true},
    Step{1.0f, 200, 105.0, -1, 10.0, 195.0, -1, true}, Step{2.0f, 200, 195.0, 1, 10.0, 195.0, -1, true},
    Step{2.0f, 200, 150.0, 1, 300.0, 100.0, -1, true}, Step{2.0f, 200, 105.0, -1, 10.0, 105.0, 1, true},
    Step{2.0f, 200, 50.0, -1, 300.0, 199.0, 1, true},  Step{0.0f, 200, 997.0, 1, 1.0, 998.0, 1, true},
    Step{0.0f, 200, 997.0, 1, 2.0, 999.0, 1, false},   Step{0.0f, 200, 2.0, -1, 1.0, 1.0, -1, true},
    Step{0.0f, 200, 2.0, -1, 2.0, 0.0, -1, false},     Step{1.0f, 102, 101.0, 1, 5.0, 106.0, 1, true},
    Step{1.0f, 102, 998.5, 1, 1.0, 999.5, 1, false},
};

TEST (RegionLoop, AdvanceWrapsReflectsAndEnds)
{
    const auto asset = constantAsset (0.25f, sampleLength);
    for (const auto& s : steps)
    {
        const auto params = padParams().set ("loopmode", s.loopMode);
        auto trigger = triggerFor (asset);
        trigger.loopStart = 100;
        trigger.loopEnd = s.loopEnd;
        auto voice = startedVoice (trigger, params);
        voice.position = s.from;
        voice.direction = s.direction;
        const bool playing = voice.advance (s.step);
        EXPECT_DOUBLE_EQ (voice.position, s.to)
            << "loop " << s.loopMode << " from " << s.from << " step " << s.step;
        EXPECT_EQ (voice.direction, s.directionAfter) << "loop " << s.loopMode << " from " << s.from;
        EXPECT_EQ (playing, s.playing) << "loop " << s.loopMode << " from " << s.from << " step " << s.step;
    }
}

// A ramp sample tells from the output where the voice reads: value = 0.8 × frame / length.
struct RampFixture : ::testing::Test
{
    static constexpr int length = 8000;
    SampleAsset::Ptr asset = makeAsset (length, 1, engineRate, [] (int, int i) { return 0.8f * i / length; });

    static double frameHeard (const Signal& out, int i) { return out[(size_t)i] / 0.8 * length; }
};

TEST_F (RampFixture, WholeSamplePlaysToItsEnd)
{
    int ended = 0;
    const auto out = play (triggerFor (asset), padParams(), 2 * length, &ended, defaultClock, 1);
    EXPECT_EQ (ended, length - 1);
    EXPECT_NEAR (frameHeard (out.left, 3000), 3000.0, 1.0);
}

TEST_F (RampFixture, ReversePlaysTheRegionBackwardsFromItsLastFrame)
{
    auto trigger = triggerFor (asset);
    trigger.regionStart = 1000;
    trigger.regionEnd = 5000;
    int ended = 0;
    const auto out = play (trigger, padParams().set ("reverse", 1.0f), length, &ended, defaultClock, 1);
    for (const int i : {100, 1000, 3800})
        EXPECT_NEAR (frameHeard (out.left, i), 4999.0 - i, 1.0) << "frame " << i;
    EXPECT_EQ (ended, 3999);
}

// Reverse with a FWD loop starts at the region end and, once inside the loop, wraps
// backwards within it for as long as the note is held.
TEST_F (RampFixture, ReverseLoopWrapsBackwardsInsideTheLoop)
{
    auto trigger = triggerFor (asset);
    trigger.loopStart = 2000;
    trigger.loopEnd = 3000;
    const auto params = padParams().set ("reverse", 1.0f).set ("loopmode", 1.0f);
    auto voice = startedVoice (trigger, params);
    EXPECT_DOUBLE_EQ (voice.position, length - 1.0);
    const auto out = render (voice, params, 12000);
    EXPECT_EQ (voice.state, 1);
    // Frame k reads 7999 − k until the loop start; from frame 6000 it reads 2999 − (k − 6000) mod 1000.
    for (const auto& [frame, heard] : {std::pair{100, 7899.0}, {6499, 2500.0}, {10300, 2699.0}})
        EXPECT_NEAR (frameHeard (out.left, frame), heard, 1.0) << "frame " << frame;
}

} // namespace
} // namespace tsr
