// The page machine on a fresh test root (nothing installed) and on an installed one: each
// page's BACK and NEXT captions, and the page each leads to. NEXT on the pages that start an
// operation is left to the operation tests.
//
//   welcome -> licence -> options -> (install)         maintenance -> reset | move | uninstall
//      ^---------'  ^-------'                                ^-----------'------'------'

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace ovrix::setup::test
{
namespace
{
// What one page shows and where its buttons lead, for one state of the root. The test shows each
// page directly, so a row does not depend on the rows before it.
struct Step
{
    bool installed;
    Page page;
    // An empty caption stands for a hidden button.
    const char* back;
    const char* next;
    // With nullopt the button is not clicked: it is hidden, or its click does something other than
    // turn to a page named here.
    std::optional<Page> backLeadsTo;
    std::optional<Page> nextLeadsTo;
};

// The same page can differ by root: BACK on the error page leads to options on a fresh root and to
// maintenance on an installed one, and uninstall has a BACK only when there is a maintenance page
// to return to.
const std::array<Step, 13> steps {{
    { false, Page::welcome, "", "NEXT", std::nullopt, Page::licence },
    { false, Page::licence, "BACK", "NEXT", Page::welcome, Page::options },
    { false, Page::options, "BACK", "INSTALL", Page::licence, std::nullopt },
    { false, Page::progress, "", "", std::nullopt, std::nullopt },
    { false, Page::done, "", "FINISH", std::nullopt, std::nullopt },
    { false, Page::error, "BACK", "CLOSE", Page::options, std::nullopt },
    { false, Page::uninstall, "", "UNINSTALL", std::nullopt, std::nullopt },
    { true, Page::maintenance, "", "", std::nullopt, std::nullopt },
    { true, Page::reset, "BACK", "RESET", Page::maintenance, std::nullopt },
    { true, Page::move, "BACK", "MOVE", Page::maintenance, std::nullopt },
    { true, Page::uninstall, "BACK", "UNINSTALL", Page::maintenance, std::nullopt },
    { true, Page::error, "BACK", "CLOSE", Page::maintenance, std::nullopt },
    { true, Page::done, "", "FINISH", std::nullopt, std::nullopt },
}};

TEST (PageMachine, BackAndNextOfEveryPage)
{
    for (const auto installed : { false, true })
    {
        AppRoot app;

        // The installation must be there before the component is built, because the page checked
        // right after construction already depends on it.
        if (installed)
            app.setup.installDefault();

        SetupComponent component (app.setup.engine(), app.system, [] {});
        EXPECT_EQ (component.currentPage(), installed ? Page::maintenance : Page::welcome);

        for (const auto& step : steps)
        {
            if (step.installed != installed)
                continue;

            const auto name = pageName (step.page);
            component.show (step.page);
            // The buttons are found by fixed names, not by what they currently say: "NEXT" also
            // finds the button while it reads INSTALL or FINISH.
            auto& back = control<widgets::Button> (component, "BACK");
            auto& next = control<widgets::Button> (component, "NEXT");

            EXPECT_EQ (back.isVisible() ? back.getButtonText() : juce::String(), step.back) << name;
            EXPECT_EQ (next.isVisible() ? next.getButtonText() : juce::String(), step.next) << name;

            if (step.backLeadsTo)
            {
                click (component, "BACK");
                EXPECT_EQ (component.currentPage(), *step.backLeadsTo) << name << " BACK";
            }

            if (step.nextLeadsTo)
            {
                // The BACK click above may have left the page, so it is shown again before NEXT is
                // tried.
                component.show (step.page);

                // NEXT is disabled on this page until the box is ticked. The click toggles, and it
                // happens once for each component, so the box ends up ticked.
                if (step.page == Page::licence)
                    click (component, "I accept the licence terms");

                click (component, "NEXT");
                EXPECT_EQ (component.currentPage(), *step.nextLeadsTo) << name << " NEXT";
            }
        }
    }
}

TEST (PageMachine, AcceptBoxEnablesNextAndKeepsItsTick)
{
    AppRoot app;
    SetupComponent component (app.setup.engine(), app.system, [] {});
    click (component, "NEXT");
    ASSERT_EQ (component.currentPage(), Page::licence);

    auto& next = control<widgets::Button> (component, "NEXT");
    EXPECT_FALSE (next.isEnabled());
    click (component, "I accept the licence terms");
    EXPECT_TRUE (next.isEnabled());
    click (component, "I accept the licence terms");
    EXPECT_FALSE (next.isEnabled());
    // The third click leaves the box ticked for the trip to the welcome page and back.
    click (component, "I accept the licence terms");

    click (component, "BACK");
    click (component, "NEXT");
    EXPECT_EQ (component.currentPage(), Page::licence);
    // The reference taken earlier still serves, as the pages share one NEXT button.
    EXPECT_TRUE (next.isEnabled());
}

TEST (PageMachine, IncompleteFoldersShowTheFolderSentenceAndBackKeepsThem)
{
    AppRoot app;
    SetupComponent component (app.setup.engine(), app.system, [] {});
    component.show (Page::options);
    auto& row = control<widgets::FolderRow> (component, "appFolder");

    for (const auto* text : { "", "relative/folder", "C:\\" })
    {
        row.setText (text, false);
        click (component, "NEXT");
        EXPECT_EQ (component.currentPage(), Page::error) << text;
        EXPECT_EQ (component.getErrorText(),
                   "Choose two complete folder paths (for example C:\\Program Files\\ovrix\\ovrix Tessara).");
        click (component, "BACK");
        EXPECT_EQ (component.currentPage(), Page::options);
        // The text comes back exactly as typed, neither trimmed nor replaced by a default, so the
        // user can correct it.
        EXPECT_EQ (row.getText(), text);
    }

    // Holds when the root has no files at all or no Program Files folder, which shows that none of
    // the three tries began to install.
    EXPECT_TRUE (app.setup.allFiles().isEmpty() || ! app.setup.root().getChildFile ("Program Files").exists());
}

TEST (PageMachine, MaintenancePageShowsUpdateForAnOlderInstallation)
{
    AppRoot app;
    SetupComponent component (app.setup.engine(), app.system, [] {});
    // Nothing is installed in this root; showing the page by name supplies the version that makes
    // UPDATE appear.
    component.showPageByName ("maintenance"); // demo data: installed 1.0.0

    auto& update = control<widgets::Button> (component, "UPDATE");
    EXPECT_TRUE (update.isVisible());
    EXPECT_EQ (update.getButtonText(), "UPDATE TO 1.6.5");
    EXPECT_EQ (update.getBounds(), juce::Rectangle<int> (250, 156, 490, 54));
    EXPECT_EQ (control<widgets::Button> (component, "REPAIR").getBounds().getY(), 218);
}

TEST (PageMachine, ShowPageByNameCoversAllTenAndIgnoresOthers)
{
    AppRoot app;
    SetupComponent component (app.setup.engine(), app.system, [] {});

    for (const auto page : allPages)
    {
        component.showPageByName (pageName (page));
        EXPECT_EQ (component.currentPage(), page) << pageName (page);
    }

    // Names are case-sensitive, and an unknown one leaves the page as it was. The expected page is
    // the last one the loop showed, so this line depends on error being last in allPages.
    component.showPageByName ("Welcome");
    EXPECT_EQ (component.currentPage(), Page::error);
}

} // namespace
} // namespace ovrix::setup::test
