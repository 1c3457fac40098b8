#include "UpdateServerSupport.h"
#include "support/MessagePump.h"
#include "update/InstallerDownload.h"
#include "update/UpdateCheck.h"
#include "update/UpdateManager.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr
{
namespace
{
// Nothing listens on port 1 of the loopback: every request there gets no answer at all.
constexpr const char* deadFeed = "http://127.0.0.1:1/latest.json";
constexpr const char* unreachable =
    "Could not check for updates: updates.ovrix.example cannot be reached. Check the internet connection.";

class UpdateManagerState : public ::testing::Test
{
protected:
    test::ScopedUserFolders folders;
    test::ScopedEnvironment feed { "TESSARA_UPDATE_URL", deadFeed };
    ManifestSigner signer = test::freshSigner();

    UpdateStatus finish (UpdateManager& manager)
    {
        test::pumpMessagesUntil ([&] {
            const auto s = manager.getStatus();
            return s != UpdateStatus::checking && s != UpdateStatus::downloading;
        }, 20000);
        test::pumpMessages (50);
        return manager.getStatus();
    }
};

TEST_F (UpdateManagerState, StartsIdleAndEmpty)
{
    UpdateManager manager (signer.publicKey());
    EXPECT_EQ (manager.getStatus(), UpdateStatus::idle);
    EXPECT_EQ (manager.getProgress(), 0.0);
    EXPECT_EQ (manager.getError(), "");
    EXPECT_EQ (manager.getDownloadedFile(), "");
    EXPECT_EQ (manager.getInfo().size, 0);
    EXPECT_FALSE (manager.checkStarted || manager.offered || manager.manual);
}

TEST_F (UpdateManagerState, ANoAnswerFailsAManualCheckAndQuietensAnAutomaticOne)
{
    UpdateManager manager (signer.publicKey());
    manager.check (true);
    EXPECT_EQ (manager.getStatus(), UpdateStatus::checking);
    EXPECT_TRUE (manager.manual);
    EXPECT_EQ (finish (manager), UpdateStatus::failed);
    EXPECT_EQ (manager.getError(), unreachable);

    manager.offered = true;
    manager.check (false);
    EXPECT_FALSE (manager.offered);
    EXPECT_EQ (finish (manager), UpdateStatus::idle);
    EXPECT_EQ (manager.getError(), unreachable); // kept, though nothing is shown
}

TEST_F (UpdateManagerState, DownloadWithoutAReleaseDoesNothing)
{
    UpdateManager manager (signer.publicKey());
    manager.check (true);
    ASSERT_EQ (finish (manager), UpdateStatus::failed);

    test::ChangeCounter changes;
    manager.addChangeListener (&changes);
    manager.download();
    test::pumpMessages (50);
    EXPECT_EQ (manager.getStatus(), UpdateStatus::failed);
    EXPECT_EQ (changes.count, 0);
    manager.removeChangeListener (&changes);
}

TEST_F (UpdateManagerState, OneInstancePerProcessWhileSomeoneHoldsIt)
{
    std::weak_ptr<UpdateManager> first;
    {
        const auto a = UpdateManager::getInstance();
        const auto b = UpdateManager::getInstance();
        EXPECT_EQ (a, b);
        first = a;
    }
    EXPECT_TRUE (first.expired());
    EXPECT_NE (UpdateManager::getInstance(), nullptr);
}

// The download job on its own: whatever was in the folder goes first, the folder is the
// user's alone, and a server that never answers ends it with the text for that.
TEST_F (UpdateManagerState, EveryDownloadStartsWithAnEmptyPrivateFolder)
{
    const auto folder = UpdateManager::getDownloadFolder();
    ASSERT_TRUE (folder.getChildFile ("old/left-over.exe").create());

    UpdateInfo release;
    release.file = "setup.exe";
    release.url = "http://127.0.0.1:1/setup.exe";
    release.size = 10;
    release.sha256 = juce::String::repeatedString ("0", 64);

    UpdateJobState state;
    const auto outcome = downloadInstaller (release, folder, state);
    EXPECT_EQ (outcome.error, "The download could not start. Check the internet connection and try again.");
    EXPECT_EQ (outcome.resultPath, "");
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (state.progress.load(), 0.0);
#if ! JUCE_WINDOWS
    const auto listing = test::runProgram ({ "/usr/bin/stat", "-c", "%a", folder.getFullPathName() });
    EXPECT_EQ (listing.output.trim(), "700");
#endif
}

} // namespace
} // namespace tsr
