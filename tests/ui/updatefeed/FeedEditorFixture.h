#pragma once

#include "support/MessagePump.h"
#include "ui/editor/EditorTestSupport.h"
#include "update/ManifestSigner.h"
#include "ui/overlays/OverlayTestSupport.h"
#include "update/UpdateServerSupport.h"

#include <memory>

namespace tsr::test
{

/** The editor on a live processor against the update manager's loopback HTTPS feed: a server
    with its own certificate serving "latest.json" signed by a key pair made for the test, the
    feed address pointed at it, the user folders in a fresh folder, and the process's update
    manager replaced by one that trusts the test's key. The editor's clocks and tick are driven
    by hand; only the manager's own jobs run on their thread and answer through the message loop.

        editor tick --check--> manager --https--> 127.0.0.1:PORT/latest.json
                    <--change-- (pumped)          (signed by the test)           */
class FeedEditorFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
#if JUCE_WINDOWS
        if (!runsUnderWine())
            GTEST_SKIP() << "trusts a certificate of its own, which it does only in a wine prefix";
#endif
        ASSERT_TRUE (HttpsTestServer::canRun()) << "install python3 and openssl";
        server = std::make_unique<HttpsTestServer>();
        ASSERT_TRUE (server->isRunning());
        platform::setHttpTrustForTesting (server->certificate());
        feed = std::make_unique<ScopedEnvironment> ("TESSARA_UPDATE_URL", server->url ("latest.json"));
    }

    void TearDown() override { platform::setHttpTrustForTesting ({}); }

    /** Publishes release version in the feed (its installer is never fetched). */
    void publish (const juce::String& version)
    {
        const auto inner = "{\"app\": \"tessara\", \"releases\": {\"win-x64\": {\"version\": \"" + version +
                           "\", \"released\": \"2026-11-02\", \"notes\": \"Better.\", \"file\": \"TessaraSetup.exe\", "
                           "\"url\": \"" + server->url ("TessaraSetup.exe") +
                           "\", \"size\": 300000, \"sha256\": \"" + juce::String::repeatedString ("ab", 32) + "\"}}}";
        const auto manifest = signer.signManifest (inner);
        ASSERT_TRUE (server->root().getChildFile ("latest.json").replaceWithText (manifest));
    }

    /** Serves a feed whose signature does not verify. */
    void publishForged()
    {
        ASSERT_TRUE (server->root().getChildFile ("latest.json").replaceWithText ("{\"signature\": \"AAAA\"}"));
    }

    /** A fresh manager (as in a new session of the host) trusting the test's key; the editors
        opened after it get it from the process-wide instance. */
    UpdateManager& newSession()
    {
        session = std::make_shared<UpdateManager> (signer.publicKey());
        UpdateManager::adoptAsInstanceForTesting (session);
        return *session;
    }

    /** Runs the message loop until the manager's job is done. */
    void finishJob (UpdateManager& manager)
    {
        waitForJob (manager);
        runPostedMessages(); // the change messages that follow the result
    }

    ScopedUserFolders folders;
    std::unique_ptr<HttpsTestServer> server;
    std::unique_ptr<ScopedEnvironment> feed;
    ManifestSigner signer = freshSigner();
    std::shared_ptr<UpdateManager> session;
};

} // namespace tsr::test
