#include "LoopbackRelease.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
// The whole road through the platform's own HTTP stack.
using UpdateLoopbackHttp = test::LoopbackRelease;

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
