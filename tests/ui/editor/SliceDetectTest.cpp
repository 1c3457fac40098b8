// DETECT works on the editor's own detect thread: the message thread only asks and later shows
// the proposal, the newest request wins and older results are dropped. A SENSITIVITY drag over
// a twenty-minute sample keeps every call on the message thread short (a watchdog times each
// one) and ends with the proposal of the last setting, the slicer's own answer for it.
#include "SliceEditTestSupport.h"

#include "support/MessagePump.h"

#include <array>

namespace
{
using tsr::SliceSet;
using tsr::test::clickTrack;
using SliceDetectTest = tsr::test::SliceEditFixture;

/** Times the calls it runs on the message thread and keeps the longest. The clock is the
    machine's: this measures, it never waits. */
struct Watchdog
{
    template <typename Fn>
    void run (Fn&& fn)
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        fn();
        longest = std::max (longest, juce::Time::getMillisecondCounterHiRes() - start);
    }
    double longest = 0.0;
};

std::vector<int> proposalFor (SliceSet set, const tsr::SampleAsset& asset)
{
    set.regenerateMarkers (asset);
    return set.proposedMarkers;
}

TEST_F (SliceDetectTest, TheProposalArrivesAndIsShownDashed)
{
    show (clickTrack (4.0));
    set().mode = SliceSet::transientMode;
    editor->detect();
    EXPECT_TRUE (editor->isDetecting());
    ASSERT_TRUE (tsr::test::pumpMessagesUntil ([&] { return !editor->isDetecting(); }, 60000));
    const auto expected = proposalFor (set(), *asset);
    ASSERT_FALSE (expected.empty());
    EXPECT_EQ (set().proposedMarkers, expected);
    EXPECT_EQ (editor->getStatusText(),
               juce::String ((int)expected.size() + 1) +
                   " slices proposed (dashed). Click to listen; drag any of them onto a pad (that keeps the "
                   "proposal), or DISCARD.");
    const auto& shown = editor->getWaveform().markers;
    EXPECT_EQ (std::count_if (shown.begin(), shown.end(), [] (const auto& m) { return m.dashed; }),
               (long)expected.size());
    EXPECT_TRUE (steps().isEmpty()) << "a proposal is no undo step";
}

TEST_F (SliceDetectTest, DetectFromTrimSwitchesToChop)
{
    show (clickTrack (4.0), tsr::ui::SampleEditor::trim);
    editor->detect();
    EXPECT_EQ (editor->getMode(), tsr::ui::SampleEditor::chop);
    ASSERT_TRUE (tsr::test::pumpMessagesUntil ([&] { return !editor->isDetecting(); }, 60000));
}

TEST_F (SliceDetectTest, TheLatestSettingWins)
{
    show (clickTrack (4.0));
    set().mode = SliceSet::gridMode;
    set().grid = 0;
    editor->detect();
    set().grid = 4;
    editor->detect();
    ASSERT_TRUE (tsr::test::pumpMessagesUntil ([&] { return !editor->isDetecting(); }, 60000));
    tsr::test::runPostedMessages(); // a stale result still on its way must change nothing
    EXPECT_EQ (set().proposedMarkers, proposalFor (set(), *asset));
}

TEST_F (SliceDetectTest, DiscardDropsAProposalOnItsWay)
{
    show (clickTrack (4.0));
    editor->detect();
    editor->discardProposal();
    EXPECT_FALSE (editor->isDetecting());
    tsr::test::runPostedMessages();
    tsr::test::pumpMessages (50);
    EXPECT_FALSE (editor->hasProposal());
}

TEST_F (SliceDetectTest, ASensitivityDragOverTwentyMinutesStaysResponsive)
{
    constexpr double rate = 8000.0;
    show (clickTrack (20.0 * 60.0, rate, 120.0));
    set().mode = SliceSet::transientMode;
    auto& dial = static_cast<tsr::ui::Knob&> (control ("SENSITIVITY")).getSlider();

    Watchdog watchdog;
    dial.onDragStart();
    for (double v = 0.1; v <= 0.91; v += 0.1)
        watchdog.run ([&] { dial.setValue (v, juce::sendNotificationSync); });
    dial.onDragEnd();
    EXPECT_LT (watchdog.longest, 50.0);

    ASSERT_TRUE (tsr::test::pumpMessagesUntil ([&] { return !editor->isDetecting(); }, 600000));
    tsr::test::runPostedMessages();
    EXPECT_NEAR (set().sens, 0.9f, 1e-6f);
    EXPECT_EQ (set().proposedMarkers, proposalFor (set(), *asset));
    EXPECT_EQ (dynamic_cast<tsr::ui::Knob&> (control ("SENSITIVITY")).getValueText(), "90%");
}

TEST_F (SliceDetectTest, SensitivityWithoutADragOrInGridModeDoesNotDetect)
{
    show (clickTrack (4.0));
    set().mode = SliceSet::transientMode;
    auto& dial = static_cast<tsr::ui::Knob&> (control ("SENSITIVITY")).getSlider();
    dial.setValue (0.3, juce::sendNotificationSync);
    EXPECT_FALSE (editor->isDetecting());
    set().mode = SliceSet::gridMode;
    dial.onDragStart();
    dial.setValue (0.6, juce::sendNotificationSync);
    dial.onDragEnd();
    EXPECT_FALSE (editor->isDetecting());
    EXPECT_NEAR (set().sens, 0.6f, 1e-6f);
}
} // namespace
