// The uninstall entry (`--uninstall`) acts only on what the records say is installed. With
// nothing installed, files that merely lie where an installation would have put them stay:
//
//   root/Start Menu/ovrix Tessara/notes.lnk          someone's own file
//   root/AppData/ovrix Tessara/ovrix Tessara.settings

#include "AppTestSupport.h"

#include <gtest/gtest.h>

namespace ovrix::setup::test
{
namespace
{
TEST (UninstallEntry, ActsOnlyOnWhatTheRecordsSay)
{
    AppRoot app;
    const auto link = app.setup.root().getChildFile ("Start Menu/ovrix Tessara/notes.lnk");
    const auto settings = app.setup.root().getChildFile ("AppData/ovrix Tessara/ovrix Tessara.settings");
    link.create();
    settings.create();

    const auto outcome = app.start (app.testArguments ({ "--uninstall" }));
    // Both are asserted because the lines below play the caller's part: with these two set, a
    // window is made and told to show the uninstall entry.
    ASSERT_TRUE (outcome.openWindow);
    ASSERT_TRUE (outcome.uninstallPage);

    SetupComponent component (*app.startup->engine, app.system, [] {});
    component.showUninstallEntryPage();
    EXPECT_EQ (component.currentPage(), Page::uninstall);

    // Ticking the box makes this the harder case: a settings file lies just where the removal of
    // settings would look, and it must stay because the operation ends with the error.
    click (component, "Also remove my settings (audio setup, controller profiles)");
    click (component, "NEXT");
    // NEXT only starts the operation; the page and the error text hold its result once it has
    // ended.
    ASSERT_TRUE (waitForOperation (component));

    EXPECT_EQ (component.currentPage(), Page::error);
    EXPECT_EQ (component.getErrorText(), "ovrix Tessara is not installed.");
    EXPECT_TRUE (link.existsAsFile());
    EXPECT_TRUE (settings.existsAsFile());
}

TEST (UninstallEntry, RemovesAnInstallation)
{
    AppRoot app;
    // Installing before start() gives the records something to name, so NEXT ends on the done page
    // instead of the error page.
    app.setup.installDefault();
    app.start (app.testArguments ({ "--uninstall" }));

    SetupComponent component (*app.startup->engine, app.system, [] {});
    component.showUninstallEntryPage();
    EXPECT_TRUE (control<widgets::Button> (component, "BACK").isVisible());
    click (component, "NEXT");
    ASSERT_TRUE (waitForOperation (component));

    EXPECT_EQ (component.currentPage(), Page::done);
    EXPECT_FALSE (component.getInstallation().installed);
    EXPECT_FALSE (app.setup.app ("EULA.txt").exists());
}

TEST (UninstallEntry, DemoDataRunsNothing)
{
    AppRoot app;
    const auto settings = app.setup.root().getChildFile ("AppData/ovrix Tessara/ovrix Tessara.settings");
    settings.create();
    SetupComponent component (app.setup.engine(), app.system, [] {});
    // Brings up the same Page::uninstall as showUninstallEntryPage(), but NEXT starts no operation
    // from it. The checks therefore follow the click at once, with no waitForOperation() between.
    component.showPageByName ("uninstall");
    click (component, "Also remove my settings (audio setup, controller profiles)");
    click (component, "NEXT");

    EXPECT_FALSE (component.isRunning());
    EXPECT_EQ (component.currentPage(), Page::uninstall);
    EXPECT_TRUE (settings.existsAsFile());
}

} // namespace
} // namespace ovrix::setup::test
