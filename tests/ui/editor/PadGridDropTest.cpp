// Internal drags over the pads: the pad under a drag shows what a drop would do, and a drop
// hands pads, pool samples and slices to the editor's services; beside the pads nothing.
#include "PadTestSupport.h"
#include "ui/panels/PadGrid.h"

namespace
{
using Details = juce::DragAndDropTarget::SourceDetails;

// The grid's drag callbacks are called directly, without a real mouse drag, and the services
// record what the grid asks for. The services are declared before the grid because the grid is
// constructed with them.
struct PadGridDropTest : tsr::test::EditorFixture
{
    tsr::test::GridServices services{*processor};
    tsr::ui::PadGrid grid{services};
    PadGridDropTest()
    {
        grid.setBounds (0, 0, 484, 484);
        grid.setVisible (true); // a hidden component asks for no repaints
    }

    Details at (const juce::String& description, int position)
    {
        // A negative position stands for a spot beside the pads: (2, 2) lies left of and above the
        // top-left face, which starts at (12, 29), and outside its 6 px margin too.
        const auto point = position < 0 ? juce::Point<int> (2, 2) : grid.padFaceBounds (position).getCentre();
        return Details (description, &grid, point);
    }
};

TEST_F (PadGridDropTest, DropsGoToTheirServices)
{
    struct Case
    {
        const char* description;
        int position;
        bool sampleView;
        const char* call; // "" for none
    };
    // The same slot description leads to two services: over the pads it loads pad 4, in the sample
    // view it moves slot 3 to place 4.
    const Case cases[] = {
        {"tsr-pad:0", 1, false, "dropRegionOnPad 0 1"},
        {"tsr-pad:1", 1, false, ""},  // onto itself
        {"tsr-pad:0", -1, false, ""}, // beside the pads
        {"tsr-sample:3", 4, false, "dropSampleOnPad 3 4"},
        {"tsr-sample:3", 4, true, "moveSampleSlot 3 4"},
        {"tsr-slice:2", 9, false, "dropSliceOnPad 2 9"},
    };
    for (const auto& c : cases)
    {
        services.calls.clear();
        services.sampleView = c.sampleView;
        // Interest does not depend on the place: a pad over itself or beside the pads is accepted
        // here as well, and only the drop then calls nothing.
        EXPECT_TRUE (grid.isInterestedInDragSource (at (c.description, c.position)));
        grid.itemDropped (at (c.description, c.position));
        EXPECT_EQ (services.calls.joinIntoString (","), juce::String (c.call)) << c.description;
        EXPECT_EQ (grid.getDropHoverPad(), -1);
    }
    EXPECT_FALSE (grid.isInterestedInDragSource (at ("some text", 1)));
}

TEST_F (PadGridDropTest, HoverMarksTheTargetButNotThePadItself)
{
    auto& counter = tsr::test::RepaintCounter::attach (grid);
    grid.itemDragMove (at ("tsr-pad:0", 2));
    EXPECT_EQ (grid.getDropHoverPad(), 2);
    EXPECT_EQ (counter.wholeCount(), 1);
    // Repeating the same move must leave the count at 1, since drag moves keep arriving while the
    // mark stays on one pad.
    grid.itemDragMove (at ("tsr-pad:0", 2));
    EXPECT_EQ (counter.wholeCount(), 1) << "no change, no repaint";
    grid.itemDragMove (at ("tsr-pad:0", 0));
    EXPECT_EQ (grid.getDropHoverPad(), -1) << "a pad over itself shows nothing";
    grid.itemDragMove (at ("tsr-sample:5", 5));
    EXPECT_EQ (grid.getDropHoverPad(), 5);
    // Slot 5 over pad 5 is a real target while pads are shown. In the sample view both numbers
    // mean the same slot, so the mark goes.
    services.sampleView = true;
    grid.itemDragMove (at ("tsr-sample:5", 5));
    EXPECT_EQ (grid.getDropHoverPad(), -1) << "a slot over its own place shows nothing";
    // This move puts a mark on pad 6 first, so that the exit has one to clear.
    grid.itemDragMove (at ("tsr-sample:5", 6));
    grid.itemDragExit (at ("tsr-sample:5", 6));
    EXPECT_EQ (grid.getDropHoverPad(), -1);
}
} // namespace
