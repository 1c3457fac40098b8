#include "LoopbackRelease.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <array>

// A feed may carry a properly signed manifest of an older release: replayed by someone
// between the program and the server, or left behind on a mirror. It must never become what
// the updater offers or downloads, whatever comes after it.
//
//   check -> latest.json (older, signed)    -> upToDate, nothing kept
//   check -> latest.json (500)              -> failed
//   download()                              -> nothing: no request for the older installer

namespace tsr
{
namespace
{
constexpr std::array<const char*, 4> notNewer { "1.0.0", "1.6.4", runningVersion, "0.99.99" };

using OlderRelease = test::LoopbackRelease;

TEST_F (OlderRelease, IsNeitherKeptNorDownloadedAfterAFailure)
{
    const test::ScopedEnvironment feed ("TESSARA_UPDATE_URL", server.url ("latest.json"));
    server.set ("files/TessaraSetup.exe", { 200, {}, installer });

    for (const auto* version : notNewer)
    {
        ASSERT_FALSE (isNewerVersion (version)) << version;
        UpdateManager manager (signer.publicKey());

        publish (version);
        manager.check (true);
        EXPECT_EQ (finish (manager), UpdateStatus::upToDate) << version;
        EXPECT_EQ (manager.getInfo().version, "") << version;
        EXPECT_EQ (manager.getInfo().url, "") << version;

        server.set ("latest.json", { 500, {}, {} });
        manager.check (true);
        ASSERT_EQ (finish (manager), UpdateStatus::failed) << version;

        manager.download();
        EXPECT_EQ (finish (manager), UpdateStatus::failed) << version;
        test::pumpMessages (50);
        EXPECT_EQ (server.requestsFor ("files/TessaraSetup.exe"), 0) << version;
        EXPECT_FALSE (UpdateManager::getDownloadFolder().getChildFile ("TessaraSetup.exe").exists());
    }
}

// A newer release found earlier stays the offer when a later check brings an older one.
TEST_F (OlderRelease, DoesNotReplaceANewerOne)
{
    const test::ScopedEnvironment feed ("TESSARA_UPDATE_URL", server.url ("latest.json"));
    UpdateManager manager (signer.publicKey());

    publish ("99.0.0");
    manager.check (true);
    ASSERT_EQ (finish (manager), UpdateStatus::available);

    publish ("1.0.0");
    manager.check (true);
    EXPECT_EQ (finish (manager), UpdateStatus::upToDate);
    EXPECT_EQ (manager.getInfo().version, "99.0.0");
}

} // namespace
} // namespace tsr
