// INSTALL starts the downloaded installer through the desktop shell, and only the installer
// the signed release describes: the file is hashed again right before it is started, since it
// may have lain in its folder for days. The hash runs on the manager's worker, never on the
// message thread, with the dialog showing its progress. Every outcome is shown in the dialog.
#include "OverlayTestSupport.h"

namespace
{
using tsr::UpdateStatus;
using tsr::test::OverlayFixture;
using Key = tsr::ui::UpdateOverlay;
using InstallTest = OverlayFixture;

TEST_F (InstallTest, AStartedSetupHidesInstallAndSaysSo)
{
    showStatus (UpdateStatus::downloaded);
    tsr::test::click (overlay.getKey (Key::installKey));
    finishInstallerCheck();

    ASSERT_EQ (shell.started, juce::StringArray (installer.getFullPathName()));
    EXPECT_TRUE (overlay.setupOpen);
    EXPECT_FALSE (overlay.getKey (Key::installKey).isVisible());
    EXPECT_TRUE (overlay.getKey (Key::showFileKey).isVisible());
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (manager.getError(), "");
    const auto message = Key::describeStatus (manager.getStatus(), overlay.setupOpen, manager.getError(), release.size);
    EXPECT_TRUE (message.text.startsWith ("The setup is open."));

    // Opening the dialog again offers INSTALL again.
    overlay.setVisible (false);
    overlay.open();
    EXPECT_FALSE (overlay.setupOpen);
    EXPECT_TRUE (overlay.getKey (Key::installKey).isVisible());
}

TEST_F (InstallTest, ASetupThatDoesNotStartLeavesItsErrorOnShowAndTheKeysForAnotherTry)
{
    shell.starts = false;
    showStatus (UpdateStatus::downloaded);
    tsr::test::click (overlay.getKey (Key::installKey));
    finishInstallerCheck();

    ASSERT_EQ (shell.started.size(), 1);
    EXPECT_EQ (manager.getError(),
               "The installer could not be started. Open it yourself: " + installer.getFullPathName());
    EXPECT_EQ (manager.getStatus(), UpdateStatus::downloaded);
    EXPECT_FALSE (overlay.setupOpen);
    EXPECT_TRUE (overlay.getKey (Key::installKey).isVisible());
    EXPECT_TRUE (overlay.getKey (Key::showFileKey).isVisible());

    // The downloaded state shows the stored error in the ruled note, not its instructions.
    const auto message = Key::describeStatus (manager.getStatus(), overlay.setupOpen, manager.getError(), release.size);
    EXPECT_EQ (message.style, Key::StatusMessage::note);
    EXPECT_EQ (message.text, manager.getError());

    // A later start that succeeds clears it.
    shell.starts = true;
    tsr::test::click (overlay.getKey (Key::installKey));
    finishInstallerCheck();
    EXPECT_EQ (manager.getError(), "");
    EXPECT_TRUE (overlay.setupOpen);
}

TEST_F (InstallTest, AnInstallerChangedAfterItsDownloadIsRefusedAndNothingStarts)
{
    struct Change
    {
        const char* what;
        std::function<void (juce::File&)> apply;
    };
    const std::array<Change, 3> changes{{
        {"one byte flipped", [] (juce::File& f)
         {
             juce::MemoryBlock bytes;
             f.loadFileAsData (bytes);
             static_cast<char*> (bytes.getData())[1234] ^= 0x01;
             f.replaceWithData (bytes.getData(), bytes.getSize());
         }},
        {"a byte appended", [] (juce::File& f) { f.appendData ("x", 1); }},
        {"replaced by another program", [] (juce::File& f) { f.replaceWithText ("MZ another program"); }},
    }};

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        SetUp();
        shell.started.clear();
        manager.setError ({});
        showStatus (UpdateStatus::downloaded);
        change.apply (installer);

        tsr::test::click (overlay.getKey (Key::installKey));
        finishInstallerCheck();

        EXPECT_TRUE (shell.started.isEmpty());
        EXPECT_FALSE (overlay.setupOpen);
        EXPECT_EQ (manager.getError(), "The installer has changed since it was downloaded and checked, so it was "
                                       "not started. Press TRY AGAIN to download it again.");
        EXPECT_EQ (manager.getStatus(), UpdateStatus::failed);
        EXPECT_TRUE (overlay.getKey (Key::tryAgainKey).isVisible());
        EXPECT_FALSE (overlay.getKey (Key::installKey).isVisible());
    }
}

// The installer's check is held after its one block, on the thread that hashes it:
//
//   INSTALL -> manager's worker hashes (held here) -> the dialog shows the check's progress
//           -> released -> the answer on the message thread -> the installer starts
TEST_F (InstallTest, TheInstallerIsHashedOnTheWorkerWhileTheDialogShowsProgress)
{
    juce::WaitableEvent hashed, released{true};
    std::atomic<bool> onMessageThread{true};
    manager.jobStateForTesting().afterHashBlock = [&]
    {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        hashed.signal();
        released.wait();
    };

    showStatus (UpdateStatus::downloaded);
    tsr::test::click (overlay.getKey (Key::installKey));
    const auto reached = hashed.wait (60000); // only a deadline: a hash on this thread never gets here
    tsr::test::runPostedMessages();

    const auto checking = manager.isCheckingInstaller();
    const auto installShown = overlay.getKey (Key::installKey).isVisible();
    const auto progress = manager.getProgress();
    const auto tickers = machine.runningTickers();
    const auto message = Key::describeStatus (manager.getStatus(), overlay.setupOpen, manager.getError(), release.size,
                                              checking);
    released.signal();

    ASSERT_TRUE (reached);
    EXPECT_FALSE (onMessageThread);
    EXPECT_TRUE (checking);
    EXPECT_TRUE (shell.started.isEmpty());
    EXPECT_FALSE (installShown);
    EXPECT_EQ (tickers, 1);
    EXPECT_GT (progress, 0.0);
    EXPECT_LE (progress, 0.99);
    EXPECT_EQ (message.style, Key::StatusMessage::progress);
    EXPECT_EQ (message.text, "Checking the installer (0.0 MB)...");

    finishInstallerCheck();
    EXPECT_EQ (shell.started, juce::StringArray (installer.getFullPathName()));
    EXPECT_TRUE (overlay.setupOpen);
    EXPECT_EQ (manager.getProgress(), 1.0);
    EXPECT_EQ (machine.runningTickers(), 0);
    EXPECT_FALSE (overlay.getKey (Key::installKey).isVisible());
}

// A user who closes the dialog while the installer is being checked has said no, however the
// dialog closes: the answer that arrives afterwards, a match, starts nothing and leaves the
// dialog as any close does, so the next open offers INSTALL again.
TEST_F (InstallTest, ClosingTheDialogDuringTheCheckStartsNothing)
{
    struct Close
    {
        const char* how;
        std::function<void()> close;
    };
    const std::array<Close, 4> closes{{
        {"CLOSE", [this] { tsr::test::click (overlay.getKey (Key::closeKey)); }},
        {"Esc", [this] { overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }},
        {"a press beside the sheet",
         [this] {
             overlay.mouseDown (tsr::test::pressAt (overlay, {3.0f, 3.0f}));
         }},
        {"hidden by the editor", [this] { overlay.setVisible (false); }},
    }};
    for (const auto& c : closes)
    {
        SCOPED_TRACE (c.how);
        SetUp();
        shell.started.clear();
        juce::WaitableEvent hashed, released{true};
        manager.jobStateForTesting().afterHashBlock = [&]
        {
            hashed.signal();
            released.wait();
        };
        showStatus (UpdateStatus::downloaded);
        tsr::test::click (overlay.getKey (Key::installKey));
        const auto reached = hashed.wait (60000); // only a deadline
        tsr::test::runPostedMessages();
        c.close();
        const auto closed = !overlay.isVisible();
        released.signal();
        ASSERT_TRUE (reached);
        finishInstallerCheck();
        manager.jobStateForTesting().afterHashBlock = nullptr;

        EXPECT_TRUE (closed);
        EXPECT_TRUE (shell.started.isEmpty());
        EXPECT_FALSE (overlay.setupOpen);
        EXPECT_EQ (manager.getStatus(), UpdateStatus::downloaded);
        EXPECT_EQ (manager.getError(), "");

        overlay.open();
        EXPECT_TRUE (overlay.getKey (Key::installKey).isVisible());
        tsr::test::click (overlay.getKey (Key::installKey));
        finishInstallerCheck();
        EXPECT_EQ (shell.started, juce::StringArray (installer.getFullPathName()))
            << "a new INSTALL still starts it";
    }
}

TEST_F (InstallTest, AVanishedInstallerOrAnotherStatusStartsNothing)
{
    showStatus (UpdateStatus::downloaded);
    ASSERT_TRUE (installer.deleteFile());
    tsr::test::click (overlay.getKey (Key::installKey));
    tsr::test::click (overlay.getKey (Key::showFileKey));
    EXPECT_TRUE (shell.started.isEmpty());
    EXPECT_TRUE (shell.shown.isEmpty());
    EXPECT_EQ (manager.getError(), "");
    EXPECT_FALSE (overlay.setupOpen);

    // A checked installer in place, but the manager no longer in the downloaded state.
    SetUp();
    showStatus (UpdateStatus::downloaded);
    manager.setStatus (UpdateStatus::failed);
    tsr::test::click (overlay.getKey (Key::installKey));
    EXPECT_TRUE (shell.started.isEmpty());
    EXPECT_FALSE (overlay.setupOpen);
    EXPECT_EQ (manager.getStatus(), UpdateStatus::failed);
}

TEST_F (InstallTest, ShowFileShowsTheInstallerInItsFolder)
{
    showStatus (UpdateStatus::downloaded);
    tsr::test::click (overlay.getKey (Key::showFileKey));
    EXPECT_EQ (shell.shown, juce::StringArray (installer.getFullPathName()));
    EXPECT_TRUE (shell.started.isEmpty());
}

} // namespace
