// The installer's window on the screen, in test mode, driven through its buttons while the
// message loop runs: a whole install from the welcome page to "done", then a second window,
// opened on the installed product, removes it again and its sidebar falls back to the install
// steps with DONE current.

#include "AppTestSupport.h"
#include "setup/app/SetupApp.h"
#include "setup/app/SetupLook.h"

#include "support/MessagePump.h"
#include "ui/editor/OnScreen.h"

#include <gtest/gtest.h>

namespace ovrix::setup::test
{
namespace
{
// The sidebar's step i has its bar at (26, 146 + 32 i): 14 wide when current, else 6.
juce::Colour stepBar (SetupComponent& pages, int step, int x)
{
    return pages.createComponentSnapshot (pages.getLocalBounds()).getPixelAt (x, 148 + 32 * step);
}

TEST (WindowOperation, InstallThenUninstallFromTheWindow)
{
    TSR_SKIP_WITHOUT_WINDOWS();
    AppRoot app;
    app.start (app.testArguments ({}));
    auto& engine = *app.startup->engine;

    {
        SetupWindow window (engine, app.system);
        auto& pages = window.pages();
        ASSERT_TRUE (window.isOnDesktop());
        EXPECT_EQ (window.getWidth(), 780);
        EXPECT_EQ (window.getHeight(), 500);
        EXPECT_EQ (pages.currentPage(), Page::welcome);
        EXPECT_EQ (stepBar (pages, 0, 38), colours::accent);

        click (pages, "NEXT");
        click (pages, "I accept the licence terms");
        click (pages, "NEXT");
        ASSERT_EQ (pages.currentPage(), Page::options);
        click (pages, "NEXT");
        EXPECT_EQ (pages.currentPage(), Page::progress);
        ASSERT_TRUE (waitForOperation (pages));

        EXPECT_EQ (pages.currentPage(), Page::done);
        EXPECT_TRUE (pages.getResultText().startsWith ("ovrix Tessara 1.6.5 is installed."));
        EXPECT_TRUE (app.setup.app ("EULA.txt").existsAsFile());
        EXPECT_TRUE (app.setup.vst3 ("ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3").existsAsFile());
        EXPECT_TRUE (control<widgets::Button> (pages, "OPEN THE MANUAL").isVisible());
    }

    {
        SetupWindow window (engine, app.system);
        auto& pages = window.pages();
        ASSERT_EQ (pages.currentPage(), Page::maintenance);
        click (pages, "UNINSTALL");
        ASSERT_EQ (pages.currentPage(), Page::uninstall);
        click (pages, "NEXT");
        ASSERT_TRUE (waitForOperation (pages));

        EXPECT_EQ (pages.currentPage(), Page::done);
        EXPECT_FALSE (app.setup.app ("EULA.txt").exists());
        EXPECT_FALSE (pages.getInstallation().installed);
        // Five install steps, the fifth (DONE) current with its long bar; no fourth-step bar
        // is lit as the maintenance list's DONE would be.
        EXPECT_EQ (stepBar (pages, 4, 38), colours::accent);
        EXPECT_EQ (stepBar (pages, 3, 26), colours::muted);
        EXPECT_EQ (stepBar (pages, 3, 38), colours::ink);
    }

    EXPECT_EQ (app.setup.filesOutsideRoot(), juce::StringArray ("outside.txt"));
}

} // namespace
} // namespace ovrix::setup::test
