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

TEST_F (SequenceEditsTest, AStepsFieldsAreTheLanesWhoseWordsDifferAndTheLength)
{
    const auto w = [] (int start) { return tsr::packEvent (note (start)); };
    struct Case
    {
        const char* name;
        std::vector<tsr::SeqLane> a, b;
        int barsA, barsB;
        std::vector<int> lanes;
        bool bars;
    };
    const std::array<Case, 6> cases{{
        {"the same words", {{3, {w (0)}}, {7, {}}}, {{3, {w (0)}}, {7, {}}}, 1, 1, {}, false},
        {"a lane not listed is empty", {{3, {w (0)}}}, {{3, {w (0)}}, {9, {}}}, 1, 1, {}, false},
        {"one lane of a bank", {{4, {}}, {5, {w (960)}}}, {{4, {w (480)}}, {5, {w (960)}}}, 2, 2, {4}, false},
        {"lanes came and went",
         {{9, {w (0)}}, {1, {w (0)}}},
         {{1, {w (0)}}, {12, {w (0)}}},
         1,
         1,
         {9, 12},
         false},
        {"the same notes in other slots", {{2, {w (0), w (960)}}}, {{2, {w (960), w (0)}}}, 1, 1, {2}, false},
        {"the length alone", {{3, {w (0)}}}, {{3, {w (0)}}}, 1, 4, {}, true},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SeqSnapshot a, b;
        a.lanes = c.a;
        a.bars = c.barsA;
        b.lanes = c.b;
        b.bars = c.barsB;
        const auto fields = changedFields (a, b);
        EXPECT_EQ (fields.lanes, c.lanes);
        EXPECT_EQ (fields.bars, c.bars);

        // Copying those fields of b into a leaves nothing to change.
        copyFields (a, b, fields);
        const auto left = changedFields (a, b);
        EXPECT_TRUE (left.lanes.empty());
        EXPECT_FALSE (left.bars);
    }
}

// A snapshot cut down to some pads' lanes: the lanes as the snapshot gives them, in pad order,
// once each; a whole pattern gives an unlisted pad's lane as empty, a listed snapshot leaves
// it out (it knows nothing of it). The result never stands for the whole pattern.
TEST_F (SequenceEditsTest, OnlyLanesKeepsThePadsLanesAsTheSnapshotGivesThem)
{
    const auto w = [] (int start) { return tsr::packEvent (note (start)); };
    struct Case
    {
        const char* name;
        std::vector<tsr::SeqLane> lanes;
        bool wholePattern;
        std::vector<int> pads;
        std::vector<tsr::SeqLane> kept;
    };
    const std::array<Case, 4> cases{{
        {"listed lanes",
         {{9, {w (0)}}, {3, {w (960)}}, {5, {}}},
         false,
         {9, 3, 4, 3},
         {{3, {w (960)}}, {9, {w (0)}}}},
        {"a whole pattern", {{3, {w (0)}}}, true, {4, 3}, {{3, {w (0)}}, {4, {}}}},
        {"a pad listed twice: its last lane", {{6, {w (0)}}, {6, {w (480)}}}, false, {6}, {{6, {w (480)}}}},
        {"no pads", {{6, {w (0)}}}, true, {}, {}},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SeqSnapshot s;
        s.lanes = c.lanes;
        s.wholePattern = c.wholePattern;
        s.bars = 3;
        s.pattern = 5;
        const auto kept = s.onlyLanes (c.pads);
        EXPECT_FALSE (kept.wholePattern);
        EXPECT_EQ (kept.bars, 3);
        EXPECT_EQ (kept.pattern, 5);
        ASSERT_EQ (kept.lanes.size(), c.kept.size());
        for (size_t i = 0; i < c.kept.size(); ++i)
        {
            EXPECT_EQ (kept.lanes[i].pad, c.kept[i].pad) << i;
            EXPECT_EQ (kept.lanes[i].words, c.kept[i].words) << i;
        }
    }
}

TEST_F (SequenceEditsTest, AStepWritesBackOnlyTheLanesItChanged)
{
    // Each step takes its lanes, changes some of them and is committed; then a lane the step
    // did not change is edited outside the history, as the engine records while a pattern
    // plays. Ctrl+Z takes back the step's own lane and leaves that lane; Ctrl+Y gives back the
    // pattern as it was before Ctrl+Z.
    //
    //   lanes taken:  bank A (A01-A16), or the whole pattern
    //   step:         changes lane own      later: adds a note to lane other
    struct Case
    {
        const char* name;
        std::vector<int> taken; // empty: the whole pattern
        int own;
        int other;
        bool clears; // the step clears its lane instead of adding a note
    };
    const std::vector<int> bankA{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const std::array<Case, 5> cases{{
        {"a bank's step, a note recorded in the bank", bankA, 1, 2, false},
        {"a bank's step, a note added to a lane that had one", bankA, 1, 0, false},
        {"a whole-pattern step, a lane empty before", {}, 0, 300, false},
        {"a whole-pattern step, a lane that had a note", {}, 0, 7, false},
        {"a whole-pattern clear, a lane recorded after", {}, 7, 2, true},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        history().clearUndoHistory();
        for (int lane = 0; lane < tsr::numPatternLanes; ++lane)
            pattern (0).clearLane (lane);
        pattern (0).bars.store (2);
        pattern (0).addEvent (0, note (1920));
        pattern (0).addEvent (7, note (480));

        const auto ownBefore = pattern (0).laneWords (c.own);
        const auto before = seq().captureSequence (c.taken, 0);
        if (c.clears)
            pattern (0).clearLane (c.own);
        else
            pattern (0).addEvent (c.own, note (960));
        ASSERT_TRUE (seq().commitSequenceEdit (before, "Step", true));
        const auto ownAfter = pattern (0).laneWords (c.own);

        ASSERT_NE (pattern (0).addEvent (c.other, note (2880)), -1);
        const auto later = seq().captureSequence ({}, 0);
        const auto otherLater = pattern (0).laneWords (c.other);

        ASSERT_TRUE (history().undo());
        EXPECT_EQ (pattern (0).laneWords (c.own), ownBefore) << "the step's lane went back";
        EXPECT_EQ (pattern (0).laneWords (c.other), otherLater) << "the later note stays";

        ASSERT_TRUE (history().redo());
        EXPECT_EQ (pattern (0).laneWords (c.own), ownAfter);
        EXPECT_TRUE (seq().captureSequence ({}, 0).sameContent (later)) << "redo gives back the pattern";
    }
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
