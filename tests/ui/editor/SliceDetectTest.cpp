// DETECT works on the editor's own detect thread: the message thread only asks and later shows
// the proposal, the newest request wins and older results are dropped. A result belongs to the
// sample it was asked for: opening another sample drops it, wherever it is on its way, and so
// does every action that ends or replaces the proposal (APPLY, CLEAR ALL, undo, redo, a new
// range), whichever editor recorded the step undone or redone. A SENSITIVITY drag over a
// twenty-minute sample does no search on the message thread and ends with the proposal of the
// last setting, the slicer's own answer for it; closing the editor stops a search still
// running instead of waiting for it.
#include "SliceEditTestSupport.h"

#include "support/MessagePump.h"

#include <array>
#include <thread>

namespace
{
using tsr::SliceSet;
using tsr::test::clickTrack;
using SliceDetectTest = tsr::test::SliceEditFixture;

/** A search that holds until the test lets it go or the editor cancels it, then proposes fixed
    cuts. Its flags are the test's view of the detect thread. A search nobody lets go or
    cancels gives up after a great many polls, so a fault fails the test instead of hanging it. */
struct HeldSearch
{
    static constexpr long giveUpAfterPolls = 200000000L;

    std::function<bool (SliceSet&, const tsr::SampleAsset&, const std::function<bool()>&)> search()
    {
        return [this] (SliceSet& set, const tsr::SampleAsset&, const std::function<bool()>& cancelled)
        {
            started = true;
            bool found = true;
            // A cancel is seen first: once the editor has said stop, the search never finishes.
            for (long polls = 0;; ++polls)
            {
                if (cancelled())
                {
                    endedByCancel = true;
                    found = false;
                    break;
                }
                if (released.load())
                    break;
                if (polls > giveUpAfterPolls)
                {
                    found = false;
                    break;
                }
                std::this_thread::yield();
            }
            if (found)
                set.proposedMarkers = cuts;
            finished = true;
            return found;
        };
    }

    /** Waits, without a clock, for the detect thread to reach a flag. */
    static void waitFor (const std::atomic<bool>& flag)
    {
        while (!flag.load())
            std::this_thread::yield();
    }

    /** Puts this search into the editor and asks for a proposal; returns once it runs. */
    void runIn (tsr::ui::SampleEditor& editor)
    {
        editor.detector = search();
        editor.detect();
        waitFor (started);
    }

    std::vector<int> cuts{20000, 40000};
    std::atomic<bool> started{false}, released{false}, finished{false}, endedByCancel{false};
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

    // Every search is counted where it runs: the message thread must run none of them, so
    // each step of the drag costs it no more than a request, however long the sample.
    std::atomic<int> searches{0}, onMessageThread{0};
    editor->detector =
        [&] (SliceSet& set, const tsr::SampleAsset& sample, const std::function<bool()>& cancelled)
    {
        ++searches;
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++onMessageThread;
        return set.regenerateMarkers (sample, cancelled);
    };

    dial.onDragStart();
    int steps = 0;
    for (double v = 0.1; v <= 0.91; v += 0.1, ++steps)
        dial.setValue (v, juce::sendNotificationSync);
    dial.onDragEnd();
    EXPECT_TRUE (editor->isDetecting());

    ASSERT_TRUE (tsr::test::pumpMessagesUntil ([&] { return !editor->isDetecting(); }, 600000));
    tsr::test::runPostedMessages();
    EXPECT_EQ (onMessageThread.load(), 0);
    EXPECT_GE (searches.load(), 1);
    EXPECT_LE (searches.load(), steps) << "one request per step of the drag at most";
    EXPECT_NEAR (set().sens, 0.9f, 1e-6f);
    EXPECT_EQ (set().proposedMarkers, proposalFor (set(), *asset));
    EXPECT_EQ (dynamic_cast<tsr::ui::Knob&> (control ("SENSITIVITY")).getValueText(), "90%");
}

// A result asked for sample A never lands on sample B opened meanwhile, whether B opens while
// A's search still runs (the search is cancelled) or after its result was posted (the result
// is dropped when it arrives), and whichever way B opens.
TEST_F (SliceDetectTest, AResultForASampleNoLongerShownIsDropped)
{
    struct Case
    {
        const char* name;
        bool openWhileSearching;
        bool fromSlot; // B opens from the sample bank instead of from its pad
    };
    constexpr std::array<Case, 4> cases{{{"pad, search running", true, false},
                                         {"pad, result posted", false, false},
                                         {"slot, search running", true, true},
                                         {"slot, result posted", false, true}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto a = clickTrack (4.0, 44100.0, 120.0, 1, "sample a");
        auto b = clickTrack (3.0, 44100.0, 120.0, 1, "sample b");
        load (1, b);
        show (a);
        const auto keyA = editor->getSampleKey();
        HeldSearch held;
        held.runIn (*editor);
        if (!c.openWhileSearching)
        {
            held.released = true;
            HeldSearch::waitFor (held.finished);
        }

        if (c.fromSlot)
            editor->openSample (b);
        else
            editor->openPad (1, tsr::ui::SampleEditor::chop);
        ASSERT_NE (editor->getSampleKey(), keyA);
        EXPECT_FALSE (editor->isDetecting());
        const auto bBefore = set();

        held.released = true;
        HeldSearch::waitFor (held.finished);
        tsr::test::runPostedMessages();
        EXPECT_EQ (held.endedByCancel.load(), c.openWhileSearching);
        EXPECT_EQ (set().proposedMarkers, bBefore.proposedMarkers) << "B keeps its own proposal";
        EXPECT_EQ (set().markers, bBefore.markers);
        EXPECT_FALSE (editor->getStatusText().contains ("slices proposed"));
        EXPECT_TRUE (processor->sliceStore[keyA].proposedMarkers.empty()) << "nor is it kept for A";
    }
}

// Every action that ends or replaces the proposal shown drops a search still on its way, so
// its result never brings a proposal back over what the user has just done:
//
//   proposal shown -> a new search (as a MODE, GRID or SENSITIVITY change starts one), held
//   at its last step -> the action -> the search lets go -> its result comes too late
TEST_F (SliceDetectTest, AnActionThatEndsTheProposalDropsTheSearchOnItsWay)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare; // what the action needs, done before the proposal shows
        std::function<void()> act;
    };
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // The window closed and opened again: the step was recorded by an editor that is gone.
    const auto reopen = [this]
    {
        editor = std::make_unique<tsr::ui::SampleEditor> (data);
        editor->setBounds (0, 0, tsr::ui::SampleEditor::designWidth, tsr::ui::SampleEditor::designHeight);
        editor->openPad (0, tsr::ui::SampleEditor::chop);
    };
    const std::array<Case, 8> cases{{
        {"APPLY", [] {}, [this] { editor->applyProposal(); }},
        {"CLEAR ALL", [] {}, [this] { editor->clearAllMarkers(); }},
        {"undo in the editor", [this] { editor->addMarker (60000); },
         [this, ctrl] { editor->handleKey (juce::KeyPress ('z', ctrl, 'z')); }},
        {"redo from the editor shell",
         [this]
         {
             editor->addMarker (60000);
             processor->getUndoManager().undo();
         },
         [this] { processor->getUndoManager().redo(); }},
        {"undo from the editor shell, the recording editor gone",
         [this, reopen]
         {
             editor->addMarker (60000);
             reopen();
         },
         [this] { processor->getUndoManager().undo(); }},
        {"range start from the menu", [] {}, [this] { editor->setRangeStart (10000); }},
        {"range start flag dragged", [] {},
         [this]
         {
             press (xOf (0) + 1.0f);
             drag (xOf (0) + 100.0f);
             release (xOf (0) + 100.0f);
         }},
        {"range from the pad's region", [] {}, [this] { editor->rangeFromPad(); }},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        show (clickTrack (4.0), tsr::ui::SampleEditor::chop, 5000, 150000);
        c.prepare();
        set().proposedMarkers = {50000, 100000};
        editor->updateWaveMarkers();
        HeldSearch held;
        held.runIn (*editor);

        c.act();
        const auto after = set();
        const auto status = editor->getStatusText();
        EXPECT_FALSE (editor->isDetecting());

        held.released = true;
        HeldSearch::waitFor (held.finished);
        tsr::test::runPostedMessages();
        EXPECT_TRUE (held.endedByCancel.load());
        EXPECT_EQ (set().proposedMarkers, after.proposedMarkers) << "the late cuts stay away";
        EXPECT_EQ (set().markers, after.markers);
        EXPECT_EQ (editor->getStatusText(), status);
    }
}

// Closing the editor while a search runs cancels it: the editor's end waits only for the
// search to notice, never for it to finish on its own.
TEST_F (SliceDetectTest, ClosingTheEditorCancelsARunningSearch)
{
    show (clickTrack (4.0));
    HeldSearch held;
    held.runIn (*editor);
    editor.reset();
    EXPECT_TRUE (held.finished.load());
    EXPECT_TRUE (held.endedByCancel.load());
    tsr::test::runPostedMessages(); // nothing may reach the editor that is gone
}

// A newer request cancels the search of an older one still running, so a knob swept over a
// long sample never queues up whole searches behind each other.
TEST_F (SliceDetectTest, ANewerRequestCancelsTheRunningSearch)
{
    show (clickTrack (4.0));
    HeldSearch first;
    first.runIn (*editor);
    HeldSearch second;
    second.cuts = {30000};
    second.released = true;
    second.runIn (*editor);
    HeldSearch::waitFor (first.finished);
    EXPECT_TRUE (first.endedByCancel.load());
    ASSERT_TRUE (tsr::test::pumpMessagesUntil ([&] { return !editor->isDetecting(); }, 60000));
    EXPECT_EQ (set().proposedMarkers, second.cuts);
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
