// Pointer gestures on the note grid and the undo steps they leave: a click adds a snapped
// note, drags move, copy and lengthen, groups stay inside the pattern and the bank, a full
// lane refuses, and every gesture is exactly one named step (none when nothing changed).

#include "SeqTestSupport.h"

#include <array>

namespace tsr::test
{
namespace
{

using NoteGridGesture = SeqFixture;
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
// In JUCE commandModifier is Ctrl on Windows and Linux but the Command key on macOS, so these
// gestures use whichever key the platform has for commands.
constexpr int ctrl = juce::ModifierKeys::commandModifier;

// Beat 1.3 is tick 1248. Snapping puts the note on 1200, the fifth step of 240, while Alt or
// snapping switched off keeps 1248. The length stays one step of 240 in each case, and the new
// note replaces the earlier selection.
TEST_F (NoteGridGesture, AClickAddsANoteOnTheGridOrExactlyWithAlt)
{
    struct Case
    {
        int flags;
        bool snap;
        int start;
    };
    constexpr std::array cases{Case{0, true, 1200}, Case{alt, true, 1248}, Case{0, false, 1248}};
    grid.setBounds (0, 0, 515, 256); // 100 px a beat: beat 1.3 lies on a whole pixel
    for (const auto& c : cases)
    {
        pattern().clearLane (3);
        grid.snap = c.snap;
        click (at (1.3, 3), c.flags);
        ASSERT_EQ (lane (3).size(), 1u);
        EXPECT_EQ (lane (3)[0], std::make_pair (c.start, 240)) << "flags " << c.flags << " snap " << c.snap;
        EXPECT_EQ (noteAt (3, pattern().laneEvents (3)[0].first).velocity, 100);
    }
    EXPECT_EQ (undoSteps(), juce::StringArray ({"Add note", "Add note", "Add note"}));
    EXPECT_EQ (grid.selection.size(), 1u);
    EXPECT_EQ (status(), "NOTE A04   AT 1.2.2 +48   LENGTH 1 x 1/16   VEL 100");
}

// The expected step depends on where the press lands and on the modifier: beat 1.2 is the body of
// the note, beat 1.98 its right edge and beat 3 empty grid. A gesture that leaves the notes
// unchanged, such as the rubber band, must leave no step at all.
TEST_F (NoteGridGesture, EveryGestureIsOneNamedStep)
{
    struct Case
    {
        const char* name;
        int flags;
        double fromBeat, toBeat;
        int toLane;
        const char* step; // empty: no step
    };
    // A note of lane 0 from beat 1 to beat 2; each case starts from it alone.
    constexpr std::array cases{
        Case{"click empty grid", 0, 3.0, 3.0, 0, "Add note"},
        Case{"drag the note", 0, 1.2, 2.2, 0, "Move notes"},
        Case{"drag it to lane 4", 0, 1.2, 1.2, 4, "Move notes"},
        Case{"drag its right edge", 0, 1.98, 2.5, 0, "Note length"},
        Case{"SHIFT-drag", shift, 1.2, 2.2, 0, "Copy notes"},
        Case{"press without moving", 0, 1.2, 1.2, 0, ""},
        Case{"Ctrl rubber band", ctrl, 0.1, 3.5, 2, ""},
    };
    for (const auto& c : cases)
    {
        pattern().clearLane (0);
        pattern().clearLane (4);
        add (0, 960, 960);
        // The history is emptied after the setup, so what is listed after the release comes from
        // this gesture alone.
        processor.getUndoManager().clearUndoHistory();
        grid.selection.clear();
        press (at (c.fromBeat, 0), c.flags);
        dragTo (at (c.toBeat, c.toLane), c.flags);
        release (at (c.toBeat, c.toLane), c.flags);
        const auto steps = undoSteps();
        if (*c.step == 0)
            EXPECT_TRUE (steps.isEmpty()) << c.name << ": " << steps.joinIntoString (", ");
        else
            EXPECT_EQ (steps, juce::StringArray (c.step)) << c.name;
        // An edit still open after the release would take later changes into the same step, so it
        // must be closed even when nothing was recorded.
        EXPECT_TRUE (grid.openEditName().isEmpty()) << c.name;
    }
}

TEST_F (NoteGridGesture, MovesCopiesAndLengthsLandWhereTheSpecSays)
{
    const int slot = add (0, 960, 480);
    // The pointer travels 1.03 beats, about 989 ticks, which snaps to 960. It is the distance that
    // counts, not where in the note the press fell, so the start goes from 960 to 1920.
    press (at (1.1, 0));
    dragTo (at (2.13, 0)); // one beat and a little: snaps to the step
    release (at (2.13, 0));
    EXPECT_EQ (lane (0), (std::vector<std::pair<int, int>>{{1920, 480}}));

    // The right edge drags lengths by the same amount; the next new note takes that length.
    const auto box = grid.noteBounds (0, noteAt (0, slot));
    // The note ends at beat 2.5, and dragging its edge to 2.75 adds one step, 480 to 720. The
    // press 2 px inside the edge makes no difference, because the change is snapped too.
    press ({box.getRight() - 2.0f, box.getCentreY()});
    dragTo (at (2.75, 0));
    release (at (2.75, 0));
    EXPECT_EQ (lane (0), (std::vector<std::pair<int, int>>{{1920, 720}}));
    click (at (0.0, 5));
    EXPECT_EQ (lane (5), (std::vector<std::pair<int, int>>{{0, 720}}));

    // SHIFT-drag copies the selection and leaves the pressed notes' copies where they were.
    grid.selection.clear();
    // The drag of one beat puts the copy at 2880 with the same length and velocity handling left
    // to the copy, while the original stays at 1920.
    press (at (2.1, 0), shift);
    dragTo (at (3.1, 0), shift);
    release (at (3.1, 0), shift);
    EXPECT_EQ (lane (0), (std::vector<std::pair<int, int>>{{1920, 720}, {2880, 720}}));
    processor.getUndoManager().undo();
    EXPECT_EQ (lane (0), (std::vector<std::pair<int, int>>{{1920, 720}})) << "one step undoes the copy";

    // A move smaller than 3 px changes nothing.
    processor.getUndoManager().clearUndoHistory();
    const auto p = at (2.1, 0);
    press (p);
    dragTo (p.translated (2.0f, 0.0f));
    release (p.translated (2.0f, 0.0f));
    EXPECT_EQ (lane (0), (std::vector<std::pair<int, int>>{{1920, 720}}));
    EXPECT_TRUE (undoSteps().isEmpty());
}

// A group moves as one: the shift is limited by whichever note meets a border first, so the
// distance between the notes is kept. With A at tick 0, a drag of two beats to the left moves B by
// nothing either, although B alone would have had room.
TEST_F (NoteGridGesture, GroupsStayInsideThePatternAndTheBank)
{
    struct Case
    {
        const char* name;
        int startA, laneA, startB, laneB;
        double shiftBeats;
        int shiftLanes;
        int expectA, expectLaneA, expectB, expectLaneB;
    };
    // One bar of 3840 ticks; each case selects notes A and B, presses A and drags.
    constexpr std::array cases{
        Case{"left of tick 0", 0, 2, 960, 3, -2.0, 0, 0, 2, 960, 3},
        Case{"right past the end", 3839, 3, 1920, 4, 2.0, 0, 3839, 3, 1920, 4},
        Case{"up from lane 0", 960, 0, 1920, 1, 0.0, -3, 960, 0, 1920, 1},
        Case{"down into lane 15", 960, 14, 1920, 15, 0.0, 1, 960, 14, 1920, 15},
        Case{"free move", 960, 4, 1920, 5, 0.5, 2, 1440, 6, 2400, 7},
    };
    // Without snapping the free move lands exactly half a beat on, 960 to 1440 and 1920 to 2400,
    // and the last tick 3839, which is on no step, can be used as a start.
    grid.snap = false;
    for (const auto& c : cases)
    {
        for (int l = 0; l < 16; ++l)
            pattern().clearLane (l);
        grid.selection.clear();
        grid.addToSelection (c.laneA, add (c.laneA, c.startA, 1));
        grid.addToSelection (c.laneB, add (c.laneB, c.startB, 1));
        const auto from = juce::Point<float> (grid.beatToX (c.startA / 960.0), at (0.0, c.laneA).y);
        // The shift is turned into pixels with the scale of the view, its width divided by the
        // beats shown, so the case table can stay in beats and lanes.
        const auto to = from.translated ((float)(c.shiftBeats * grid.noteArea().getWidth() / grid.viewLength),
                                         (float)c.shiftLanes * grid.laneHeight());
        press (from);
        dragTo (to);
        release (to);
        EXPECT_EQ (lane (c.expectLaneA), (std::vector<std::pair<int, int>>{{c.expectA, 1}})) << c.name;
        EXPECT_EQ (lane (c.expectLaneB), (std::vector<std::pair<int, int>>{{c.expectB, 1}})) << c.name;
    }
}

// The lane is filled with one-tick notes at ticks 0 to 511, so the click at beat 2, tick 1920,
// falls on empty grid and really asks for a new note. The refusal must also close the edit it may
// have opened, or the next gesture would be recorded under it.
TEST_F (NoteGridGesture, AFullLaneWarnsAndLeavesNoStep)
{
    for (int i = 0; i < patternLaneSlots; ++i)
        ASSERT_GE (add (6, i, 1), 0);
    click (at (2.0, 6));
    EXPECT_EQ (lane (6).size(), (size_t)patternLaneSlots);
    EXPECT_EQ (status(), "This pad's lane is full (512 notes).");
    EXPECT_EQ (statusLevel(), 1);
    EXPECT_TRUE (undoSteps().isEmpty());
    EXPECT_TRUE (grid.openEditName().isEmpty());
}

// The point at x 40 lies in the label column, left of the notes, so the press picks pad 9 and adds
// no note.
TEST_F (NoteGridGesture, APressOnALabelSelectsAndPlaysThePad)
{
    press ({40.0f, at (0.0, 9).y});
    EXPECT_EQ (services.selected, 9);
    EXPECT_EQ (processor.samplerEngine.numCommandsWaiting(), 2) << "note-on and note-off";
    EXPECT_TRUE (undoSteps().isEmpty());
}

// A double-click on empty grid arrives as a click that adds a note, followed by a double-click on
// that same note. The grid tells this apart by time: right after the click the note stays, and 701
// ms later the same event deletes it.
TEST_F (NoteGridGesture, DoubleClicksDeleteButNotTheNoteJustMade)
{
    click (at (1.0, 2));
    grid.mouseDoubleClick (mouseAt (grid, at (1.05, 2)));
    EXPECT_EQ (lane (2).size(), 1u) << "the second click of the double-click that made it";
    machine.advance (701.0);
    grid.mouseDoubleClick (mouseAt (grid, at (1.05, 2)));
    EXPECT_TRUE (lane (2).empty());
    EXPECT_EQ (undoSteps(), juce::StringArray ({"Delete notes", "Add note"}));
}

// The band from beat 0.2 to 1.5 over lanes 0 to 2 touches the notes at beats 0.5 and 1 but not the
// one on lane 5. The selection is already up to date during the drag; the release only removes the
// band.
TEST_F (NoteGridGesture, RubberBandSelectsWhatItTouches)
{
    add (0, 480);
    add (1, 960);
    add (5, 960);
    press (at (0.2, 0), ctrl);
    dragTo (at (1.5, 2), ctrl);
    EXPECT_EQ (grid.selection.size(), 2u);
    EXPECT_FALSE (grid.getRubberBand().isEmpty());
    release (at (1.5, 2), ctrl);
    EXPECT_TRUE (grid.getRubberBand().isEmpty());
    EXPECT_TRUE (status().startsWith ("2 notes selected: drag one to move them all"));
    EXPECT_TRUE (services.calls.contains ("markCtrlUsed"));
}

} // namespace
} // namespace tsr::test
