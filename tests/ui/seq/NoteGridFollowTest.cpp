// The note grid follows the model on its refresh: a bank change clears the selection (and a
// rubber band in hand ends on the bank it began on), a
// pattern change cuts a drag short and commits it as "Edit notes", an undo drops the notes it
// changed from the selection, and the view turns the page behind the playhead.

#include "SeqTestSupport.h"

namespace tsr::test
{
namespace
{

using NoteGridFollow = SeqFixture;

// The first refresh shows that the selection survives when the bank is unchanged; only the refresh
// after the switch to bank 1 may empty it.
TEST_F (NoteGridFollow, ABankChangeClearsTheSelection)
{
    grid.addToSelection (0, add (0, 0));
    grid.refresh();
    ASSERT_EQ (grid.selection.size(), 1u);
    processor.padTable.setActiveBank (1);
    grid.refresh();
    EXPECT_TRUE (grid.selection.empty());
}

// Both notes sit in the same row at beat 1, one in each bank, so the band drawn from beat 0.5 to
// 1.5 over rows 1 to 3 would catch either of them, depending on the bank shown.
TEST_F (NoteGridFollow, ARubberBandEndsWhenAnotherBankShows)
{
    add (2, 960);
    add (PadTable::padsPerBank + 2, 960);
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    press (at (0.5, 1), ctrl);
    dragTo (at (1.5, 3), ctrl);
    ASSERT_EQ (grid.selection.size(), 1u);
    processor.padTable.setActiveBank (1);
    // No refresh runs between the bank change and this move, so the drag handler has to notice the
    // change by itself and end the band.
    dragTo (at (1.6, 3), ctrl);
    EXPECT_EQ (grid.getDragMode(), (int)ui::NoteGrid::dragNone);
    EXPECT_TRUE (grid.getRubberBand().isEmpty());
    for (const auto& note : grid.selection)
        EXPECT_LT (note.pad, PadTable::padsPerBank) << "no note of bank B joins a band drawn in bank A";
    release (at (1.6, 3), ctrl);
}

// The drag is one beat long, 960 to 1920, when the pattern changes under it. The next move must
// neither carry on to beat 3 nor touch the newly selected pattern: it closes the edit, and the
// following release finds no gesture left to commit.
TEST_F (NoteGridFollow, APatternChangeMidDragCommitsEditNotes)
{
    add (2, 960, 480);
    press (at (1.1, 2));
    dragTo (at (2.1, 2));
    EXPECT_EQ (lane (2), (std::vector<std::pair<int, int>>{{1920, 480}}));
    processor.sequencerModel.selectPattern (1, true);
    dragTo (at (3.1, 2));
    EXPECT_EQ (grid.getDragMode(), (int)ui::NoteGrid::dragNone);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Edit notes"));
    release (at (3.1, 2));
    EXPECT_EQ (undoSteps(), juce::StringArray ("Edit notes")) << "the release adds nothing";

    const auto& first = processor.sequencerModel.getPattern (0);
    ASSERT_EQ (first.laneEvents (2).size(), 1u);
    EXPECT_EQ (first.laneEvents (2)[0].second.start, 1920) << "the moved note keeps its new place";
    // One undo takes the note back to 960 in pattern 0 although pattern 1 is the one selected, so
    // the step belongs to the pattern in which the drag began.
    processor.getUndoManager().undo();
    EXPECT_EQ (processor.sequencerModel.getPattern (0).laneEvents (2)[0].second.start, 960);
}

// Here no pointer event follows the pattern change, so the refresh alone must commit the drag,
// clear the selection and return the view to its start.
TEST_F (NoteGridFollow, TheRefreshEndsAGestureWhenThePatternChanges)
{
    add (2, 960, 480);
    press (at (1.1, 2));
    dragTo (at (2.1, 2));
    processor.sequencerModel.selectPattern (3, true);
    grid.refresh();
    EXPECT_EQ (undoSteps(), juce::StringArray ("Edit notes"));
    EXPECT_TRUE (grid.selection.empty());
    EXPECT_EQ (grid.viewStart, 0.0);
    EXPECT_EQ (processor.samplerEngine.numCommandsWaiting(), 2) << "the preview's note-on and note-off";
}

TEST_F (NoteGridFollow, AnUndoDropsOnlyTheChangedNotesFromTheSelection)
{
    const int kept = add (0, 0);
    const int moved = add (1, 960);
    grid.addToSelection (0, kept);
    grid.addToSelection (1, moved);
    // Only the note on pad 1 may be selected while dragging. With both selected the group would
    // move together, and the undo would then change both notes and leave nothing to keep.
    grid.selection.erase (grid.selection.begin());
    press (at (1.1, 1));
    dragTo (at (2.1, 1));
    release (at (2.1, 1));
    grid.addToSelection (0, kept);
    // This refresh takes in the finished drag, and both notes must stay selected. What the next
    // refresh drops is therefore due to the undo alone.
    grid.refresh();
    ASSERT_EQ (grid.selection.size(), 2u);
    processor.getUndoManager().undo();
    grid.refresh();
    ASSERT_EQ (grid.selection.size(), 1u);
    EXPECT_EQ (grid.selection[0].pad, 0);
}

// Four bars are 16 beats, of which the view shows 8. The playhead going from 7.5 to 8.5 leaves the
// view at its end, so the view starts at 8. Once the playhead is already outside the view, moving
// from 9.0 to 9.5 no longer pulls it along.
TEST_F (NoteGridFollow, ThePlayheadTurnsThePageUnlessScrolledAway)
{
    pattern().bars.store (4);
    grid.refresh();
    ASSERT_DOUBLE_EQ (grid.viewLength, 8.0);
    processor.samplerEngine.playing.store (true);
    processor.sequencerModel.loopPosition.store (7.5);
    grid.refresh();
    EXPECT_DOUBLE_EQ (grid.getLastPlayhead(), 7.5);
    processor.sequencerModel.loopPosition.store (8.5);
    grid.refresh();
    EXPECT_DOUBLE_EQ (grid.viewStart, 8.0) << "the page turns";

    // Scrolled so that the playhead is out of view, the view stays.
    grid.viewStart = 0.0;
    processor.sequencerModel.loopPosition.store (9.0);
    grid.refresh();
    processor.sequencerModel.loopPosition.store (9.5);
    grid.refresh();
    EXPECT_DOUBLE_EQ (grid.viewStart, 0.0);
}

TEST_F (NoteGridFollow, OnlyThePlayheadStripsAreRepaintedWhenNothingElseChanged)
{
    processor.samplerEngine.playing.store (true);
    processor.sequencerModel.loopPosition.store (1.0);
    grid.refresh();
    // The counter is attached after the first refresh, so repaints for the start of playback are
    // not counted. The move from beat 1.0 to 1.5 then needs two strips: one to erase the old line
    // and one to draw the new.
    auto& counter = RepaintCounter::attach (grid);
    processor.sequencerModel.loopPosition.store (1.5);
    grid.refresh();
    ASSERT_EQ (counter.count(), 2);
    EXPECT_EQ (counter.areas[0].getWidth(), 14);
    EXPECT_EQ (counter.areas[0].getHeight(), grid.getHeight());
    EXPECT_EQ (counter.wholeCount(), 0);
    grid.refresh();
    EXPECT_EQ (counter.count(), 2) << "nothing changed, nothing repainted";
}

} // namespace
} // namespace tsr::test
