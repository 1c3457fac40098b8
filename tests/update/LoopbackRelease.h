#pragma once

#include "LoopbackHttpServer.h"
#include "UpdateServerSupport.h"
#include "support/MessagePump.h"
#include "update/Sha256File.h"
#include "update/UpdateManager.h"

#include <gtest/gtest.h>

namespace tsr::test
{

/** A release served over plain HTTP on the loopback, which the feed rules allow, through the
    platform's own HTTP stack: WinINet in the Windows build, libcurl on Linux. The installer
    is 200000 random bytes at "files/TessaraSetup.exe"; publish() signs a feed "latest.json"
    for it with a key pair made for the test. */
class LoopbackRelease : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT (server.port(), 0);
        installer.setSize (200000);
        juce::Random (27).fillBitsRandomly (installer.getData(), installer.getSize());

        // Checked against the standard vectors in Sha256FileTest.
        const auto file = folders.file ("installer.bin");
        ASSERT_TRUE (file.replaceWithData (installer.getData(), installer.getSize()));
        const std::atomic<bool> never { false };
        installerSha = sha256OfFile (file, never).value_or ("");
    }

    /** Serves "latest.json", sent a byte every trickleMs milliseconds when that is above 0. */
    void publish (const juce::String& version, int trickleMs = 0)
    {
        const auto inner = "{\"app\": \"tessara\", \"releases\": {\"win-x64\": {\"version\": \"" + version
                           + "\", \"file\": \"TessaraSetup.exe\", \"url\": \"" + server.url ("files/TessaraSetup.exe")
                           + "\", \"size\": " + juce::String ((juce::int64) installer.getSize()) + ", \"sha256\": \""
                           + installerSha + "\"}}}";
        const auto manifest = signer.signManifest (inner);
        server.set ("latest.json",
                    { 200, {}, juce::MemoryBlock (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8()), trickleMs });
    }

    /** Runs the message loop until the manager's job is done; its status then. */
    UpdateStatus finish (UpdateManager& manager)
    {
        pumpMessagesUntil ([&] {
            const auto s = manager.getStatus();
            return s != UpdateStatus::checking && s != UpdateStatus::downloading;
        }, 30000);
        return manager.getStatus();
    }

    ScopedUserFolders folders;
    LoopbackHttpServer server;
    ManifestSigner signer = freshSigner();
    juce::MemoryBlock installer;
    juce::String installerSha;
};

} // namespace tsr::test
