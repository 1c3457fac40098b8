#include "UpdateServerSupport.h"
#include "support/MessagePump.h"
#include "update/InstallerDownload.h"
#include "update/Sha256File.h"
#include "update/UpdateManager.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>

namespace tsr
{
namespace update_end_to_end_test
{
constexpr const char* notValid = "Could not check for updates (the update information is not valid).";
constexpr const char* rightNow = "Could not check for updates right now. Try again later.";
constexpr const char* mismatch = "The downloaded installer does not match the published one. Try again.";
constexpr const char* incomplete = "The download was incomplete. Try again.";

/** A manager against a loopback HTTPS server with its own certificate and a feed signed by a
    key pair made for the test. The installer is 300000 random bytes; its SHA-256 comes from
    sha256sum.

        test --check--> https://127.0.0.1:PORT/<feed>   (TESSARA_UPDATE_URL)
             --download--> https://127.0.0.1:PORT/<installer path>  -> Temp/ovrix Tessara update */
class UpdateEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if JUCE_WINDOWS
        if (! test::runsUnderWine())
            GTEST_SKIP() << "trusts a certificate of its own, which it does only in a wine prefix";
#endif
        ASSERT_TRUE (test::HttpsTestServer::canRun()) << "install python3 and openssl";

        server = std::make_unique<test::HttpsTestServer>();
        ASSERT_TRUE (server->isRunning());
        platform::setHttpTrustForTesting (server->certificate());

        installer.setSize (300000);
        juce::Random (26).fillBitsRandomly (installer.getData(), installer.getSize());
        installerSha = sha256sum (installer);
        ASSERT_EQ (installerSha.length(), 64);
    }

    void TearDown() override { platform::setHttpTrustForTesting ({}); }

    juce::String sha256sum (const juce::MemoryBlock& data)
    {
        const auto file = folders.file ("hash-me.bin");
        file.replaceWithData (data.getData(), data.getSize());
#if JUCE_WINDOWS
        // A Linux program's output does not reach a Windows one under wine; the program's own
        // hash is checked against the standard vectors in Sha256FileTest.
        const std::atomic<bool> never { false };
        return sha256OfFile (file, never).value_or ("");
#else
        return test::runProgram ({ "/usr/bin/sha256sum", file.getFullPathName() }).output.substring (0, 64);
#endif
    }

    void serve (const juce::String& name, const juce::MemoryBlock& data)
    {
        ASSERT_TRUE (server->root().getChildFile (name).replaceWithData (data.getData(), data.getSize()));
    }

    /** Publishes a feed "latest.json" whose release points at installerPath on the server. */
    void publish (const juce::String& version, const juce::String& installerPath, const ManifestSigner& by,
                  const juce::String& notes = "Better.")
    {
        const auto inner = "{\"app\": \"tessara\", \"releases\": {\"win-x64\": {\"version\": \"" + version
                           + "\", \"released\": \"2026-11-02\", \"notes\": " + quoteJsonRaw (notes)
                           + ", \"file\": \"TessaraSetup.exe\", \"url\": \"" + server->url (installerPath)
                           + "\", \"size\": " + juce::String ((juce::int64) installer.getSize()) + ", \"sha256\": \""
                           + installerSha + "\"}}}";
        const auto manifest = by.signManifest (inner);
        serve ("latest.json", juce::MemoryBlock (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8()));
    }

    std::unique_ptr<UpdateManager> makeManager (const juce::String& feedPath)
    {
        feed.reset(); // the old value goes back first, then the new one is set
        feed = std::make_unique<test::ScopedEnvironment> ("TESSARA_UPDATE_URL", server->url (feedPath));
        return std::make_unique<UpdateManager> (signer.publicKey());
    }

    /** Runs the message loop until the job is done; the highest progress seen on the way. */
    double finish (UpdateManager& manager)
    {
        double highest = 0.0;
        test::pumpMessagesUntil ([&] {
            // Status and the final progress change together on this (the message) thread.
            const auto s = manager.getStatus();

            if (s == UpdateStatus::downloading)
                highest = juce::jmax (highest, manager.getProgress());

            return s != UpdateStatus::checking && s != UpdateStatus::downloading;
        }, 30000);
        return highest;
    }

    juce::File downloadFolder() const { return UpdateManager::getDownloadFolder(); }

    /** A manager whose manual check found release 1.7.0 with its installer at installerPath. */
    std::unique_ptr<UpdateManager> managerWithRelease (const juce::String& installerPath)
    {
        serve ("TessaraSetup.exe", installer);
        publish ("1.7.0", installerPath, signer);
        auto manager = makeManager ("latest.json");
        manager->check (true);
        finish (*manager);
        EXPECT_EQ (manager->getStatus(), UpdateStatus::available) << manager->getError();
        return manager;
    }

    test::ScopedUserFolders folders;
    std::unique_ptr<test::HttpsTestServer> server;
    std::unique_ptr<test::ScopedEnvironment> feed;
    ManifestSigner signer = test::freshSigner();
    juce::MemoryBlock installer;
    juce::String installerSha;
};

TEST_F (UpdateEndToEnd, AGoodReleaseIsFoundDownloadedAndVerified)
{
    serve ("TessaraSetup.exe", installer);
    publish ("1.10.0", "TessaraSetup.exe", signer, juce::String::fromUTF8 ("Schneller \xf0\x9f\x8e\xb9"));
    auto manager = makeManager ("latest.json");

    manager->check (true);
    finish (*manager);
    ASSERT_EQ (manager->getStatus(), UpdateStatus::available) << manager->getError();
    EXPECT_EQ (manager->getError(), "");
    const auto info = manager->getInfo();
    EXPECT_EQ (info.version, "1.10.0");
    EXPECT_EQ (info.notes, juce::String::fromUTF8 ("Schneller \xf0\x9f\x8e\xb9"));
    EXPECT_EQ (info.sha256, installerSha);

    ASSERT_TRUE (downloadFolder().getChildFile ("from an earlier run.exe").create());
    manager->download();
    EXPECT_EQ (manager->getStatus(), UpdateStatus::downloading);
    const auto highest = finish (*manager);

    ASSERT_EQ (manager->getStatus(), UpdateStatus::downloaded) << manager->getError();
    EXPECT_LE (highest, 0.99);
    EXPECT_EQ (manager->getProgress(), 1.0);
    const juce::File file (manager->getDownloadedFile());
    EXPECT_EQ (file, downloadFolder().getChildFile ("TessaraSetup.exe"));
    juce::MemoryBlock got;
    ASSERT_TRUE (file.loadFileAsData (got));
    EXPECT_EQ (got, installer);
    EXPECT_EQ (downloadFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // Hashed again before it is started: a changed file is caught.
    UpdateJobState again;
    EXPECT_TRUE (isVerifiedInstaller (file, info, again));
    static_cast<char*> (got.getData())[1000] ^= 1;
    ASSERT_TRUE (file.replaceWithData (got.getData(), got.getSize()));
    EXPECT_FALSE (isVerifiedInstaller (file, info, again));

    // Downloaded is final: neither a check nor a download changes anything or says so.
    test::pumpMessages (50);
    test::ChangeCounter changes;
    manager->addChangeListener (&changes);
    manager->check (true);
    manager->download();
    test::pumpMessages (50);
    EXPECT_EQ (manager->getStatus(), UpdateStatus::downloaded);
    EXPECT_EQ (changes.count, 0);
    manager->removeChangeListener (&changes);
}

struct FeedCase
{
    const char* feedPath;
    const char* version;   // published in latest.json, signed by the test's key
    bool strangerSigns;    // signed by another key instead
    bool manual;
    UpdateStatus status;
    const char* error;
};

constexpr std::array<FeedCase, 10> feedCases {{
    { "latest.json", "1.7.0", false, false, UpdateStatus::available, "" },
    { "missing.json", "1.7.0", false, true, UpdateStatus::upToDate, "" },
    { "missing.json", "1.7.0", false, false, UpdateStatus::idle, "" },
    { "latest.json", "1.7.0", true, true, UpdateStatus::failed, notValid },
    { "latest.json", "1.7.0", true, false, UpdateStatus::idle, notValid },
    { "latest.json", "1.6.5", false, true, UpdateStatus::upToDate, "" },
    { "latest.json", "1.6.5", false, false, UpdateStatus::idle, "" },
    { "redirect/latest.json", "1.7.0", false, true, UpdateStatus::available, "" },
    { "to-http/latest.json", "1.7.0", false, true, UpdateStatus::failed, rightNow },
    { "empty.json", "1.7.0", false, true, UpdateStatus::failed, rightNow },
}};

TEST_F (UpdateEndToEnd, FeedAnswersEndInTheirStatus)
{
    ASSERT_TRUE (server->root().getChildFile ("empty.json").create()); // 200 with no body
    const auto stranger = test::freshSigner();

    for (const auto& c : feedCases)
    {
        publish (c.version, "TessaraSetup.exe", c.strangerSigns ? stranger : signer);
        auto manager = makeManager (c.feedPath);
        manager->check (c.manual);
        finish (*manager);
        EXPECT_EQ (manager->getStatus(), c.status) << c.feedPath << " " << c.version;
        EXPECT_EQ (manager->getError(), juce::String (c.error)) << c.feedPath << " " << c.version;
    }
}

TEST_F (UpdateEndToEnd, AFeedPastOneMebibyteIsNotValid)
{
    publish ("1.7.0", "TessaraSetup.exe", signer, juce::String::repeatedString ("x", 1100000));
    auto manager = makeManager ("latest.json");
    manager->check (true);
    finish (*manager);
    EXPECT_EQ (manager->getStatus(), UpdateStatus::failed);
    EXPECT_EQ (manager->getError(), notValid);
}

TEST_F (UpdateEndToEnd, AnUntrustedCertificateIsNoAnswer)
{
    // The same feed from a server whose certificate nobody trusts.
    publish ("1.7.0", "TessaraSetup.exe", signer);
    test::HttpsTestServer stranger (true);
    ASSERT_TRUE (stranger.isRunning());
    ASSERT_TRUE (server->root().getChildFile ("latest.json").copyFileTo (stranger.root().getChildFile ("latest.json")));
    const test::ScopedEnvironment strangerFeed ("TESSARA_UPDATE_URL", stranger.url ("latest.json"));

    UpdateManager manager (signer.publicKey());
    manager.check (true);
    finish (manager);
    EXPECT_EQ (manager.getStatus(), UpdateStatus::failed);
    EXPECT_EQ (manager.getError(),
               "Could not check for updates: updates.ovrix.example cannot be reached. Check the internet connection.");
}

// A feed and an installer sent a byte every 50 ms: each request ends at its deadline (3 s here
// in place of the jobs' minute and hour, long enough for a loaded machine to connect), long
// before either body could be whole.
TEST_F (UpdateEndToEnd, ATricklingServerEndsAtTheDeadline)
{
    publish ("1.7.0", "trickle/TessaraSetup.exe", signer);
    serve ("TessaraSetup.exe", installer);
    auto manager = makeManager ("trickle/latest.json");
    manager->jobStateForTesting().deadlineMsForTesting = 3000;
    manager->check (true);
    finish (*manager);
    EXPECT_EQ (manager->getStatus(), UpdateStatus::failed);
    EXPECT_EQ (manager->getError(), rightNow);

    manager = makeManager ("latest.json");
    manager->check (true);
    finish (*manager);
    ASSERT_EQ (manager->getStatus(), UpdateStatus::available) << manager->getError();
    manager->jobStateForTesting().deadlineMsForTesting = 3000;
    manager->download();
    finish (*manager);
    EXPECT_EQ (manager->getStatus(), UpdateStatus::failed);
    EXPECT_EQ (manager->getError(), incomplete);
    EXPECT_EQ (downloadFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

struct DownloadCase
{
    int change; // 0 tampered byte, 1 one byte short, 2 one chunk too long, 3 not on the server
    const char* error;
};

constexpr std::array<DownloadCase, 4> downloadCases {{
    { 0, mismatch },
    { 1, incomplete },
    { 2, incomplete },
    { 3, "The download failed (the server answered 404)." },
}};

TEST_F (UpdateEndToEnd, ABadInstallerFailsAndLeavesNothing)
{
    for (const auto& c : downloadCases)
    {
        juce::MemoryBlock served (installer);

        if (c.change == 0)
            static_cast<char*> (served.getData())[150000] ^= 0x40;
        else if (c.change == 1)
            served.setSize (served.getSize() - 1);
        else if (c.change == 2)
            served.append (installer.getData(), 70000);

        server->root().getChildFile ("TessaraSetup.exe").deleteFile();

        if (c.change != 3)
            serve ("TessaraSetup.exe", served);

        publish ("1.7.0", "TessaraSetup.exe", signer);
        auto manager = makeManager ("latest.json");
        manager->check (true);
        finish (*manager);
        ASSERT_EQ (manager->getStatus(), UpdateStatus::available);

        manager->download();
        finish (*manager);
        EXPECT_EQ (manager->getStatus(), UpdateStatus::failed) << c.change;
        EXPECT_EQ (manager->getError(), juce::String (c.error)) << c.change;
        EXPECT_EQ (manager->getProgress(), 0.0);
        EXPECT_EQ (manager->getDownloadedFile(), "");
        EXPECT_EQ (downloadFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.change;
    }
}

TEST_F (UpdateEndToEnd, CancelDuringTheTransferReturnsToAvailable)
{
    auto manager = managerWithRelease ("slow/TessaraSetup.exe");
    ASSERT_EQ (manager->getStatus(), UpdateStatus::available);

    manager->download();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return manager->getProgress() > 0.1; }, 20000));
    manager->check (true); // ignored while downloading
    EXPECT_EQ (manager->getStatus(), UpdateStatus::downloading);
    manager->cancelDownload();
    finish (*manager);

    EXPECT_EQ (manager->getStatus(), UpdateStatus::available);
    EXPECT_EQ (manager->getError(), "");
    EXPECT_EQ (manager->getProgress(), 0.0);
    EXPECT_EQ (downloadFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // The release can be downloaded again afterwards.
    publish ("1.7.0", "TessaraSetup.exe", signer);
    manager->check (true);
    finish (*manager);
    manager->download();
    finish (*manager);
    EXPECT_EQ (manager->getStatus(), UpdateStatus::downloaded) << manager->getError();
}

TEST_F (UpdateEndToEnd, CancelDuringTheHashPassReturnsToAvailable)
{
    auto manager = managerWithRelease ("TessaraSetup.exe");
    ASSERT_EQ (manager->getStatus(), UpdateStatus::available);

    auto& state = manager->jobStateForTesting();
    state.afterHashBlock = [&state] { state.cancel = true; }; // as if the user pressed CANCEL now
    manager->download();
    const auto highest = finish (*manager);

    EXPECT_EQ (manager->getStatus(), UpdateStatus::available);
    EXPECT_EQ (manager->getError(), "");
    EXPECT_LE (highest, 0.99);
    EXPECT_EQ (manager->getProgress(), 0.0);
    EXPECT_EQ (downloadFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (UpdateEndToEnd, ASkippedVersionIsStillFoundButKnownAsSkipped)
{
    publish ("1.7.0", "TessaraSetup.exe", signer);
    ASSERT_TRUE (UpdateManager::writeSkippedVersion ("1.7.0"));
    auto manager = makeManager ("latest.json");
    manager->check (false);
    finish (*manager);

    // The editor offers a release only when its version differs from the skipped one.
    EXPECT_EQ (manager->getStatus(), UpdateStatus::available);
    EXPECT_EQ (manager->getInfo().version, UpdateManager::getSkippedVersion());
}

// The processor may go while a download is stalled in a read: the destructor breaks the
// request, waits for the job and leaves no thread behind; the result in flight is dropped.
// The body crawls in for about 15 seconds, so a job that ran on to its end would reach the
// hash pass; one that was stopped never does, however long the machine takes to stop it.
TEST_F (UpdateEndToEnd, DestroyingTheManagerDuringASlowDownloadStopsTheJob)
{
    auto manager = managerWithRelease ("crawl/TessaraSetup.exe");
    ASSERT_EQ (manager->getStatus(), UpdateStatus::available);

    const auto hashed = std::make_shared<std::atomic<bool>> (false);
    manager->jobStateForTesting().afterHashBlock = [hashed] { *hashed = true; };
    manager->download();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return manager->getProgress() > 0.05; }, 20000));

    manager.reset(); // returns once the job has returned
    EXPECT_FALSE (hashed->load()) << "the job ran on to the end of the download";

    test::pumpMessages (200); // a posted result, if any, finds no manager
    EXPECT_FALSE (downloadFolder().getChildFile ("TessaraSetup.exe").exists());
}

} // namespace update_end_to_end_test
} // namespace tsr
