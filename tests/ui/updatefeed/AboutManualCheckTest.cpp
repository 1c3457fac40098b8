// CHECK FOR UPDATES on the About overlay runs a manual check against the loopback feed and
// reports its three outcomes: nothing newer, a failure with the manager's text beside the key,
// and an update, which the editor takes over by closing the overlay and opening the dialog.
#include "FeedEditorFixture.h"

namespace
{
using tsr::UpdateStatus;
using AboutManualCheck = tsr::test::FeedEditorFixture;

TEST_F (AboutManualCheck, NothingNewerSaysSo)
{
    publish ("1.6.5");
    auto& manager = newSession();
    tsr::ui::AboutOverlay about;
    about.setVisible (true);

    tsr::test::click (about.getCheckKey());
    EXPECT_TRUE (about.isWaiting());
    EXPECT_EQ (about.getStatusText(), "Checking for updates...");
    EXPECT_TRUE (manager.checkStarted);
    EXPECT_TRUE (manager.manual);

    finishJob (manager);
    EXPECT_EQ (manager.getStatus(), UpdateStatus::upToDate);
    EXPECT_FALSE (about.isWaiting());
    EXPECT_EQ (about.getStatusText(), "No updates available.");
}

TEST_F (AboutManualCheck, AFailureShowsTheManagersTextUntilTheOverlayCloses)
{
    publishForged();
    auto& manager = newSession();
    tsr::ui::AboutOverlay about;
    about.setVisible (true);

    tsr::test::click (about.getCheckKey());
    finishJob (manager);
    ASSERT_EQ (manager.getStatus(), UpdateStatus::failed);
    EXPECT_EQ (about.getStatusText(), "Could not check for updates (the update information is not valid).");
    EXPECT_EQ (about.getStatusText(), manager.getError());

    about.close();
    EXPECT_EQ (about.getStatusText(), "");
    EXPECT_FALSE (about.isWaiting());
}

TEST_F (AboutManualCheck, AnUpdateClosesTheAboutOverlayAndOpensTheDialog)
{
    publish ("9.0.0");
    auto& manager = newSession();
    manager.checkStarted = true; // no automatic check: this one is the About overlay's
    auto& editor = open();
    auto& about = editor.getAboutOverlay();
    editor.getLogoHotspot().onClick();
    ASSERT_TRUE (about.isVisible());
    EXPECT_EQ (about.getPage(), 0);

    tsr::test::click (about.getCheckKey());
    finishJob (manager);
    ASSERT_EQ (manager.getStatus(), UpdateStatus::available) << manager.getError();
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (about.getStatusText(), "");
    EXPECT_TRUE (editor.getUpdateOverlay().isVisible());

    // The tick then marks the result as offered.
    machine.tick();
    EXPECT_TRUE (manager.offered);
}

TEST_F (AboutManualCheck, AResultAfterClosingIsNotShown)
{
    publish ("1.6.5");
    auto& manager = newSession();
    tsr::ui::AboutOverlay about;
    about.setVisible (true);
    tsr::test::click (about.getCheckKey());
    about.close();
    finishJob (manager);
    EXPECT_EQ (manager.getStatus(), UpdateStatus::upToDate);
    EXPECT_EQ (about.getStatusText(), "");
}

} // namespace
