// The wheel on the note grid: over a note it sets velocities (coalesced into one step until
// 700 ms of rest), over empty grid it scrolls, and with Ctrl it zooms about the pointer.

#include "SeqTestSupport.h"

namespace tsr::test
{
namespace
{

using NoteGridWheel = SeqFixture;
constexpr float notch = 120.0f / 256.0f; // one mouse notch: 21 x notch = 9.84 velocity steps

void turn (ui::NoteGrid& grid, juce::Point<float> p, float delta, int flags = 0)
{
    grid.mouseWheelMove (mouseAt (grid, p, juce::ModifierKeys (flags)), wheel (delta));
}

TEST_F (NoteGridWheel, TenStepsAreOneVelocityStepUntilItRests)
{
    const int slot = add (4, 960, 480, 20);
    for (int i = 0; i < 10; ++i)
    {
        turn (grid, at (1.2, 4), notch);
        machine.advance (50.0);
        grid.refresh();
    }
    // 98.4 steps: 98 whole ones, the rest carried.
    EXPECT_EQ (noteAt (4, slot).velocity, 118);
    EXPECT_EQ (grid.openEditName(), "Note velocity");
    machine.advance (701.0);
    grid.refresh();
    EXPECT_EQ (undoSteps(), juce::StringArray ("Note velocity"));
    turn (grid, at (1.2, 4), -notch);
    machine.advance (800.0);
    grid.refresh();
    EXPECT_EQ (undoSteps(), juce::StringArray ({"Note velocity", "Note velocity"}));
    processor.getUndoManager().undo();
    processor.getUndoManager().undo();
    EXPECT_EQ (noteAt (4, slot).velocity, 20);
}

TEST_F (NoteGridWheel, ASelectedNoteTakesTheWholeSelectionAlong)
{
    const int a = add (0, 0, 240, 50), b = add (1, 0, 240, 60), c = add (2, 0, 240, 70);
    grid.addToSelection (0, a);
    grid.addToSelection (1, b);
    turn (grid, at (0.1, 0), notch, juce::ModifierKeys::altModifier); // fine: 2.02 steps
    EXPECT_EQ (noteAt (0, a).velocity, 52);
    EXPECT_EQ (noteAt (1, b).velocity, 62);
    EXPECT_EQ (noteAt (2, c).velocity, 70);
    turn (grid, at (0.1, 2), -notch);
    EXPECT_EQ (noteAt (2, c).velocity, 61) << "an unselected note alone";
    EXPECT_EQ (noteAt (0, a).velocity, 52);
}

TEST_F (NoteGridWheel, EmptyGridScrollsAndCtrlZoomsAboutThePointer)
{
    pattern().bars.store (8);
    grid.refresh();
    ASSERT_DOUBLE_EQ (grid.viewLength, 8.0);
    turn (grid, at (2.0, 3), -1.0f);
    EXPECT_DOUBLE_EQ (grid.viewStart, 2.0) << "a quarter of the view";
    turn (grid, at (4.0, 3), -1.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (grid.viewStart, 10.0) << "a whole view";
    EXPECT_FALSE (grid.followDefaultView);

    const auto p = at (13.0, 3);
    turn (grid, p, 1.0f, juce::ModifierKeys::commandModifier);
    EXPECT_DOUBLE_EQ (grid.viewLength, 6.4);
    EXPECT_NEAR (grid.xToBeat (p.x), 13.0, 1e-6) << "the beat under the pointer stays";
    EXPECT_TRUE (services.calls.contains ("markCtrlUsed"));
}

} // namespace
} // namespace tsr::test
