// The editor's tick starts one automatic check per update manager and offers an available
// release once; a skipped release is not offered again, by a new editor in a new session
// either, and a newer one is.
#include "FeedEditorFixture.h"

namespace
{
using tsr::UpdateManager;
using tsr::UpdateStatus;
using Overlay = tsr::ui::UpdateOverlay;
using UpdateOfferEndToEnd = tsr::test::FeedEditorFixture;

TEST_F (UpdateOfferEndToEnd, OfferedOnceSkippedForGoodAndANewerOneOfferedAgain)
{
    publish ("9.0.0");

    // Session one: the first tick checks, and the tick after the answer offers the release.
    auto& first = newSession();
    auto& editor = open();
    ASSERT_FALSE (first.checkStarted);
    machine.tick();
    EXPECT_TRUE (first.checkStarted);
    EXPECT_FALSE (first.manual);
    finishJob (first);
    ASSERT_EQ (first.getStatus(), UpdateStatus::available) << first.getError();
    EXPECT_FALSE (editor.getUpdateOverlay().isVisible());

    machine.tick();
    auto& dialog = editor.getUpdateOverlay();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (first.offered);
    EXPECT_TRUE (dialog.getKey (Overlay::downloadKey).isVisible());
    EXPECT_EQ (dialog.getNotesBox().getText(), "Better.");

    // Closed, it is not offered again by this session, however long the editor runs.
    tsr::test::click (dialog.getKey (Overlay::closeKey));
    machine.tick (30);
    EXPECT_FALSE (dialog.isVisible());

    // SKIP THIS VERSION from the dialog.
    dialog.open();
    tsr::test::click (dialog.getKey (Overlay::skipKey));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (UpdateManager::getSkippedVersion(), "9.0.0");
    EXPECT_EQ (first.getStatus(), UpdateStatus::idle);
    this->editor.reset();
    session.reset();

    // Session two: a new manager finds 9.0.0 again, but a new editor does not offer it.
    auto& second = newSession();
    auto& again = open();
    machine.tick();
    EXPECT_TRUE (second.checkStarted);
    finishJob (second);
    ASSERT_EQ (second.getStatus(), UpdateStatus::available) << second.getError();
    machine.tick (30);
    EXPECT_FALSE (again.getUpdateOverlay().isVisible());
    EXPECT_FALSE (second.offered);
    this->editor.reset();
    session.reset();

    // Session three: 9.1.0 is published, and it is offered.
    publish ("9.1.0");
    auto& third = newSession();
    auto& last = open();
    machine.tick();
    finishJob (third);
    ASSERT_EQ (third.getStatus(), UpdateStatus::available) << third.getError();
    machine.tick();
    EXPECT_TRUE (last.getUpdateOverlay().isVisible());
    EXPECT_TRUE (third.offered);
    EXPECT_EQ (third.getInfo().version, "9.1.0");
}

TEST_F (UpdateOfferEndToEnd, ASecondEditorOnTheSameManagerNeitherChecksNorOffersAgain)
{
    publish ("9.0.0");
    auto& manager = newSession();
    open();
    machine.tick();
    finishJob (manager);
    machine.tick();
    ASSERT_TRUE (editor->getUpdateOverlay().isVisible());
    editor.reset();

    auto& second = open();
    machine.tick (5);
    EXPECT_FALSE (second.getUpdateOverlay().isVisible());
    EXPECT_EQ (manager.getStatus(), UpdateStatus::available);
}

TEST_F (UpdateOfferEndToEnd, AnEditorOpenedDuringADownloadShowsTheDialogAtOnce)
{
    auto& manager = newSession();
    manager.checkStarted = true;
    manager.setStatus (UpdateStatus::downloading);
    auto& editor = open();
    EXPECT_TRUE (editor.getUpdateOverlay().isVisible());
    EXPECT_TRUE (editor.getUpdateOverlay().getKey (Overlay::cancelKey).isVisible());
    manager.setStatus (UpdateStatus::available);
}

} // namespace
