// The chain strip: where a dragged tile lands, a press of 5 px or less that stays a click, the
// LED that switches and selects, and the move menu's enables and actions.
#include "../look/MouseEvents.h"
#include "PanelFixture.h"
#include "ui/panels/FxChainStrip.h"

#include <array>

namespace
{
using tsr::test::mouseAt;
using Strip = tsr::ui::FxChainStrip;

// A strip 1000 px wide: tile i spans x = 4 + 100 i to 90 + 100 i, y = 4 to 51.
struct ChainStrip : tsr::test::PanelFixture<Strip>
{
    ChainStrip()
    {
        panel.setBounds (0, 0, 1000, 56);
        panel.refresh();
        panel.onSelect = [this] (int m) { selected.push_back (m); };
    }
    std::array<int, 10> order() { return tsr::unpackChainOrder (processor.padTable.chainOrder (0).pack()).slots; }
    void drag (float fromX, float toX)
    {
        panel.mouseDown (mouseAt (panel, {fromX, 30.0f}));
        panel.mouseDrag (mouseAt (panel, {toX, 30.0f}, tsr::test::leftButton(), 1, juce::Point<float> (fromX, 30.0f)));
        panel.mouseUp (mouseAt (panel, {toX, 30.0f}, tsr::test::leftButton(), 1, juce::Point<float> (fromX, 30.0f)));
    }
    std::vector<int> selected;
};

TEST (ChainStripArithmetic, DropGapAndTarget)
{
    struct Case
    {
        int from;
        float dragX, grab; // pointer and grab offset on a 1000 px strip (tiles 86 px wide)
        int gap;
        int to; // -1: no move
    };
    constexpr std::array<Case, 6> cases{{
        {0, 990.0f, 40.0f, 10, 9}, // first tile to the far right
        {9, 10.0f, 40.0f, 0, 0},   // last tile to the far left
        {4, 444.0f, 40.0f, 4, -1}, // its own gap
        {4, 530.0f, 40.0f, 5, -1}, // the gap right after it
        {2, 644.0f, 40.0f, 6, 5},
        {7, 240.0f, 40.0f, 2, 2},
    }};
    for (const auto& c : cases)
    {
        const int gap = Strip::dropGapFor (c.dragX, c.grab, 1000.0f);
        EXPECT_EQ (gap, c.gap) << c.from << " at " << c.dragX;
        const auto to = Strip::dropTarget (c.from, gap);
        EXPECT_EQ (to.value_or (-1), c.to) << c.from << " to gap " << gap;
    }
}

TEST (ChainStripArithmetic, MoveMenuEnables)
{
    struct Case
    {
        int position;
        std::array<bool, 5> enabled; // ids 1..5
    };
    constexpr std::array<Case, 3> cases{{{0, {false, false, true, true, true}},
                                         {5, {true, true, true, true, true}},
                                         {9, {true, true, false, false, true}}}};
    for (const auto& c : cases)
    {
        std::array<bool, 5> seen{};
        const auto menu = Strip::buildMoveMenu (c.position);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (const int id = it.getItem().itemID; id >= 1 && id <= 5)
                seen[(size_t)id - 1] = it.getItem().isEnabled;
        EXPECT_EQ (seen, c.enabled) << "position " << c.position;
    }
}

TEST_F (ChainStrip, DragMovesTheModuleAndASmallMoveIsAClick)
{
    drag (40.0f, 44.0f); // 4 px: a click on FILTER's tile body
    EXPECT_EQ (order(), (std::array<int, 10>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ (selected, std::vector<int>{0});

    drag (340.0f, 20.0f); // DRIVE (position 3, grabbed 36 px in) to gap 0
    EXPECT_EQ (order(), (std::array<int, 10>{3, 0, 1, 2, 4, 5, 6, 7, 8, 9}));
    panel.refresh();
    EXPECT_EQ (panel.getOrder()[0], 3);
    EXPECT_FALSE (panel.isDragging());
}

TEST_F (ChainStrip, LedSwitchesTheModuleAndSelectsIt)
{
    const int eqOn = Strip::onOffParam (1);
    panel.mouseDown (mouseAt (panel, {110.0f, 12.0f}));
    panel.mouseUp (mouseAt (panel, {110.0f, 12.0f}));
    EXPECT_EQ (processor.padTable.param (0, eqOn), 1.0f);
    EXPECT_EQ (panel.selectedModule, 1);
    EXPECT_EQ (selected, std::vector<int>{1});
    panel.mouseDown (mouseAt (panel, {110.0f, 12.0f}));
    EXPECT_EQ (processor.padTable.param (0, eqOn), 0.0f);
}

TEST_F (ChainStrip, MoveMenuActsOnTheRowOfThePress)
{
    auto& pads = processor.padTable;
    Strip::handleMoveMenuResult (pads, 4, 0, 0); // FILTER last
    EXPECT_EQ (order(), (std::array<int, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    Strip::handleMoveMenuResult (pads, 2, 0, 9); // and one to the left
    EXPECT_EQ (order(), (std::array<int, 10>{1, 2, 3, 4, 5, 6, 7, 8, 0, 9}));
    Strip::handleMoveMenuResult (pads, 0, 0, 3); // dismissed
    Strip::handleMoveMenuResult (pads, 5, 0, 3); // reset order
    EXPECT_EQ (pads.chainOrder (0).pack(), tsr::ChainOrder::identityWord);
    panel.refresh();
    EXPECT_EQ (panel.getOrder()[0], 0);
}

} // namespace
