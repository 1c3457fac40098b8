#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
using namespace test::voice;

// A looping constant of 0.5 at the engine rate: with unit gains the output is 0.5 times the
// envelope once the 0.7 ms anti-click ramp at the start is over, so the envelope can be read
// off the rendered output.
struct EnvelopeFixture : ::testing::Test
{
    SampleAsset::Ptr asset = constantAsset (0.5f, 3 * 48000);

    ParamRow envelope (float attackMs, float decayMs, float sustain, float releaseMs) const
    {
        return padParams()
            .set ("loopmode", 1.0f)
            .set ("attack", attackMs)
            .set ("decay", decayMs)
            .set ("sustain", sustain)
            .set ("release", releaseMs);
    }

    static double levelAt (const Signal& out, int frame) { return out[(size_t)frame] / 0.5; }
};

// Levels the curves reach at known frames (48 frames per ms): the attack heads for 1.25 and
// is cut at 1 at the attack time, 1.25 (1 − 0.2^(k / attack frames)) on the way; the decay
// closes 99 % of the distance to the sustain level in the decay time, so half-way it has
// closed 90 %.
struct Point
{
    float attackMs, decayMs, sustain;
    int frame;
    double level;
};

constexpr std::array points{
    Point{10.0f, 400.0f, 1.0f, 239, 1.25 * (1.0 - 0.4472136)}, // half the attack: 1 − √0.2 of the way
    Point{10.0f, 400.0f, 1.0f, 120, 1.25 * (1.0 - 0.6687403)}, // a quarter: 0.2^0.25
    Point{10.0f, 400.0f, 1.0f, 482, 1.0},
    Point{0.0f, 100.0f, 0.5f, 2400, 0.55},
    Point{0.0f, 100.0f, 0.5f, 4800, 0.505},
    Point{0.0f, 100.0f, 0.5f, 40000, 0.5},
    Point{0.0f, 100.0f, 0.2f, 4800, 0.208},
};

TEST_F (EnvelopeFixture, AttackAndDecayReachTheirLevelsOnTime)
{
    for (const auto& p : points)
    {
        const auto out =
            play (triggerFor (asset), envelope (p.attackMs, p.decayMs, p.sustain, 40.0f), p.frame + 1);
        EXPECT_NEAR (levelAt (out.left, p.frame), p.level, 0.003)
            << "attack " << p.attackMs << " decay " << p.decayMs << " frame " << p.frame;
    }
}

TEST_F (EnvelopeFixture, AttackRisesFastAndReachesFullLevelExactlyAtTheAttackTime)
{
    const auto out = play (triggerFor (asset), envelope (10.0f, 400.0f, 1.0f, 40.0f), 600);
    EXPECT_LT (levelAt (out.left, 478), 1.0);
    EXPECT_NEAR (levelAt (out.left, 481), 1.0, 1.0e-6);
    // Rounds off near the top: the last tenth of the time adds less than the first tenth.
    EXPECT_LT (levelAt (out.left, 479) - levelAt (out.left, 431),
               levelAt (out.left, 95) - levelAt (out.left, 47));
}

// −60 dB in the release time after the note-off; the voice ends below −80 dB.
TEST_F (EnvelopeFixture, ReleaseFallsSixtyDecibelsInTheReleaseTime)
{
    const auto params = envelope (0.0f, 400.0f, 1.0f, 100.0f);
    auto voice = startedVoice (triggerFor (asset), params);
    render (voice, params, 1000);
    voice.noteOff();
    int ended = 0;
    const auto out = render (voice, params, 20000, &ended);
    EXPECT_NEAR (test::fx::decibels (levelAt (out.left, 4799)), -60.0, 0.1);
    EXPECT_NEAR (ended, 6400, 300);
}

TEST_F (EnvelopeFixture, ZeroSustainEndsTheVoiceSoonAfterTheDecay)
{
    int ended = 0;
    play (triggerFor (asset), envelope (0.0f, 5.0f, 0.0f, 40.0f), 48000, &ended);
    EXPECT_GT (ended, 240);
    EXPECT_LT (ended, 1200);
}

// A one-shot without a loop plays to its end whatever the note-off; with a loop it releases.
TEST_F (EnvelopeFixture, NoteOffReleasesOnlyWhatCanRelease)
{
    struct Case
    {
        float playMode, loopMode;
        bool releases;
    };
    constexpr std::array cases{Case{0.0f, 0.0f, false}, Case{0.0f, 1.0f, true}, Case{1.0f, 0.0f, true},
                               Case{1.0f, 2.0f, true}};
    for (const auto& c : cases)
    {
        const auto params = padParams().set ("playmode", c.playMode).set ("loopmode", c.loopMode);
        auto voice = startedVoice (triggerFor (asset), params);
        render (voice, params, 256);
        voice.noteOff();
        EXPECT_EQ (voice.envelope.stage == 4, c.releases)
            << "playmode " << c.playMode << " loop " << c.loopMode;
        EXPECT_FALSE (voice.held);
    }
}

} // namespace
} // namespace tsr
