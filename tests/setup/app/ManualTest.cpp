// OPEN THE MANUAL opens the installed PDF through the system layer, which starts the viewer
// with the user's own rights even from an elevated setup; the setup never starts it itself.

#include "AppTestSupport.h"

#include <gtest/gtest.h>

namespace ovrix::setup::test
{
namespace
{
TEST (Manual, OpensThroughTheUsersShellAfterAnInstall)
{
    AppRoot app;
    app.system.elevated = true;
    SetupComponent component (app.setup.engine(), app.system, [] {});
    component.show (Page::options);
    click (component, "NEXT");
    ASSERT_TRUE (waitForOperation (component));
    ASSERT_EQ (component.currentPage(), Page::done);

    click (component, "OPEN THE MANUAL");

    const auto manuals = app.setup.app ("Manual").findChildFiles (juce::File::findFiles, false, "*.pdf");
    ASSERT_EQ (manuals.size(), 1);
    EXPECT_EQ (app.system.opened, juce::StringArray (manuals[0].getFullPathName()));
}

TEST (Manual, HiddenAfterResetAndUninstall)
{
    AppRoot app;
    app.setup.installDefault();

    for (const auto* button : { "RESET TO DEFAULTS", "UNINSTALL" })
    {
        SetupComponent component (app.setup.engine(), app.system, [] {});
        click (component, button);
        click (component, "NEXT");
        ASSERT_TRUE (waitForOperation (component));
        EXPECT_EQ (component.currentPage(), Page::done) << button;
        EXPECT_FALSE (control<widgets::Button> (component, "OPEN THE MANUAL").isVisible()) << button;
    }
}

} // namespace
} // namespace ovrix::setup::test
