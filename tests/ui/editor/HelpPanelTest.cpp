// The HELP page: its entries joined as printed, columns that leave out whole entries on a short
// page, the keys' row that gives the first key the whole width on a narrow page, and the keys'
// hook to the About pages, which the editor answers with the About overlay.

#include "ui/editor/HelpPanel.h"
#include "MidiProjectSupport.h"
#include "support/MessagePump.h"

#include <array>

namespace tsr::test
{
namespace
{
struct HelpPanelPage : PageFixture<ui::HelpPanel>
{
};
using HelpThroughTheEditor = EditorFixture;
}

TEST (HelpEntryTest, GestureAndDescriptionJoinAsPrinted)
{
    struct Case
    {
        const char* entry;
        const char* gesture;
        const char* description;
    };
    constexpr std::array cases{
        Case{"Touch a control|, then turn DATA", "Touch a control", ", then turn DATA"},
        Case{"LOAD|puts files in the sample banks", "LOAD", " puts files in the sample banks"},
        Case{"Delete|: takes the sample off", "Delete", ": takes the sample off"},
        Case{"no bar at all", "no bar at all", ""},
        Case{"a|b|c", "a", " b|c"},
    };
    for (const auto& c : cases)
    {
        const auto [gesture, description] = ui::HelpPanel::splitEntry (c.entry);
        EXPECT_EQ (gesture, c.gesture) << c.entry;
        EXPECT_EQ (description, c.description) << c.entry;
    }
}

TEST_F (HelpPanelPage, ShortColumnsLeaveOutWholeEntries)
{
    struct Case
    {
        int height;
        int firstColumnAtMost, firstColumnAtLeast;
    };
    constexpr std::array cases{Case{260, 5, 4}, Case{160, 3, 1}, Case{110, 1, 0}, Case{60, 0, 0}};
    int previous = 6;
    for (const auto& c : cases)
    {
        panel->setBounds (0, 0, 844, c.height);
        const int shown = panel->entriesShown (0);
        EXPECT_LE (shown, c.firstColumnAtMost) << c.height;
        EXPECT_GE (shown, c.firstColumnAtLeast) << c.height;
        EXPECT_LE (shown, previous);
        previous = shown;
    }
    panel->setBounds (0, 0, 844, 2000);
    EXPECT_EQ (panel->entriesShown (3), 4);
}

TEST_F (HelpPanelPage, KeysShareTheRowAndANarrowPageGivesTheFirstKeyAll)
{
    struct Case
    {
        int width;
        int about, legal, licences;
    };
    constexpr std::array cases{Case{844, 214, 172, 206}, Case{222, 214, 0, 0}, Case{100, 92, 0, 0},
                               Case{410, 214, 172, 0}};
    for (const auto& c : cases)
    {
        panel->setBounds (0, 0, c.width, 260);
        EXPECT_EQ (panel->aboutKey.getWidth(), c.about) << c.width;
        EXPECT_EQ (panel->legalKey.getWidth(), c.legal) << c.width;
        EXPECT_EQ (panel->licencesKey.getWidth(), c.licences) << c.width;
        EXPECT_EQ (panel->aboutKey.getBounds().getY(), 260 - 2 - 40);
    }
}

TEST_F (HelpPanelPage, KeysAskForTheirAboutPage)
{
    click (panel->aboutKey); // no hook yet: nothing
    juce::Array<int> pages;
    panel->onOpenPage = [&pages] (int page) { pages.add (page); };
    click (panel->aboutKey);
    click (panel->legalKey);
    click (panel->licencesKey);
    EXPECT_EQ (pages, juce::Array<int> ({0, 1, 2}));
}

// Through the editor: each key of the HELP page opens the About overlay on its own page.
TEST_F (HelpThroughTheEditor, KeysOpenTheAboutOverlayOnTheirPage)
{
    auto& e = open();
    e.showPage (5);
    auto* help = dynamic_cast<ui::HelpPanel*> (e.getPage (5));
    ASSERT_NE (help, nullptr);
    struct Case
    {
        ui::HardwareButton* key;
        int page;
    };
    for (const auto& c : {Case{&help->licencesKey, 2}, Case{&help->aboutKey, 0}, Case{&help->legalKey, 1}})
    {
        e.getAboutOverlay().setVisible (false);
        c.key->triggerClick();
        ASSERT_TRUE (runPostedMessages());
        EXPECT_TRUE (e.getAboutOverlay().isVisible()) << c.page;
        EXPECT_EQ (e.getAboutOverlay().getPage(), c.page);
    }
}

} // namespace tsr::test
