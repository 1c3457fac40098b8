// Which keys the update dialog shows in each status of the manager, as the table and as the
// dialog's children after a refresh.
#include "OverlayTestSupport.h"

#include <array>

namespace
{
using tsr::UpdateStatus;
using tsr::test::OverlayFixture;
using Overlay = tsr::ui::UpdateOverlay;
using KeysTest = OverlayFixture;

// DOWNLOAD, SKIP THIS VERSION, CLOSE, CANCEL, INSTALL, SHOW FILE, TRY AGAIN
struct Row
{
    UpdateStatus status;
    bool setupOpen;
    std::array<bool, Overlay::numKeys> shown;
    bool checkingInstaller = false; // after INSTALL, while the manager hashes the file again
};

constexpr std::array<Row, 10> rows{{
    {UpdateStatus::idle, false, {false, false, true, false, false, false, false}},
    {UpdateStatus::checking, false, {false, false, true, false, false, false, false}},
    {UpdateStatus::upToDate, false, {false, false, true, false, false, false, false}},
    {UpdateStatus::available, false, {true, true, true, false, false, false, false}},
    {UpdateStatus::downloading, false, {false, false, false, true, false, false, false}},
    {UpdateStatus::downloaded, false, {false, false, true, false, true, true, false}},
    {UpdateStatus::downloaded, true, {false, false, true, false, false, true, false}},
    {UpdateStatus::downloaded, false, {false, false, true, false, false, true, false}, true},
    {UpdateStatus::failed, false, {false, false, true, false, false, false, true}},
    {UpdateStatus::failed, true, {false, false, true, false, false, false, true}},
}};

TEST_F (KeysTest, EachStatusShowsItsKeys)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE ((int)row.status);
        EXPECT_EQ (Overlay::keysShownFor (row.status, row.setupOpen, row.checkingInstaller), row.shown);
        if (row.checkingInstaller)
            continue; // the dialog during a check: UpdateOverlayInstallTest

        showStatus (row.status);
        overlay.setupOpen = row.setupOpen;
        overlay.refresh();
        for (int k = 0; k < Overlay::numKeys; ++k)
            EXPECT_EQ (overlay.getKey ((Overlay::Key)k).isVisible(), row.shown[(size_t)k]) << k;
        EXPECT_TRUE (overlay.getNotesBox().isVisible());
    }
}

TEST_F (KeysTest, KeysSharingAPlaceAreNeverShownTogether)
{
    for (const auto& row : rows)
    {
        showStatus (row.status);
        overlay.setupOpen = row.setupOpen;
        overlay.refresh();
        for (int a = 0; a < Overlay::numKeys; ++a)
            for (int b = a + 1; b < Overlay::numKeys; ++b)
            {
                auto& first = overlay.getKey ((Overlay::Key)a);
                auto& second = overlay.getKey ((Overlay::Key)b);
                if (first.isVisible() && second.isVisible())
                {
                    EXPECT_FALSE (first.getBounds().intersects (second.getBounds())) << a << " " << b;
                }
            }
    }
}

TEST_F (KeysTest, TheLayoutFollowsTheContentOfTheSheet)
{
    showStatus (UpdateStatus::available);
    // 1400 by 900: a 920 by 600 sheet at (240, 150); content (288, 226, 824, 494).
    EXPECT_EQ (overlay.getContent(), juce::Rectangle<int> (288, 226, 824, 494));
    EXPECT_EQ (overlay.getNotesBox().getBounds(), juce::Rectangle<int> (288, 328, 824, 222));
    EXPECT_EQ (overlay.getStatusArea(), juce::Rectangle<int> (288, 556, 824, 92));
    EXPECT_EQ (overlay.getKey (Overlay::downloadKey).getBounds(), juce::Rectangle<int> (288, 680, 200, 40));
    EXPECT_EQ (overlay.getKey (Overlay::cancelKey).getBounds(), juce::Rectangle<int> (288, 680, 160, 40));
    EXPECT_EQ (overlay.getKey (Overlay::skipKey).getBounds(), juce::Rectangle<int> (502, 680, 240, 40));
    EXPECT_EQ (overlay.getKey (Overlay::showFileKey).getBounds(), juce::Rectangle<int> (502, 680, 180, 40));
    EXPECT_EQ (overlay.getKey (Overlay::closeKey).getBounds(), juce::Rectangle<int> (962, 680, 150, 40));
}

TEST_F (KeysTest, ChangeMessagesRefreshOnlyAShownDialog)
{
    showStatus (UpdateStatus::available);
    overlay.setVisible (false);
    manager.setStatus (UpdateStatus::failed);
    tsr::test::runPostedMessages();
    EXPECT_TRUE (overlay.getKey (Overlay::downloadKey).isVisible()); // hidden: still as it was

    overlay.setVisible (true);
    manager.setStatus (UpdateStatus::failed);
    tsr::test::runPostedMessages();
    EXPECT_FALSE (overlay.getKey (Overlay::downloadKey).isVisible());
    EXPECT_TRUE (overlay.getKey (Overlay::tryAgainKey).isVisible());
}

} // namespace
