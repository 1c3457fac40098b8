// Edits of the shown sample's slice set through the editor, each one undo step of its own:
// markers added, refused, deleted and cleared, the proposal blocking edits and coming back with
// the undo of its APPLY, and an undo that outlives the editor. Undo steps are counted in the
// processor's own history; the sample is a two-second click track at 44.1 kHz.
#include "SliceEditTestSupport.h"

#include "processor/SampleCollector.h"
#include "support/TempFolder.h"
#include "ui/editors/SliceEditAction.h"

#include <array>

namespace
{
using tsr::test::clickTrack;
using SliceSetEditTest = tsr::test::SliceEditFixture;

// Frames in the two-second sample: 2 * 44100.
constexpr int length = 88200;

// The caller changes the stored set first and then hands commit the set as it was before. Commit
// compares the two and records a step only if they differ.
TEST_F (SliceSetEditTest, ACommitOfTheStoredSetRecordsNothing)
{
    show (clickTrack (2.0));
    editor->commit (set(), "Add marker");
    EXPECT_TRUE (steps().isEmpty());

    // This must be a copy. Plain auto drops the reference that set() returns, so the change to the
    // stored markers leaves it as it was.
    auto before = set();
    set().markers = {5000};
    editor->commit (before, "Set marker");
    EXPECT_EQ (steps(), juce::StringArray ("Set marker"));
}

// The distance to the ends of the range must be more than 32 frames, while 32 is enough between
// two markers. In the whole sample the first free position is therefore 33 and the last 88167, but
// 5032 is allowed beside a marker at 5000.
TEST_F (SliceSetEditTest, MarkerSpacing)
{
    // existing markers, range start, position -> accepted
    struct Case
    {
        std::vector<int> existing;
        int start;
        int position;
        bool accepted;
    };
    const std::array<Case, 9> cases{{
        {{}, 0, 32, false}, // exactly 32 after the range start
        {{}, 0, 33, true},
        {{}, 1000, 1032, false},
        {{}, 1000, 1033, true},
        {{}, 0, length - 32, false}, // 32 before the end
        {{}, 0, length - 33, true},
        {{5000}, 0, 5032, true}, // two markers exactly 32 apart
        {{5000}, 0, 4969, false},
        {{5000}, 0, 5000, false},
    }};
    show (clickTrack (2.0));
    for (const auto& c : cases)
    {
        set().markers = c.existing;
        set().start = c.start;
        // Emptied for each case, so the count below is 1 or 0 whatever the cases before it did.
        processor->getUndoManager().clearUndoHistory();
        editor->addMarker (c.position);
        // The size is needed besides the count: in the last case 5000 is in the list once even
        // though the new marker was refused.
        const bool added = std::count (set().markers.begin(), set().markers.end(), c.position) == 1 &&
                           set().markers.size() == c.existing.size() + 1;
        EXPECT_EQ (added, c.accepted) << c.position;
        EXPECT_EQ (steps().size(), c.accepted ? 1 : 0) << c.position;
        // An accepted marker becomes the selected one, by its index in the list: 5032 beside 5000
        // is marker 1.
        if (c.accepted)
            EXPECT_EQ (editor->getSelectedMarker(),
                       (int)(std::find (set().markers.begin(), set().markers.end(), c.position) -
                             set().markers.begin()));
        else
            EXPECT_EQ (editor->getStatusText(),
                       "A marker needs at least 32 samples of space and must be inside the range.");
    }
}

TEST_F (SliceSetEditTest, AProposalBlocksMarkerEdits)
{
    show (clickTrack (2.0));
    markers ({10000, 20000});
    // Selected before the proposal exists, so deleting and nudging would have a marker to work on
    // if they were not blocked.
    editor->selectMarker (0);
    set().proposedMarkers = {15000};
    editor->setStatusText ({});

    // 30000 is far from both markers and the ends, so only the proposal can be the reason for the
    // refusal.
    editor->addMarker (30000);
    EXPECT_EQ (editor->getStatusText(), "APPLY or DISCARD the proposal before editing markers.");
    editor->setStatusText ({});
    editor->deleteMarker();
    editor->nudgeMarker (1, false);
    editor->stepMarker (1);
    EXPECT_EQ (editor->getStatusText(), "") << "the others are blocked silently";
    EXPECT_EQ (set().markers, (std::vector<int>{10000, 20000}));
    EXPECT_TRUE (steps().isEmpty());
}

// Applying replaces the markers and does not merge them, so 5000 is gone; two markers then make
// three slices. The undo brings back both lists together, as the proposal belongs to the state
// that the step restores.
TEST_F (SliceSetEditTest, UndoingApplyBringsTheProposalBack)
{
    show (clickTrack (2.0));
    markers ({5000});
    set().proposedMarkers = {10000, 20000};
    editor->applyProposal();
    EXPECT_EQ (set().markers, (std::vector<int>{10000, 20000}));
    EXPECT_TRUE (set().proposedMarkers.empty());
    EXPECT_EQ (steps(), juce::StringArray ("Apply slices"));
    EXPECT_EQ (editor->getStatusText(), "3 slices. Drag a slice onto a pad, or use ALL SLICES TO PADS.");

    processor->getUndoManager().undo();
    EXPECT_EQ (set().markers, (std::vector<int>{5000}));
    EXPECT_EQ (set().proposedMarkers, (std::vector<int>{10000, 20000}));
    EXPECT_TRUE (editor->hasProposal());
}

TEST_F (SliceSetEditTest, DeleteClearAndDiscard)
{
    show (clickTrack (2.0));
    markers ({10000, 20000, 30000});
    // A text of the test's own, which shows that the call below leaves the status line untouched.
    editor->setStatusText ("before");
    editor->deleteMarker(); // nothing selected: nothing, and no message
    EXPECT_EQ (set().markers.size(), 3u);
    EXPECT_EQ (editor->getStatusText(), "before");
    EXPECT_TRUE (steps().isEmpty());

    editor->selectMarker (1);
    editor->deleteMarker();
    EXPECT_EQ (set().markers, (std::vector<int>{10000, 30000}));
    // Deleting leaves nothing selected, so the neighbour is not taken over as the next one to
    // delete.
    EXPECT_EQ (editor->getSelectedMarker(), -1);

    editor->clearAllMarkers();
    EXPECT_TRUE (set().markers.empty());
    EXPECT_EQ (editor->getStatusText(), "All markers removed (Ctrl+Z restores them).");
    EXPECT_EQ (steps(), juce::StringArray ({"Delete marker", "Clear markers"}));

    // It always answers with its message, but with no proposal there is no change to record, and
    // the count stays at two.
    editor->discardProposal(); // also without a proposal
    EXPECT_EQ (editor->getStatusText(), "Proposal discarded.");
    EXPECT_EQ (steps().size(), 2);
}

TEST_F (SliceSetEditTest, NudgeAndTypedMarker)
{
    show (clickTrack (2.0));
    markers ({10000, 20000});
    editor->selectMarker (0);
    editor->nudgeMarker (1, false);
    EXPECT_EQ (set().markers[0], 10001);
    // From 10001 down by 441 frames to 9560, where the plain nudge before moved by a single frame.
    editor->nudgeMarker (-1, true); // 10 ms at 44.1 kHz
    EXPECT_EQ (set().markers[0], 10001 - 441);

    // The cast is not checked at run time, so the control of this name has to be a NudgeField.
    auto& field = static_cast<tsr::ui::NudgeField&> (control ("SELECTED MARKER")).field();
    ASSERT_NE (field.onTextEntered, nullptr);
    EXPECT_TRUE (field.onTextEntered ("12000"));
    EXPECT_EQ (set().markers[0], 12000);
    EXPECT_FALSE (field.onTextEntered ("oops")) << "no digit: refused";
    // Text that is a number is accepted even if it cannot be met exactly: the marker stops at
    // 19968 and does not pass the one at 20000, so the order of the list holds.
    EXPECT_TRUE (field.onTextEntered ("30000")); // clamped 32 before its neighbour
    EXPECT_EQ (set().markers[0], 20000 - 32);
    // Four steps for five entries, as the refused text records none.
    EXPECT_EQ (steps(), juce::StringArray ({"Nudge marker", "Nudge marker", "Set marker", "Set marker"}));
    EXPECT_EQ (field.getText(), "1 / 2   " + tsr::ui::formatSeconds ((20000 - 32) / 44100.0));
}

TEST_F (SliceSetEditTest, TheHistoryCountsMarkersOnly)
{
    show (clickTrack (2.0));
    std::vector<int> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back (i * 5000);
    markers (ten);
    set().proposedMarkers.clear();
    auto& history = processor->getUndoManager();
    history.clearUndoHistory();
    editor->addMarker (52500);
    // JUCE's undo manager adds up the size each action reports and uses the sum to limit its
    // history. This step reports the 10 markers before, the 11 after and 1 for itself.
    EXPECT_EQ (history.getNumberOfUnitsTakenUpByStoredCommands(), 10 + 11 + 1);
}

// An end of 0 stands for the end of the sample. In the second case the start is asked to go to
// 88200 and stops at 88136, 64 before that end; in the third the end is pushed from 1010 to 1064.
TEST_F (SliceSetEditTest, RangeEditsKeep64Frames)
{
    show (clickTrack (2.0));
    // start position, end position -> start, end
    constexpr std::array<std::array<int, 4>, 4> cases{{
        {-50, length, 0, length},
        {length, length, length - 64, length},
        {1000, 1010, 1000, 1064},
        {1000, length + 500, 1000, length},
    }};
    for (const auto& c : cases)
    {
        set().start = 0;
        set().end = 0;
        // The start is set first, while the end is still 0, and the end is then clamped against
        // the new start.
        editor->setRangeStart (c[0]);
        editor->setRangeEnd (c[1]);
        EXPECT_EQ (set().start, c[2]) << c[0];
        EXPECT_EQ (set().end, c[3]) << c[1];
    }
}

// The steps work on the processor's slice store and need no editor. The key is copied beforehand
// because the editor can no longer be asked for it.
TEST_F (SliceSetEditTest, UndoAfterTheEditorIsGone)
{
    show (clickTrack (2.0));
    const auto key = editor->getSampleKey();
    editor->addMarker (10000);
    editor->addMarker (20000);
    editor.reset();
    auto& history = processor->getUndoManager();
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor->sliceStore[key].markers, (std::vector<int>{10000}));
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (processor->sliceStore[key].markers, (std::vector<int>{10000, 20000}));
}

// A marker added before COLLECT and undone after it comes off the set shown then, the one under
// the copy's path, and comes back there with the redo; the set under the source's path, which
// no sample names any more, is left alone.
TEST_F (SliceSetEditTest, AStepBeforeCollectWritesTheCopysSet)
{
    tsr::test::TempFolder folder;
    const auto source = folder.file ("A/loop.wav").getFullPathName();
    const auto copy = folder.file ("Collected/loop.wav").getFullPathName();
    auto sample = clickTrack (2.0);
    sample->file = juce::File (source);
    show (sample);
    {
        // The block lets go of the lock before the editor is used again.
        const juce::ScopedLock sl (processor->padTable.getLock());
        processor->padTable.pad (0).filePath = processor->padTable.pad (0).samplePath = source;
    }
    ASSERT_EQ (editor->getSampleKey(), source);
    editor->addMarker (20000);

    tsr::CollectResult collected;
    // No file is copied here; the pair of paths is all that the relinking is given.
    collected.pairs.push_back ({source, copy});
    processor->projectJobs.relinkCollected (collected);
    // set() goes by the key of the sample the editor shows, so the pad is opened again to reach
    // the set under the copy's path.
    editor->openPad (0, tsr::ui::SampleEditor::chop);
    ASSERT_EQ (editor->getSampleKey(), copy);
    ASSERT_EQ (set().markers, (std::vector<int>{20000}));

    auto& history = processor->getUndoManager();
    ASSERT_TRUE (history.undo());
    EXPECT_TRUE (set().markers.empty());
    EXPECT_EQ (processor->sliceStore[source].markers, (std::vector<int>{20000}));
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (set().markers, (std::vector<int>{20000}));
}

TEST_F (SliceSetEditTest, SourceBpmFieldAndWheel)
{
    show (clickTrack (2.0, 44100.0, 100.0));
    auto& field = static_cast<tsr::ui::ValueField&> (control ("SOURCE BPM"));
    EXPECT_FALSE (field.onTextEntered ("301"));
    EXPECT_TRUE (field.onTextEntered ("120abc"));
    EXPECT_EQ (set().bpm, 120.0);
    EXPECT_EQ (field.getText(), "120.00");
    // A plain nudge moves the tempo by 0.5 and a fine one by 0.01, so 120 becomes 120.5 and then
    // 120.49.
    field.onNudge (1, false);
    EXPECT_EQ (set().bpm, 120.5);
    field.onNudge (-1, true);
    EXPECT_DOUBLE_EQ (set().bpm, 120.49);
    // Automatic is stored as a tempo of 0.
    EXPECT_TRUE (field.onTextEntered ("auto"));
    EXPECT_EQ (set().bpm, 0.0);
    EXPECT_TRUE (steps().isEmpty()) << "settings are no undo steps";
}
} // namespace
