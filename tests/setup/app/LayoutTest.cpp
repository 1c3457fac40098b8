// The controls' rectangles at the window's only size, 780 by 500, as the layout rules give
// them (worked out by hand from the bottom bar, the body and the maintenance grid).

#include "setup/app/SetupLayout.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
using R = juce::Rectangle<int>;

// One control's expected rectangle in both forms of the layout, without and with the UPDATE
// button. Both tests walk the same table, so a control added here is checked at the full size and
// at the tiny one.
struct Place
{
    const char* name;
    // A pointer to member lets one loop read the same control from any SetupLayout, with
    // layout.*member.
    R SetupLayout::*member;
    R withoutUpdate;
    R withUpdate;
};

// The body starts at 210 + 40 = 250 and is 780 - 210 - 2 x 40 = 490 wide. The maintenance grid has
// two columns of (490 - 12) / 2 = 239, the second at 250 + 239 + 12 = 501, and its rows are 54 +
// 12 = 66 apart. UPDATE pushes the grid down by its height and a gap of 8: 156 + 54 + 8 = 218.
// Some rectangles share a place, such as cancel and manual, so an overlap here is not a wrong
// number.
const std::array<Place, 20> places {{
    { "close", &SetupLayout::close, { 734, 10, 36, 30 }, { 734, 10, 36, 30 } },
    { "next", &SetupLayout::next, { 590, 426, 150, 44 }, { 590, 426, 150, 44 } },
    { "back", &SetupLayout::back, { 460, 426, 120, 44 }, { 460, 426, 120, 44 } },
    { "cancel", &SetupLayout::cancel, { 250, 426, 120, 44 }, { 250, 426, 120, 44 } },
    { "manual", &SetupLayout::manual, { 250, 426, 190, 44 }, { 250, 426, 190, 44 } },
    { "licence", &SetupLayout::licence, { 250, 90, 490, 282 }, { 250, 90, 490, 282 } },
    { "accept", &SetupLayout::accept, { 250, 384, 490, 28 }, { 250, 384, 490, 28 } },
    { "appFolder", &SetupLayout::appFolder, { 250, 90, 490, 54 }, { 250, 90, 490, 54 } },
    { "vst3Folder", &SetupLayout::vst3Folder, { 250, 156, 490, 54 }, { 250, 156, 490, 54 } },
    { "standalone", &SetupLayout::standalone, { 250, 266, 490, 28 }, { 250, 266, 490, 28 } },
    { "startMenu", &SetupLayout::startMenu, { 250, 294, 490, 28 }, { 250, 294, 490, 28 } },
    { "desktop", &SetupLayout::desktop, { 250, 322, 490, 28 }, { 250, 322, 490, 28 } },
    { "update", &SetupLayout::update, { 0, 0, 0, 0 }, { 250, 156, 490, 54 } },
    { "repair", &SetupLayout::repair, { 250, 156, 239, 54 }, { 250, 218, 239, 54 } },
    { "reset", &SetupLayout::reset, { 501, 156, 239, 54 }, { 501, 218, 239, 54 } },
    { "move", &SetupLayout::move, { 250, 222, 239, 54 }, { 250, 284, 239, 54 } },
    { "uninstall", &SetupLayout::uninstall, { 501, 222, 239, 54 }, { 501, 284, 239, 54 } },
    { "resetAudio", &SetupLayout::resetAudio, { 250, 160, 490, 28 }, { 250, 160, 490, 28 } },
    { "resetProfiles", &SetupLayout::resetProfiles, { 250, 194, 490, 28 }, { 250, 194, 490, 28 } },
    { "removeUserData", &SetupLayout::removeUserData, { 250, 210, 490, 28 }, { 250, 210, 490, 28 } },
}};

TEST (SetupLayout, RectanglesAt780By500)
{
    const auto without = layOutSetup (780, 500, false);
    const auto with = layOutSetup (780, 500, true);
    // These two widths carry the other sums, so a failure here explains most failures in the loop
    // below.
    EXPECT_EQ (without.side, 210);
    EXPECT_EQ (without.cw, 490);

    for (const auto& place : places)
    {
        EXPECT_EQ (without.*place.member, place.withoutUpdate) << place.name;
        EXPECT_EQ (with.*place.member, place.withUpdate) << place.name << " with UPDATE";
    }
}

TEST (SetupLayout, NothingNegativeWhenTiny)
{
    // The window is narrower than the sidebar alone: the sum that gives 490 at full size would
    // give 100 - 210 - 80 = -190 here. UPDATE is switched on so that its rectangle is tested too.
    const auto tiny = layOutSetup (100, 20, true);

    for (const auto& place : places)
    {
        // Only the sizes are checked; a position may fall outside so small a window.
        EXPECT_GE ((tiny.*place.member).getWidth(), 0) << place.name;
        EXPECT_GE ((tiny.*place.member).getHeight(), 0) << place.name;
    }
}

} // namespace
} // namespace ovrix::setup
