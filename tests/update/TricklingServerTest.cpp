#include "LoopbackRelease.h"

#include <gtest/gtest.h>

// A server that answers at once but sends its body a byte now and then never trips the
// stall timeout, and without a deadline would hold the update thread for ever. Here the
// trickled requests get a deadline of 3 s in place of the jobs' minute and hour: long enough
// for a loaded machine to connect, far shorter than the bodies take at one byte every 50 ms,
// so the request ends at the deadline and the job fails as it would for a broken body.
//
//   check    -> latest.json, trickling            -> failed, "right now" text
//   download -> files/TessaraSetup.exe, trickling -> failed, incomplete, nothing left

namespace tsr
{
namespace
{
constexpr int deadlineMs = 3000;
constexpr int trickleMs = 50;

using TricklingServer = test::LoopbackRelease;

TEST_F (TricklingServer, ACheckEndsAtItsDeadline)
{
    const test::ScopedEnvironment feed ("TESSARA_UPDATE_URL", server.url ("latest.json"));
    publish ("1.7.0", trickleMs);

    UpdateManager manager (signer.publicKey());
    manager.jobStateForTesting().deadlineMsForTesting = deadlineMs;
    manager.check (true);
    EXPECT_EQ (finish (manager), UpdateStatus::failed);
    EXPECT_EQ (manager.getError(), "Could not check for updates right now. Try again later.");
    EXPECT_EQ (manager.getInfo().version, "");
}

TEST_F (TricklingServer, ADownloadEndsAtItsDeadlineAndLeavesNothing)
{
    if (test::runsUnderWine())
        GTEST_SKIP() << test::wineReadsPastTheDeadline;

    const test::ScopedEnvironment feed ("TESSARA_UPDATE_URL", server.url ("latest.json"));
    publish ("1.7.0");
    server.set ("files/TessaraSetup.exe", { 200, {}, installer, trickleMs });

    // The feed comes at once, under the jobs' own deadline; only the download trickles.
    UpdateManager manager (signer.publicKey());
    manager.check (true);
    ASSERT_EQ (finish (manager), UpdateStatus::available) << manager.getError();

    manager.jobStateForTesting().deadlineMsForTesting = deadlineMs;
    manager.download();
    EXPECT_EQ (finish (manager), UpdateStatus::failed);
    EXPECT_EQ (manager.getError(), "The download was incomplete. Try again.");
    EXPECT_EQ (manager.getProgress(), 0.0);
    EXPECT_EQ (manager.getDownloadedFile(), "");
    EXPECT_EQ (UpdateManager::getDownloadFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

} // namespace
} // namespace tsr
