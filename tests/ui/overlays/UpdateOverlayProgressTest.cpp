// The manager sends no change message while a download advances: the dialog repaints its
// progress from the editor's tick while it shows a running download, and only when the bar
// moved.
#include "OverlayTestSupport.h"
#include "ui/editor/EditorTestSupport.h"

namespace
{
using tsr::UpdateStatus;
using tsr::test::OverlayFixture;
using ProgressTest = OverlayFixture;

TEST_F (ProgressTest, ATickRepaintsTheStatusAreaWhenTheBarMoved)
{
    showStatus (UpdateStatus::downloading);
    ASSERT_EQ (machine.runningTickers(), 1);
    auto& repaints = tsr::test::RepaintCounter::attach (overlay);
    auto& jobs = manager.jobStateForTesting();

    jobs.progress = 0.25;
    machine.tick();
    ASSERT_EQ (repaints.count(), 1);
    EXPECT_EQ (repaints.areas[0], overlay.getStatusArea());

    machine.tick(); // unchanged: nothing to repaint
    EXPECT_EQ (repaints.count(), 1);

    jobs.progress = 0.5;
    machine.tick();
    EXPECT_EQ (repaints.count(), 2);
}

TEST_F (ProgressTest, TheTickStopsWhenTheDownloadEndsOrTheDialogHides)
{
    showStatus (UpdateStatus::downloading);
    ASSERT_EQ (machine.runningTickers(), 1);
    manager.setStatus (UpdateStatus::downloaded);
    tsr::test::runPostedMessages();
    EXPECT_EQ (machine.runningTickers(), 0);

    showStatus (UpdateStatus::downloading);
    ASSERT_EQ (machine.runningTickers(), 1);
    overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (machine.runningTickers(), 0);
}

} // namespace
