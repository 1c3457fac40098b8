// Before INSTALL starts the downloaded installer, the manager hashes it again, since it may
// have lain in its folder for days: only from downloaded and one check at a time, on the
// pool thread and never on the message thread, with the answer back on the message thread
// and none once the manager is gone.
//
//   checkInstaller -> pool thread: size, SHA-256 (progress 0..0.99) -> message thread: answer
#include "UpdateServerSupport.h"
#include "support/MessagePump.h"
#include "update/UpdateManager.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace tsr
{
namespace installer_check
{
class InstallerCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        release.version = "99.0.0";
        installer = test::placeDownloadedInstaller (2 * 1048576 + 524288, 11, release); // two and a half blocks
        ASSERT_NE (installer, juce::File());
    }

    /** A manager holding the release, and the installer when downloaded. */
    std::unique_ptr<UpdateManager> managerAt (UpdateStatus status)
    {
        auto manager = std::make_unique<UpdateManager> (Ed25519PublicKey {});
        manager->setInfoForTesting (release, status == UpdateStatus::downloaded ? installer.getFullPathName() : "");
        manager->setStatus (status);
        return manager;
    }

    /** Waits for the answer (a generous bound, only a deadline). */
    static void finish (UpdateManager& manager)
    {
        ASSERT_TRUE (test::pumpMessagesUntil ([&manager] { return ! manager.isCheckingInstaller(); }, 60000));
        test::runPostedMessages();
    }

    test::ScopedUserFolders folders;
    UpdateInfo release;
    juce::File installer;
};

TEST_F (InstallerCheck, AnswersWhetherTheFileStillMatchesTheRelease)
{
    struct Case
    {
        const char* what;
        void (*change) (const juce::File&);
        bool matches;
    };
    const std::array<Case, 4> cases { {
        { "unchanged", [] (const juce::File&) {}, true },
        { "one byte flipped in its last block",
          [] (const juce::File& f)
          {
              juce::MemoryBlock bytes;
              f.loadFileAsData (bytes);
              static_cast<char*> (bytes.getData())[bytes.getSize() - 2] ^= 0x10;
              f.replaceWithData (bytes.getData(), bytes.getSize());
          },
          false },
        { "a byte appended", [] (const juce::File& f) { f.appendData ("x", 1); }, false },
        { "gone", [] (const juce::File& f) { f.deleteFile(); }, false },
    } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        const auto manager = managerAt (UpdateStatus::downloaded);
        c.change (installer);

        std::optional<bool> answer;
        ASSERT_TRUE (manager->checkInstaller ([&answer] (bool matches) { answer = matches; }));
        finish (*manager);

        EXPECT_EQ (answer, std::optional<bool> (c.matches));
        EXPECT_EQ (manager->getStatus(), UpdateStatus::downloaded);
        EXPECT_EQ (manager->getProgress(), 1.0);
    }
}

TEST_F (InstallerCheck, HashesOnThePoolThreadWithProgressAndOneCheckAtATime)
{
    const auto manager = managerAt (UpdateStatus::downloaded);
    std::atomic<int> blocks { 0 }, onMessageThread { 0 };
    std::array<double, 3> progress {};
    manager->jobStateForTesting().afterHashBlock = [&]
    {
        onMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 1 : 0;
        progress[(size_t) juce::jmin (2, blocks.load())] = manager->getProgress();
        ++blocks;
    };

    int answers = 0;
    ASSERT_TRUE (manager->checkInstaller ([&answers] (bool) { ++answers; }));
    EXPECT_TRUE (manager->isCheckingInstaller());
    EXPECT_FALSE (manager->checkInstaller ([&answers] (bool) { ++answers; }));
    finish (*manager);

    EXPECT_EQ (answers, 1);
    EXPECT_EQ (blocks.load(), 3);
    EXPECT_EQ (onMessageThread.load(), 0);
    // Two whole blocks of two and a half, then the last one: at most 0.99 until the answer.
    EXPECT_DOUBLE_EQ (progress[0], 0.4);
    EXPECT_DOUBLE_EQ (progress[1], 0.8);
    EXPECT_EQ (progress[2], 0.99);
    EXPECT_FALSE (manager->isCheckingInstaller());
}

TEST_F (InstallerCheck, NothingOutsideTheDownloadedStateAndNoAnswerOnceTheManagerIsGone)
{
    for (const auto status : { UpdateStatus::idle, UpdateStatus::available, UpdateStatus::downloading,
                               UpdateStatus::failed })
    {
        const auto manager = managerAt (status);
        manager->setInfoForTesting (release, installer.getFullPathName());
        int answers = 0;
        EXPECT_FALSE (manager->checkInstaller ([&answers] (bool) { ++answers; })) << (int) status;
        EXPECT_FALSE (manager->isCheckingInstaller());
        test::runPostedMessages();
        EXPECT_EQ (answers, 0);
    }

    auto manager = managerAt (UpdateStatus::downloaded);
    juce::WaitableEvent hashing, released { true };
    manager->jobStateForTesting().afterHashBlock = [&]
    {
        hashing.signal();
        released.wait();
    };
    int answers = 0;
    ASSERT_TRUE (manager->checkInstaller ([&answers] (bool) { ++answers; }));
    const auto reached = hashing.wait (60000); // only a deadline
    released.signal();
    manager.reset();
    test::runPostedMessages();

    EXPECT_TRUE (reached);
    EXPECT_EQ (answers, 0);
}

} // namespace installer_check
} // namespace tsr
