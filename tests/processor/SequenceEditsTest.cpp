// Sequence edits as undo steps by snapshot: what a commit records, what undo and redo write
// back, and how applying a snapshot chooses its pattern.

#include "EditFixture.h"

#include <array>

namespace
{
using tsr::NoteEvent;
using tsr::SeqSnapshot;

class SequenceEditsTest : public tsr::test::EditFixture
{
protected:
    tsr::SequenceEdits& seq() { return processor->sequenceEdits; }
    tsr::PatternStore& pattern (int index) { return processor->sequencerModel.getPattern (index); }

    static NoteEvent note (int start) { return {start, 240, 100, false}; }
};

TEST_F (SequenceEditsTest, ACommitWithoutChangeRecordsNothing)
{
    pattern (0).addEvent (3, note (0));
    const auto before = seq().captureSequence ({3, 7}, -1);
    ASSERT_EQ (before.lanes.size(), 2u);
    EXPECT_TRUE (before.lanes[1].words.empty()) << "listed lanes come along even when empty";
    EXPECT_FALSE (seq().commitSequenceEdit (before, "Draw notes", true));
    EXPECT_FALSE (history().canUndo());

    // A lane absent before and empty after is no change either.
    const auto only3 = seq().captureSequence ({3}, 0);
    auto withEmpty = only3;
    withEmpty.lanes.push_back ({9, {}});
    EXPECT_TRUE (only3.sameContent (withEmpty));
}

TEST_F (SequenceEditsTest, UndoAndRedoOfAnEditOfListedLanes)
{
    pattern (0).addEvent (3, note (0));
    const auto before = seq().captureSequence ({3}, -1);
    pattern (0).addEvent (3, note (960));
    EXPECT_TRUE (seq().commitSequenceEdit (before, "Draw notes", true));
    EXPECT_EQ (history().getUndoDescription(), "Draw notes");

    ASSERT_TRUE (history().undo());
    EXPECT_EQ (pattern (0).laneEvents (3).size(), 1u);
    ASSERT_TRUE (history().redo());
    EXPECT_EQ (pattern (0).laneEvents (3).size(), 2u);
}

TEST_F (SequenceEditsTest, UndoOfAWholePatternStepClearsLanesAddedSince)
{
    pattern (0).addEvent (1, note (0));
    const auto before = seq().captureSequence ({}, -1);
    EXPECT_TRUE (before.wholePattern);
    pattern (0).addEvent (5, note (0));
    pattern (0).addEvent (300, note (480));
    pattern (0).bars.store (4);
    EXPECT_TRUE (seq().commitSequenceEdit (before, "Record take", true));

    ASSERT_TRUE (history().undo());
    EXPECT_FALSE (pattern (0).laneHasEvents (5));
    EXPECT_FALSE (pattern (0).laneHasEvents (300));
    EXPECT_TRUE (pattern (0).laneHasEvents (1));
    EXPECT_EQ (pattern (0).bars.load(), 1);

    ASSERT_TRUE (history().redo());
    EXPECT_TRUE (pattern (0).laneHasEvents (300));
    EXPECT_EQ (pattern (0).bars.load(), 4);
}

TEST_F (SequenceEditsTest, ApplyingAnotherPatternSwitchesNowWhenStoppedAndAtTheBarWhenPlaying)
{
    SeqSnapshot third;
    third.pattern = 3;
    third.lanes.push_back ({2, {tsr::packEvent (note (0))}});

    seq().applySequence (third);
    EXPECT_EQ (processor->sequencerModel.current.load(), 3);
    EXPECT_EQ (processor->sequencerModel.pending.load(), -1);

    processor->sequencerModel.selectPattern (0, true);
    processor->samplerEngine.playing.store (true);
    seq().applySequence (third);
    EXPECT_EQ (processor->sequencerModel.current.load(), 0);
    EXPECT_EQ (processor->sequencerModel.pending.load(), 3);
    processor->samplerEngine.playing.store (false);
}

TEST_F (SequenceEditsTest, BarsAreClampedWhenApplied)
{
    constexpr std::array<std::array<int, 2>, 4> cases{{{0, 1}, {-5, 1}, {1500, 999}, {12, 12}}};
    for (const auto& c : cases)
    {
        SeqSnapshot s;
        s.bars = c[0];
        seq().applySequence (s);
        EXPECT_EQ (pattern (0).bars.load(), c[1]) << c[0];
    }
}

TEST_F (SequenceEditsTest, CapturingAPatternNotYetMadeGivesOneBarAndNoLanes)
{
    const auto s = seq().captureSequence ({1, 2}, 9);
    EXPECT_EQ (s.pattern, 9);
    EXPECT_EQ (s.bars, 1);
    EXPECT_TRUE (s.lanes.empty());
    EXPECT_EQ (processor->sequencerModel.publishedPattern (9), nullptr) << "capturing creates nothing";
    EXPECT_EQ (seq().captureSequence ({}, 40).pattern, 15);
    const auto skipped = seq().captureSequence ({-1, 416, 4}, 0);
    ASSERT_EQ (skipped.lanes.size(), 1u);
    EXPECT_EQ (skipped.lanes[0].pad, 4);
}

} // namespace
