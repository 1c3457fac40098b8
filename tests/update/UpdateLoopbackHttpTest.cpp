#include "LoopbackHttpServer.h"
#include "UpdateServerSupport.h"
#include "support/MessagePump.h"
#include "update/Sha256File.h"
#include "update/UpdateManager.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
/** The whole road over plain HTTP on the loopback, which the feed rules allow, through the
    platform's own HTTP stack: WinINet in the Windows build, libcurl on Linux. */
class UpdateLoopbackHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT (server.port(), 0);
        installer.setSize (200000);
        juce::Random (27).fillBitsRandomly (installer.getData(), installer.getSize());

        const auto file = folders.file ("installer.bin");
        ASSERT_TRUE (file.replaceWithData (installer.getData(), installer.getSize()));
        installerSha = sha256OfInstaller (file).value_or ("");
    }

    static std::optional<juce::String> sha256OfInstaller (const juce::File& file);

    void publish (const juce::String& version)
    {
        const auto inner = "{\"app\": \"tessara\", \"releases\": {\"win-x64\": {\"version\": \"" + version
                           + "\", \"file\": \"TessaraSetup.exe\", \"url\": \"" + server.url ("files/TessaraSetup.exe")
                           + "\", \"size\": " + juce::String ((juce::int64) installer.getSize()) + ", \"sha256\": \""
                           + installerSha + "\"}}}";
        const auto manifest = signer.signManifest (inner);
        server.set ("latest.json", { 200, {}, juce::MemoryBlock (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8()) });
    }

    UpdateStatus finish (UpdateManager& manager)
    {
        test::pumpMessagesUntil ([&] {
            const auto s = manager.getStatus();
            return s != UpdateStatus::checking && s != UpdateStatus::downloading;
        }, 30000);
        return manager.getStatus();
    }

    test::ScopedUserFolders folders;
    test::LoopbackHttpServer server;
    ManifestSigner signer = test::freshSigner();
    juce::MemoryBlock installer;
    juce::String installerSha;
};

std::optional<juce::String> UpdateLoopbackHttp::sha256OfInstaller (const juce::File& file)
{
    // Checked against the standard vectors in Sha256FileTest.
    const std::atomic<bool> never { false };
    return sha256OfFile (file, never);
}

TEST_F (UpdateLoopbackHttp, FindsDownloadsAndVerifiesARelease)
{
    publish ("1.7.0");
    server.set ("files/TessaraSetup.exe", { 200, {}, installer });
    server.set ("moved.json", { 302, server.url ("latest.json"), {} });
    const test::ScopedEnvironment feed ("TESSARA_UPDATE_URL", server.url ("moved.json"));

    UpdateManager manager (signer.publicKey());
    manager.check (true);
    ASSERT_EQ (finish (manager), UpdateStatus::available) << manager.getError();
    EXPECT_EQ (server.requestsFor ("latest.json"), 1); // reached through the redirect

    manager.download();
    ASSERT_EQ (finish (manager), UpdateStatus::downloaded) << manager.getError();
    juce::MemoryBlock got;
    ASSERT_TRUE (juce::File (manager.getDownloadedFile()).loadFileAsData (got));
    EXPECT_EQ (got, installer);
}

TEST_F (UpdateLoopbackHttp, AnswersOtherThanTheReleaseEndInTheirStatus)
{
    const test::ScopedEnvironment feed ("TESSARA_UPDATE_URL", server.url ("latest.json"));

    UpdateManager manager (signer.publicKey());
    manager.check (true); // nothing published: 404
    EXPECT_EQ (finish (manager), UpdateStatus::upToDate);
    EXPECT_EQ (manager.getError(), "");

    server.set ("latest.json", { 500, {}, {} });
    manager.check (true);
    EXPECT_EQ (finish (manager), UpdateStatus::failed);
    EXPECT_EQ (manager.getError(), "Could not check for updates right now. Try again later.");

    publish ("1.7.0"); // the installer itself is missing
    manager.check (true);
    ASSERT_EQ (finish (manager), UpdateStatus::available);
    manager.download();
    EXPECT_EQ (finish (manager), UpdateStatus::failed);
    EXPECT_EQ (manager.getError(), "The download failed (the server answered 404).");
    EXPECT_EQ (manager.getProgress(), 0.0);
}

} // namespace
} // namespace tsr
