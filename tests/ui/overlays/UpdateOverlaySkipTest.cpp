// SKIP THIS VERSION writes the release's version into "updates.json" and leaves the manager
// idle, so nothing is offered again until a newer release is found.
#include "OverlayTestSupport.h"

namespace
{
using tsr::UpdateManager;
using tsr::UpdateStatus;
using tsr::test::OverlayFixture;
using Overlay = tsr::ui::UpdateOverlay;
using SkipTest = OverlayFixture;

TEST_F (SkipTest, SkipWritesOneMemberWithCrLfAndGoesIdle)
{
    showStatus (UpdateStatus::available);
    tsr::test::runPostedMessages();
    tsr::test::click (overlay.getKey (Overlay::skipKey));

    const auto file = UpdateManager::getUpdatesFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "updates.json");
    EXPECT_EQ (file.loadFileAsString(), "{\r\n  \"skippedUpdate\": \"1.7.0\"\r\n}\r\n");

    // Read back by an independent parser: one member, the version.
    const auto parsed = juce::JSON::parse (file.loadFileAsString());
    ASSERT_NE (parsed.getDynamicObject(), nullptr);
    EXPECT_EQ (parsed.getDynamicObject()->getProperties().size(), 1);
    EXPECT_EQ (UpdateManager::getSkippedVersion(), "1.7.0");

    EXPECT_EQ (manager.getStatus(), UpdateStatus::idle);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (SkipTest, ASecondSkipReplacesTheFirst)
{
    showStatus (UpdateStatus::available);
    tsr::test::click (overlay.getKey (Overlay::skipKey));
    release.version = "1.8.0";
    showStatus (UpdateStatus::available);
    tsr::test::click (overlay.getKey (Overlay::skipKey));
    EXPECT_EQ (UpdateManager::getUpdatesFile().loadFileAsString(), "{\r\n  \"skippedUpdate\": \"1.8.0\"\r\n}\r\n");
}

} // namespace
