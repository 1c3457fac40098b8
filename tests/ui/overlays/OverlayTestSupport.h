#pragma once

#include "platform/DesktopShell.h"
#include "platform/PlatformPaths.h"
#include "support/FakeEnvironment.h"
#include "support/MessagePump.h"
#include "update/UpdateServerSupport.h"
#include "update/UpdateManager.h"
#include "update/overlays/UpdateOverlay.h"

#include <gtest/gtest.h>

#include <memory>

namespace tsr::test
{

/** Clicks a key as a person would and delivers what the click posted (a framework click
    arrives as a posted message). */
inline void click (juce::Button& key)
{
    key.triggerClick();
    runPostedMessages();
}

/** A press of the left button at a point of the component, as its mouseDown receives it. */
inline juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> at)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return {source, at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), at,
            juce::Time::getCurrentTime(), 1, false};
}

/** A desktop shell that starts nothing and writes down what it was asked, in order. */
struct RecordingShell : platform::DesktopShell
{
    bool startProgram (const juce::File& program) const override
    {
        started.add (program.getFullPathName());
        return starts;
    }
    void showInFolder (const juce::File& file) const override { shown.add (file.getFullPathName()); }

    bool starts = true; // what the shell answers
    mutable juce::StringArray started, shown;
};

/** An update dialog 1400 by 900 on a manager of its own (whose key verifies nothing, so no
    check could ever succeed) with a recording shell, the user folders in a fresh folder and a
    hand-driven machine. The release is 1.7.0 with notes; its installer lies in the download
    folder as 4000 known bytes whose size and SHA-256 the release states.

        manager (status set by the test) --change--> overlay --INSTALL--> shell (records) */
class OverlayFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        release.version = "1.7.0";
        release.released = "2026-11-02";
        release.notes = "Faster loading.\nA new filter.";
        release.url = "https://updates.ovrix.example/TessaraSetup.exe";
        installer = placeDownloadedInstaller (4000, 53, release);
        ASSERT_NE (installer, juce::File());

        overlay.setBounds (0, 0, 1400, 900);
    }

    /** Puts the manager in a status with the release (and its file once downloaded) and opens
        the dialog. */
    void showStatus (UpdateStatus status)
    {
        manager.setInfoForTesting (release, status == UpdateStatus::downloaded ? installer.getFullPathName()
                                                                               : juce::String());
        manager.setStatus (status);
        overlay.open();
    }

    /** Lets the check of the installer that INSTALL asked the manager for come to its answer
        (a generous bound, only a deadline), and delivers what the answer posted. */
    void finishInstallerCheck()
    {
        ASSERT_TRUE (pumpMessagesUntil ([this] { return !manager.isCheckingInstaller(); }, 60000));
        runPostedMessages();
    }

    FakeEnvironment machine;
    ui::EditorEnvironment::ScopedEnvironment installed{machine};
    ScopedUserFolders folders;
    UpdateManager manager{Ed25519PublicKey{}};
    RecordingShell shell;
    ui::UpdateOverlay overlay{manager, shell};
    UpdateInfo release;
    juce::File installer;
};

} // namespace tsr::test
