// How the update dialog goes away: Escape, CLOSE, CANCEL and clicks outside its sheet, and
// what a running download does to each.
#include "OverlayTestSupport.h"

namespace
{
using tsr::UpdateStatus;
using tsr::test::OverlayFixture;
using tsr::test::pressAt;
using Overlay = tsr::ui::UpdateOverlay;
using DismissTest = OverlayFixture;

TEST_F (DismissTest, EscapeWhileDownloadingCancelsAndHides)
{
    showStatus (UpdateStatus::downloading);
    auto& jobs = manager.jobStateForTesting();
    jobs.cancel = false;

    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (jobs.cancel.load());
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (DismissTest, EscapeWithAModifierOnlyIsSwallowed)
{
    showStatus (UpdateStatus::available);
    for (const auto modifier : {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                juce::ModifierKeys::altModifier})
    {
        EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, modifier, 0)));
        EXPECT_TRUE (overlay.isVisible());
    }
    // Every key is taken, so none reaches the instrument's pads.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress ('q')));
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (overlay.isVisible());

    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (manager.jobStateForTesting().cancel.load());
}

TEST_F (DismissTest, AClickOutsideTheSheetHidesUnlessADownloadRuns)
{
    struct Case
    {
        UpdateStatus status;
        juce::Point<float> at;
        bool staysOpen;
    };
    const std::array<Case, 5> cases{{
        {UpdateStatus::available, {20.0f, 20.0f}, false},
        {UpdateStatus::downloading, {20.0f, 20.0f}, true},
        {UpdateStatus::downloading, {1300.0f, 850.0f}, true},
        {UpdateStatus::available, {600.0f, 500.0f}, true}, // on the sheet
        {UpdateStatus::failed, {1390.0f, 450.0f}, false},
    }};
    for (const auto& c : cases)
    {
        showStatus (c.status);
        overlay.mouseDown (pressAt (overlay, c.at));
        EXPECT_EQ (overlay.isVisible(), c.staysOpen) << (int)c.status << " at " << c.at.toString();
    }
    EXPECT_FALSE (manager.jobStateForTesting().cancel.load());
}

TEST_F (DismissTest, CancelKeepsTheDialogAndCloseHidesIt)
{
    showStatus (UpdateStatus::downloading);
    tsr::test::click (overlay.getKey (Overlay::cancelKey));
    EXPECT_TRUE (manager.jobStateForTesting().cancel.load());
    EXPECT_TRUE (overlay.isVisible());

    // The job reports the cancel: the release is on offer again.
    manager.setStatus (UpdateStatus::available);
    tsr::test::runPostedMessages();
    EXPECT_TRUE (overlay.getKey (Overlay::downloadKey).isVisible());
    EXPECT_TRUE (overlay.getKey (Overlay::skipKey).isVisible());
    EXPECT_FALSE (overlay.getKey (Overlay::cancelKey).isVisible());

    tsr::test::click (overlay.getKey (Overlay::closeKey));
    EXPECT_FALSE (overlay.isVisible());
}

} // namespace
