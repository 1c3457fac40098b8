#include "SequencerDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace tsr::test
{
namespace
{
// 120 BPM at 48 kHz: one beat is 24000 samples, one tick 25.
constexpr std::int64_t beat = 24000;
constexpr std::int64_t tick = 25;

struct SequencerTransportTest : testing::Test
{
    std::unique_ptr<SequencerModel> model = std::make_unique<SequencerModel>();
    SequencerDriver driver{*model};

    PatternStore& pattern() { return *model->currentPattern(); }

    static std::vector<std::int64_t> samplesOf (const std::vector<SequencerDriver::Hit>& hits, int pad)
    {
        std::vector<std::int64_t> samples;
        for (const auto& h : hits)
            if (h.pad == pad)
                samples.push_back (h.sample);
        return samples;
    }
};

// Pattern 0 plays pad 1 on every beat; pattern 2 (two bars) plays pad 2 on beats 1 and 1.5.
// Queued 3.5 beats in, pattern 2 starts from its beginning at the bar line, beat 4, inside
// the block that holds it:  |1 1 1 1|2 2 . . . . . .
TEST_F (SequencerTransportTest, QueuedPatternStartsAtTheNextBarLine)
{
    for (const auto t : {0, 960, 1920, 2880})
        pattern().addEvent (1, {t, 120, 100, false});

    auto& next = model->getPattern (2);
    next.bars = 2;
    next.addEvent (2, {0, 120, 100, false});
    next.addEvent (2, {480, 120, 100, false});

    driver.playBeats (3.5, 4096);
    model->selectPattern (2, false);
    EXPECT_EQ (model->pending.load(), 2);

    driver.playUntil (92192 + 4096, 4096); // that last block holds the bar line at 96000
    EXPECT_EQ (model->current.load(), 2);
    EXPECT_EQ (model->pending.load(), -1);
    EXPECT_DOUBLE_EQ (model->getLoopStart(), 4.0);

    driver.playBeats (6.0, 4096);
    EXPECT_EQ (samplesOf (driver.noteOns(), 1), (std::vector<std::int64_t>{0, beat, 2 * beat, 3 * beat}));
    EXPECT_EQ (samplesOf (driver.noteOns(), 2), (std::vector<std::int64_t>{4 * beat, 4 * beat + 480 * tick}));
}

TEST_F (SequencerTransportTest, SelectingTheCurrentPatternCancelsAQueuedSwitch)
{
    model->getPattern (3).addEvent (8, {0, 120, 100, false});
    driver.playBeats (1.0, 512);
    model->selectPattern (3, false);
    model->selectPattern (0, false);
    driver.playBeats (8.0, 512);

    EXPECT_EQ (model->current.load(), 0);
    EXPECT_TRUE (samplesOf (driver.noteOns(), 8).empty());
}

struct JumpCase
{
    std::int64_t skippedFrames;
    bool jumped;
};

// A transport position more than 4 frames away from where the last block ended is a jump.
constexpr std::array jumpCases{
    JumpCase{0, false}, JumpCase{4, false}, JumpCase{-4, false},
    JumpCase{5, true},  JumpCase{-5, true}, JumpCase{48000, true},
};

TEST_F (SequencerTransportTest, JumpSendsNoteOffsForSoundingNotesAtFrameZero)
{
    for (const auto& c : jumpCases)
    {
        SCOPED_TRACE (testing::Message() << "skipping " << c.skippedFrames << " frames");
        model = std::make_unique<SequencerModel>();
        SequencerDriver jumping{*model};
        model->currentPattern()->addEvent (3, {0, 3840, 100, false});
        model->currentPattern()->addEvent (4, {0, 1920, 100, false});

        jumping.playBeats (0.5, 512);
        jumping.frame += c.skippedFrames;
        const auto jumpFrame = jumping.frame;
        jumping.playUntil (jumpFrame + 512, 512);

        const auto offs = jumping.noteOffs();
        if (c.jumped)
        {
            ASSERT_EQ (offs.size(), 2u);
            EXPECT_EQ (offs[0], (SequencerDriver::Hit{jumpFrame, 3, 0.0f, false}));
            EXPECT_EQ (offs[1], (SequencerDriver::Hit{jumpFrame, 4, 0.0f, false}));
            EXPECT_EQ (model->numSounding(), 0);
        }
        else
        {
            EXPECT_TRUE (offs.empty());
            EXPECT_EQ (model->numSounding(), 2);
        }
    }
}

TEST_F (SequencerTransportTest, StopSendsNoteOffsAndResetsPlayback)
{
    pattern().addEvent (3, {0, 3840, 100, false});
    pattern().addEvent (4, {0, 1920, 100, false});
    driver.playBeats (0.5, 64);
    EXPECT_GE (model->loopPosition.load(), 0.0);

    driver.stop();

    const auto offs = driver.noteOffs();
    ASSERT_EQ (offs.size(), 2u);
    EXPECT_EQ (offs[0].sample, driver.frame);
    EXPECT_EQ (offs[1].sample, driver.frame);
    EXPECT_EQ (model->numSounding(), 0);
    EXPECT_EQ (model->loopPosition.load(), -1.0);

    // Playing again restarts the pattern at this transport time's place in the loop from 0.
    driver.playUntil (driver.frame + 64, 64);
    EXPECT_EQ (model->getLoopStart(), 0.0);
}

TEST_F (SequencerTransportTest, NotesBeyondAShortenedPatternAreSilent)
{
    pattern().bars = 2;
    pattern().addEvent (6, {1000, 120, 100, false});
    pattern().addEvent (6, {3840 + 1000, 120, 100, false});
    pattern().bars = 1;

    driver.playBeats (8.0, 512);
    EXPECT_EQ (samplesOf (driver.noteOns(), 6),
               (std::vector<std::int64_t>{1000 * tick, (3840 + 1000) * tick}));
}

TEST_F (SequencerTransportTest, MutedNotesAreSkipped)
{
    pattern().addEvent (2, {0, 120, 100, true});
    pattern().addEvent (2, {960, 120, 100, false});
    driver.playBeats (4.0, 512);
    EXPECT_EQ (samplesOf (driver.noteOns(), 2), (std::vector<std::int64_t>{beat}));
}

// A hit just before beat 1 is quantised onto it: heard live, it is not played again when the
// scheduler reaches beat 1 in this pass, but it is in the next.
TEST_F (SequencerTransportTest, NoteRecordedInThisPassPlaysFromTheNextPass)
{
    model->overdubMode = true;
    model->recQuantize = true;

    driver.playUntil (beat - 480, 32);
    driver.recordHit (7, 1.0f);
    driver.playUntil (10 * beat, 32);

    EXPECT_EQ (model->recordedCount.load(), 1);
    EXPECT_EQ (samplesOf (driver.noteOns(), 7), (std::vector<std::int64_t>{5 * beat, 9 * beat}));
}
} // namespace
} // namespace tsr::test
