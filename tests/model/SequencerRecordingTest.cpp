#include "SequencerDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace tsr::test
{
namespace
{
constexpr float oneShot = 0.0f;
constexpr float gate = 1.0f;

// A one-bar 4/4 pattern at 120 BPM. Pad 10 holds two old notes and pad 11 one; hits are
// recorded on the audio thread between blocks, as the engine's note handling does.
//
//   pad 10  |X.......X.......|     pad 11  |....X...........|
struct SequencerRecordingTest : testing::Test
{
    std::unique_ptr<SequencerModel> model;
    std::unique_ptr<SequencerDriver> driver;

    void SetUp() override { restart(); }

    // A new model with the old notes above, and a new driver for it.
    void restart()
    {
        model = std::make_unique<SequencerModel>();
        driver = std::make_unique<SequencerDriver> (*model);
        pattern().addEvent (10, {0, 240, 100, false});
        pattern().addEvent (10, {1920, 240, 100, false});
        pattern().addEvent (11, {960, 240, 100, false});
    }

    PatternStore& pattern() { return *model->currentPattern(); }

    std::vector<NoteEvent> notesOf (int pad)
    {
        std::vector<NoteEvent> notes;
        for (const auto& [slot, note] : pattern().laneEvents (pad))
            notes.push_back (note);
        return notes;
    }

    static NoteEvent step (int start, int velocity) { return {start, 240, velocity, false}; }

    // REC is armed by its own control, which forgets which lanes were already replaced.
    void armRec (bool on)
    {
        model->recordMode = on;
        for (auto& bits : model->lanesCleared)
            bits = 0;
    }
};

TEST_F (SequencerRecordingTest, RecReplacesALaneOnItsFirstHitAndKeepsLaterHits)
{
    armRec (true);
    driver->playBeats (0.5, 64);
    driver->recordHit (10, 0.5f);
    driver->playBeats (1.75, 64);
    driver->recordHit (10, 1.0f);

    EXPECT_EQ (notesOf (10), (std::vector<NoteEvent>{step (480, 64), step (2160, 127)}));
    EXPECT_EQ (notesOf (11), (std::vector<NoteEvent>{step (960, 100)}));
    EXPECT_EQ (model->recordedCount.load(), 2);
    EXPECT_TRUE (model->takeActive.load());
}

TEST_F (SequencerRecordingTest, RecReplacesALaneOncePerArming)
{
    armRec (true);
    driver->recordHitAt (10, 1.0f, 0.5);

    // REC switched off and on by the flag alone: the lane is not replaced again.
    model->recordMode = false;
    driver->playBeats (0.25, 64);
    model->recordMode = true;
    driver->playBeats (0.25, 64);
    driver->recordHitAt (10, 1.0f, 3.0);
    EXPECT_EQ (notesOf (10).size(), 2u);

    // Re-armed by its control: the next hit replaces the lane again.
    armRec (true);
    driver->recordHitAt (10, 1.0f, 2.0);
    EXPECT_EQ (notesOf (10), (std::vector<NoteEvent>{step (1920, 127)}));
}

// OVERDUB adds; with REC and OVERDUB both up (the keys keep them apart, but the model has two
// flags) OVERDUB's promise wins and nothing is wiped.
TEST_F (SequencerRecordingTest, OverdubAddsToTheExistingNotes)
{
    for (const auto alsoRec : {false, true})
    {
        SCOPED_TRACE (alsoRec ? "REC and OVERDUB" : "OVERDUB");
        restart();
        model->overdubMode = true;
        model->recordMode = alsoRec;

        driver->recordHitAt (10, 1.0f, 1.0);
        EXPECT_EQ (notesOf (10), (std::vector<NoteEvent>{step (0, 100), step (960, 127), step (1920, 100)}));
        EXPECT_EQ (notesOf (11).size(), 1u);
        EXPECT_EQ (model->isRecording(), alsoRec) << "only REC runs a take";
    }
}

struct LandingCase
{
    float swing;
    bool quantize;
    double hitBeat;
    int tick;
};

// Where an OVERDUB hit on a one-bar pattern lands (1/16 grid, 240 ticks a step).
constexpr std::array landingCases{
    LandingCase{50.0f, false, 0.5, 480},    LandingCase{50.0f, false, 0.501, 481},
    LandingCase{50.0f, true, 0.56, 480},    LandingCase{50.0f, true, 0.625, 720}, // half a step rounds up
    LandingCase{75.0f, false, 0.375, 240}, // swung second 16th goes back onto the grid
    LandingCase{75.0f, false, 0.1875, 120}, LandingCase{75.0f, true, 0.4, 240},
    LandingCase{50.0f, false, 4.25, 240}, // the second pass lands in the same bar
    LandingCase{50.0f, true, 3.99, 0},    // quantised onto the loop end: the next pass's start
};

TEST_F (SequencerRecordingTest, HitsLandUnswungAndQuantisedInsideTheLoop)
{
    for (const auto& c : landingCases)
    {
        SCOPED_TRACE (testing::Message()
                      << "swing " << c.swing << " quantise " << c.quantize << " at " << c.hitBeat);
        restart();
        model->overdubMode = true;
        model->swing = c.swing;
        model->recQuantize = c.quantize;

        driver->recordHitAt (20, 0.75f, c.hitBeat);
        EXPECT_EQ (notesOf (20), (std::vector<NoteEvent>{step (c.tick, 95)}));
        EXPECT_EQ (model->currentPattern()->bars.load(), 1);
    }
}

struct RepeatCase
{
    bool quantize;
    double first;
    double second;
    std::size_t notes;
};

// A second hit near the first one lands on it: within 8 ticks, or in the same step with REC Q.
constexpr std::array repeatCases{
    RepeatCase{true, 1.02, 0.98, 1},
    RepeatCase{true, 1.02, 1.15, 2},
    RepeatCase{false, 1.0, 1.0 + 8 / 960.0, 1},
    RepeatCase{false, 1.0, 1.0 + 9 / 960.0, 2},
};

TEST_F (SequencerRecordingTest, RepeatedHitsOnOnePositionMakeOneNote)
{
    for (const auto& c : repeatCases)
    {
        SCOPED_TRACE (testing::Message()
                      << "quantise " << c.quantize << " hits at " << c.first << ", " << c.second);
        restart();
        armRec (true);
        model->recQuantize = c.quantize;

        driver->recordHitAt (30, 0.5f, c.first);
        driver->recordHitAt (30, 1.0f, c.second);

        const auto notes = notesOf (30);
        ASSERT_EQ (notes.size(), c.notes);
        if (c.notes == 1)
        {
            EXPECT_EQ (notes[0].velocity, 127) << "the second hit's velocity replaces the first's";
        }
        EXPECT_EQ (model->recordedCount.load(), 2);
    }
}

struct HoldCase
{
    float playMode;
    float loopMode;
    double heldBeats;
    int length;
};

// Note lengths from how long the pad was held (OVERDUB, so the one-bar pattern stays 3840 ticks).
constexpr std::array holdCases{
    HoldCase{oneShot, 0.0f, 2.0, 240},                                  // ONE SHOT keeps one step
    HoldCase{gate, 0.0f, 2.0, 1920},   HoldCase{gate, 0.0f, 0.001, 30}, // shortest 30 ticks
    HoldCase{oneShot, 1.0f, 1.0, 960}, // a looping pad is completed whatever its trigger
    HoldCase{oneShot, 2.0f, 0.5, 480}, HoldCase{gate, 0.0f, 10.0, 3840}, // at most the pattern
    HoldCase{0.6f, 0.4f, 1.5, 1440},                                     // values read rounded
};

TEST_F (SequencerRecordingTest, HeldNoteLengthFollowsTheTriggerAndLoopMode)
{
    for (const auto& c : holdCases)
    {
        SCOPED_TRACE (testing::Message()
                      << "trigger " << c.playMode << " loop " << c.loopMode << " held " << c.heldBeats);
        restart();
        model->overdubMode = true;

        driver->recordHitAt (40, 1.0f, 0.5);
        driver->releaseAt (40, 0.5 + c.heldBeats, c.playMode, c.loopMode);
        EXPECT_EQ (notesOf (40), (std::vector<NoteEvent>{{480, c.length, 127, false}}));
    }
}

TEST_F (SequencerRecordingTest, EditMadeWhileHeldWinsOverTheRecordedLength)
{
    model->overdubMode = true;
    driver->recordHitAt (40, 1.0f, 0.5);

    const auto slot = pattern().laneEvents (40)[0].first;
    pattern().exchangeWord (40, slot, packEvent ({480, 240, 50, true}));
    driver->releaseAt (40, 2.5, gate);

    EXPECT_EQ (notesOf (40), (std::vector<NoteEvent>{{480, 240, 50, true}}));
}

TEST_F (SequencerRecordingTest, StopForgetsHeldNotes)
{
    model->overdubMode = true;
    driver->playBeats (0.5, 64);
    driver->recordHit (40, 1.0f);
    driver->stop();
    driver->releaseAt (40, 2.5, gate);

    EXPECT_EQ (notesOf (40), (std::vector<NoteEvent>{step (480, 127)}));
}

struct TakeCase
{
    double playedBeats;
    double hitBeat; // -1: no hit
    int bars;
};

// A REC take on a one-bar pattern grows it a bar whenever playback reaches its end; the
// stop trims the bars it did not use. A take that stops within the first beat of a new bar
// drops that bar, unless a hit was recorded in it.
constexpr std::array takeCases{
    TakeCase{14.0, -1.0, 4}, TakeCase{12.5, -1.0, 3}, TakeCase{3.0, -1.0, 1},  TakeCase{4.5, -1.0, 1},
    TakeCase{5.5, -1.0, 2},  TakeCase{12.5, 9.0, 3},  TakeCase{12.5, 12.2, 4},
};

TEST_F (SequencerRecordingTest, TakeGrowsThePatternAndStopTrimsIt)
{
    for (const auto& c : takeCases)
    {
        SCOPED_TRACE (testing::Message() << "played " << c.playedBeats << " hit " << c.hitBeat);
        restart();
        armRec (true);

        if (c.hitBeat >= 0.0)
        {
            driver->playBeats (c.hitBeat, 512);
            driver->recordHit (50, 1.0f);
        }

        driver->playUntil (driver->framesFor (c.playedBeats), 512);
        EXPECT_TRUE (model->takeActive.load());
        EXPECT_EQ (pattern().bars.load(), static_cast<int> (c.playedBeats / 4.0) + 1);

        driver->stop();
        EXPECT_FALSE (model->takeActive.load());
        EXPECT_FALSE (model->isRecording());
        EXPECT_EQ (pattern().bars.load(), c.bars);
    }
}

TEST_F (SequencerRecordingTest, SwitchingRecOffEndsTheTakeAtThatBlock)
{
    armRec (true);
    driver->playBeats (10.0, 512);
    EXPECT_EQ (pattern().bars.load(), 3);

    model->recordMode = false;
    driver->playBeats (8.0, 512);

    EXPECT_FALSE (model->takeActive.load());
    EXPECT_EQ (pattern().bars.load(), 3) << "ended 2 bars and 2 beats into the third bar";
    EXPECT_EQ (model->getLoopStart(), 0.0);
    EXPECT_NEAR (model->loopPosition.load(), std::fmod (driver->beatAt (driver->frame - 512), 12.0), 1e-9);
}

// A hit on the loop end in the take's first pass grows the pattern instead of wrapping.
TEST_F (SequencerRecordingTest, HitOnTheLoopEndOfATakeGrowsThePattern)
{
    armRec (true);
    model->recQuantize = true;
    driver->recordHitAt (60, 1.0f, 3.99);

    EXPECT_EQ (pattern().bars.load(), 2);
    EXPECT_EQ (notesOf (60), (std::vector<NoteEvent>{step (3840, 127)}));
}

// At 999 bars the pattern cannot grow: the take loops it instead.
TEST_F (SequencerRecordingTest, TakeLoopsAPatternOf999Bars)
{
    pattern().bars = 998;
    armRec (true);
    driver->frame = driver->framesFor (998 * 4 - 0.5);
    driver->playBeats (1.0, 4096);
    EXPECT_EQ (pattern().bars.load(), 999);

    driver->playBeats (4.5, 4096);
    EXPECT_EQ (pattern().bars.load(), 999);
    EXPECT_DOUBLE_EQ (model->getLoopStart(), 999 * 4.0);
    EXPECT_LT (model->loopPosition.load(), 1.0);

    // The trim judges the stop inside the looped pass (4.5 beats in: one bar used), so only
    // the bars the take began with are kept.
    driver->stop();
    EXPECT_EQ (pattern().bars.load(), 998);
}

// In 16/4 a pattern reaches the largest start tick at 274 bars, long before 999: growing
// further would add bars that no note could start in, so the take loops there too.
TEST_F (SequencerRecordingTest, TakeLoopsAPatternAtTheLongestLength)
{
    driver->beatsPerBar = 16.0;
    pattern().bars = 273;
    armRec (true);
    driver->frame = driver->framesFor (273 * 16 - 0.5);
    driver->playBeats (1.0, 4096);
    EXPECT_EQ (pattern().bars.load(), 274);
    EXPECT_EQ (model->patternLengthTicks (16.0), maxPatternStartTick);

    driver->playBeats (4.0, 4096);
    EXPECT_EQ (pattern().bars.load(), 274);
    EXPECT_DOUBLE_EQ (model->getLoopStart(), maxPatternStartTick / 960.0);
}
} // namespace
} // namespace tsr::test
