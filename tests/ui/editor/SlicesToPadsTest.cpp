// Slices onto pads: the REPLACE question, CLICK PADS, the plan that never wraps, the NOT ENOUGH
// FREE PADS choices, one undo step for a plan (the source tempo included), RANGE TO PAD, the
// pads' badges and the slice drag's texts. Slices are equal parts of a sine with known frames.
#include "SliceTestSupport.h"
#include "ui/look/DragDescriptions.h"

#include <array>

namespace
{
using tsr::PadTable;
using tsr::test::SliceFixture;

// Index handed to padTable.param and setParam. The tests give it a known value first, so a tempo
// written by an assignment can be told from one left alone.
constexpr int sourceBpmParam = 22;

// Adds nothing to the fixture; its own type only gives these tests a suite name. Each test gets a
// fresh processor, services and editor, but the rounds of a loop inside one test share them, so
// the loops reset what they depend on.
class SlicesToPadsTest : public SliceFixture
{
};

// All rounds use pad 5 and slice index 2 of four 4800-frame slices, which is frames 9600 to 14400.
// The texts count from one: slice #3 on A06.
TEST_F (SlicesToPadsTest, ReplaceIsAskedOnlyForAPadThatHoldsASound)
{
    // what the pad holds -> asked
    struct Case
    {
        const char* holds;
        bool asked;
    };
    const std::array<Case, 3> cases{{{"nothing", false}, {"sample", true}, {"missing file", true}}};
    for (const auto& c : cases)
    {
        // The round before left slice #3 on this pad, so it has to be emptied or the "nothing" and
        // "missing file" cases would not be what they say.
        processor->padTable.clearPad (5);
        {
            const juce::ScopedLock sl (processor->padTable.getLock());
            processor->padTable.pad (5).clearContent();
        }
        // ask() leaves its callback in answer until something takes it. Cleared here, a callback
        // found after assignSlice can only come from this round.
        services.answer = nullptr;
        showEqual (4, 4800);
        const juce::String holds (c.holds);
        if (holds == "sample")
        {
            processor->padTable.setPadSample (5, tsr::test::sineAsset (1000, 50), 0, 0);
            // The label is set after the sample, under the table's lock, because the question
            // quotes it.
            const juce::ScopedLock sl (processor->padTable.getLock());
            processor->padTable.pad (5).label = "Kick";
        }
        else if (holds == "missing file")
        {
            const juce::ScopedLock sl (processor->padTable.getLock());
            // No sample is set here, only a state and a path. That must be enough to bring the
            // question, which then names the sound by its file name without folder and extension.
            processor->padTable.pad (5).state = tsr::LoadState::fileMissing;
            processor->padTable.pad (5).filePath = "/gone/Snare.wav";
        }

        editor->assignSlice (2, 5);
        EXPECT_EQ (services.answer != nullptr, c.asked) << c.holds;
        if (!c.asked)
        {
            EXPECT_EQ (padPlays (5), (std::array<int, 3>{9600, 14400, 2})) << c.holds;
            EXPECT_EQ (editor->getStatusText(), "Slice #3 -> A06   (Ctrl+Z undoes)");
            continue;
        }
        EXPECT_EQ (services.askedTitle, "REPLACE A06?");
        EXPECT_EQ (services.askedChoices, (juce::StringArray{"REPLACE", "KEEP"}));
        EXPECT_EQ (services.askedMessage, holds == "sample"
                                              ? "A06 already holds \"Kick\". Replace it with slice #3?"
                                              : "A06 already holds \"Snare\". Replace it with slice #3?");
        // answerWith moves the callback out and clears it, so a copy is kept to answer the same
        // question twice: first KEEP, then REPLACE.
        auto keep = services.answer;
        ASSERT_TRUE (services.answerWith ("KEEP"));
        // padPlays gives -1 for a pad whose asset is not the shown one, so this proves that KEEP
        // left the slice off the pad.
        EXPECT_EQ (padPlays (5)[2], -1) << c.holds;
        services.answer = keep;
        ASSERT_TRUE (services.answerWith ("REPLACE"));
        EXPECT_EQ (padPlays (5), (std::array<int, 3>{9600, 14400, 2})) << c.holds;
    }
}

TEST_F (SlicesToPadsTest, ClickPadsWalksTheSlicesToAllSlicesAssigned)
{
    showEqual (3, 4800);
    editor->startClickPads();
    EXPECT_EQ (editor->getAssignMode(), 1);
    EXPECT_EQ (editor->getStatusText(),
               "Click the pad for slice #1, then the next pad for the next slice... Esc stops.");
    // Pad 40 is not among the pads pressed below; it stands for a pad that is merely on offer.
    EXPECT_EQ (editor->padBadge (40), "PICK");

    // pad pressed -> selected slice after it, status
    const std::array<std::pair<int, const char*>, 3> presses{
        {{7, "Slice #1 -> A08   (Ctrl+Z undoes)"}, {2, "Slice #2 -> A03   (Ctrl+Z undoes)"}, {9, "All slices assigned."}}};
    // Each press is swallowed (true) and puts the current slice on the pad, in slice order
    // whatever the pad order. The third press uses up the slices, so its status is the closing one
    // and the mode falls back to 0.
    for (size_t i = 0; i < presses.size(); ++i)
    {
        EXPECT_TRUE (editor->interceptPadPress (presses[i].first));
        EXPECT_EQ (editor->getStatusText(), presses[i].second) << i;
    }
    EXPECT_EQ (editor->getAssignMode(), 0);
    EXPECT_EQ (padPlays (7), (std::array<int, 3>{0, 4800, 0}));
    EXPECT_EQ (padPlays (2), (std::array<int, 3>{4800, 9600, 1}));
    EXPECT_EQ (padPlays (9), (std::array<int, 3>{9600, 14400, 2}));
    // One step per press, unlike a confirmed plan, which is a single step.
    EXPECT_EQ (undoSteps().size(), 3);
    EXPECT_FALSE (editor->interceptPadPress (3)) << "mode 0 lets the pad play";
}

TEST_F (SlicesToPadsTest, ThePlanStartsAtTheSelectedPadAndNeverWraps)
{
    // selected pad, pads in use -> planned pads, missing
    struct Case
    {
        int selected;
        std::vector<int> used;
        std::vector<int> planned;
        int missing;
    };
    // The plan walks upwards from the selected pad and skips pads in use. From pad 4 with 5 and 6
    // taken, four slices land on 4, 7, 8 and 9. From 13 only three pads remain before the end, so
    // one slice is missing.
    const std::vector<Case> cases{
        {0, {}, {0, 1, 2, 3}, 0},
        {4, {5, 6}, {4, 7, 8, 9}, 0},
        {13, {}, {13, 14, 15}, 1}, // pads 0..12 are free, and stay unplanned
        {15, {15}, {}, 4},
    };
    for (const auto& c : cases)
    {
        // One bank makes pad 15 the last one, which is what the cases from 13 and 15 run into.
        processor->padTable.setNumBanks (1);
        for (int pad = 0; pad < 16; ++pad)
            processor->padTable.clearPad (pad);
        for (int pad : c.used)
            processor->padTable.setPadSample (pad, tsr::test::sineAsset (500, 50), 0, 0);
        services.selected = c.selected;
        services.answer = nullptr;
        showEqual (4, 4800);
        editor->buildPlan();
        std::vector<int> planned;
        for (const auto& entry : editor->getPlan())
            planned.push_back (entry.pad);
        EXPECT_EQ (planned, c.planned) << c.selected;
        // A plan that fits goes straight to the preview, mode 2, without asking. Otherwise the
        // question must open with the number of slices left over.
        if (c.missing == 0)
        {
            EXPECT_EQ (editor->getAssignMode(), 2);
            EXPECT_EQ (services.answer, nullptr);
        }
        else
        {
            EXPECT_EQ (services.askedTitle, "NOT ENOUGH FREE PADS");
            EXPECT_TRUE (services.askedMessage.startsWith (juce::String (c.missing) + " of 4 slices do not fit"));
        }
        // Drops the preview or what is left of the question's plan, so the next round starts from
        // mode 0.
        editor->cancelAssign();
    }
}

TEST_F (SlicesToPadsTest, NotEnoughFreePadsOffersWhatCanBeDone)
{
    // banks, first pad, slices -> choices
    struct Case
    {
        int banks;
        int selected;
        int slices;
        juce::StringArray choices;
    };
    // The banks needed are the missing slices divided by 16, rounded up. From pad 12 of one bank,
    // 4 of 24 slices fit and 20 are missing, hence 2 banks. CREATE is offered only while the total
    // stays within 26: 24 + 2 passes, 25 + 2 and 26 + 1 do not.
    const std::vector<Case> cases{
        {1, 14, 4, {"CREATE 1 BANK", "CHOOSE PADS", "ASSIGN WHAT FITS", "CANCEL"}},
        {1, 12, 24, {"CREATE 2 BANKS", "CHOOSE PADS", "ASSIGN WHAT FITS", "CANCEL"}},
        {25, 25 * 16 - 2, 19, {"CHOOSE PADS", "ASSIGN WHAT FITS", "CANCEL"}}, // 17 missing: 27 banks
        {24, 24 * 16 - 1, 18, {"CREATE 2 BANKS", "CHOOSE PADS", "ASSIGN WHAT FITS", "CANCEL"}}, // 26 banks
        {26, 26 * 16 - 1, 3, {"CHOOSE PADS", "ASSIGN WHAT FITS", "CANCEL"}},
    };
    // Nothing is confirmed in these rounds, so the pads stay empty and only the bank count and
    // first pad decide what fits.
    for (const auto& c : cases)
    {
        processor->padTable.setNumBanks (c.banks);
        services.selected = c.selected;
        showEqual (c.slices, 480);
        editor->buildPlan();
        EXPECT_EQ (services.askedChoices, c.choices) << c.banks << " " << c.slices;
        editor->cancelAssign();
    }

    // Nothing planned at all: no ASSIGN WHAT FITS.
    processor->padTable.setNumBanks (25);
    // With all 400 pads full, 17 slices would need two banks, 27 in all, so CREATE is missing too.
    // With 16 slices one bank would do and CREATE would be back in the list.
    for (int pad = 0; pad < 25 * 16; ++pad)
        processor->padTable.setPadSample (pad, tsr::test::sineAsset (200, 50), 0, 0);
    services.selected = 0;
    showEqual (17, 480);
    editor->buildPlan();
    EXPECT_EQ (services.askedChoices, (juce::StringArray{"CHOOSE PADS", "CANCEL"}));
}

TEST_F (SlicesToPadsTest, NotEnoughFreePadsAnswers)
{
    // CREATE adds the banks and plans again; CHOOSE PADS starts CLICK PADS at the first slice that
    // did not fit; ASSIGN WHAT FITS previews the plan; CANCEL leaves.
    processor->padTable.setNumBanks (1);
    // Pads 6 to 15 take ten of the twelve slices. The two left over go to pads 16 and 17 once a
    // bank is added, which is why the plan ends at 17 with badge #12.
    services.selected = 6;
    showEqual (12, 480);
    editor->buildPlan();
    ASSERT_TRUE (services.answerWith ("CREATE 1 BANK"));
    EXPECT_EQ (processor->padTable.getNumBanks(), 2);
    EXPECT_EQ (editor->getAssignMode(), 2);
    EXPECT_EQ (editor->getPlan().size(), 12u);
    EXPECT_EQ (editor->getPlan().back().pad, 17);
    EXPECT_EQ (editor->padBadge (17), "#12");
    EXPECT_EQ (editor->padBadge (5), "");
    EXPECT_TRUE (editor->interceptPadPress (3)) << "the preview takes presses";
    // The press was taken by the preview, yet it must not assign anything to the pad.
    EXPECT_EQ (padPlays (3)[0], -1);
    editor->cancelAssign();

    // Going back to one bank makes the plan two slices short again. Indices 0 to 9 fit, so CHOOSE
    // PADS has to begin at index 10, slice #11.
    processor->padTable.setNumBanks (1);
    editor->buildPlan();
    ASSERT_TRUE (services.answerWith ("CHOOSE PADS"));
    EXPECT_EQ (editor->getAssignMode(), 1);
    EXPECT_EQ (editor->getSelectedSlice(), 10);
    EXPECT_EQ (editor->getStatusText(),
               "Click the pad for slice #11, then the next pad for the next slice... Esc stops.");
    editor->cancelAssign();

    editor->buildPlan();
    ASSERT_TRUE (services.answerWith ("ASSIGN WHAT FITS"));
    EXPECT_EQ (editor->getAssignMode(), 2);
    EXPECT_EQ (editor->getStatusText(), "Preview: 10 slices -> A07 ... A16 (shown on the pads). CONFIRM assigns them.");
    // Return confirms the preview, as confirmPlan does.
    EXPECT_TRUE (editor->handleKey (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (editor->getStatusText(), "10 slices assigned to A07 ... A16 (Ctrl+Z to undo).");
    EXPECT_EQ (padPlays (15), (std::array<int, 3>{9 * 480, 10 * 480, 9}));

    // Pads 6 to 15 now hold the slices just assigned, so this plan finds no free pad at all, and
    // CANCEL must still be there to leave it.
    editor->buildPlan();
    ASSERT_TRUE (services.answerWith ("CANCEL"));
    EXPECT_EQ (editor->getAssignMode(), 0);
    EXPECT_TRUE (editor->getPlan().empty());
}

TEST_F (SlicesToPadsTest, OneUndoTakesBackPadsParametersAndTheSourceTempo)
{
    showEqual (4, 4800, 93.5);
    services.selected = 16 * 0 + 2;
    // A tempo other than the set's 93.5 on every target pad gives undo a value to bring back that
    // can be recognised.
    for (int pad = 2; pad < 6; ++pad)
        processor->padTable.setParam (pad, sourceBpmParam, 120.0f);
    processor->padTable.setParam (3, 0, 0.25f); // a parameter of the pad's own, kept
    // Counted after the preparation, so that only what confirmPlan adds is measured.
    const auto before = undoSteps().size();

    editor->buildPlan();
    editor->confirmPlan();
    EXPECT_EQ (undoSteps().size(), before + 1);
    // JUCE lists undo descriptions newest first, so index 0 is the step just made.
    EXPECT_EQ (undoSteps()[0], "Assign slices");
    for (int pad = 2; pad < 6; ++pad)
    {
        // Pad 2 plays slice 0 from 0 to 4800, and so on up to pad 5 with slice 3 from 14400 to
        // 19200.
        EXPECT_EQ (padPlays (pad), (std::array<int, 3>{(pad - 2) * 4800, (pad - 1) * 4800, pad - 2}));
        EXPECT_FLOAT_EQ (processor->padTable.param (pad, sourceBpmParam), 93.5f);
    }
    EXPECT_FLOAT_EQ (processor->padTable.param (3, 0), 0.25f);

    // A single undo must take back regions and tempos together; if they were separate steps, one
    // of the two checks below would fail.
    processor->getUndoManager().undo();
    for (int pad = 2; pad < 6; ++pad)
    {
        EXPECT_EQ (padPlays (pad)[0], -1) << pad;
        EXPECT_FLOAT_EQ (processor->padTable.param (pad, sourceBpmParam), 120.0f) << pad;
    }
    processor->getUndoManager().redo();
    EXPECT_FLOAT_EQ (processor->padTable.param (4, sourceBpmParam), 93.5f);
    EXPECT_EQ (padPlays (4)[2], 2);
}

TEST_F (SlicesToPadsTest, SingleAssignmentIsOneStepWithItsTempo)
{
    showEqual (2, 4800, 140.0);
    processor->padTable.setParam (9, sourceBpmParam, 100.0f);
    // Pad 9 is empty, so no question comes between and the slice is assigned at once.
    editor->assignSlice (1, 9);
    EXPECT_EQ (undoSteps()[0], "Assign slice");
    EXPECT_FLOAT_EQ (processor->padTable.param (9, sourceBpmParam), 140.0f);
    processor->getUndoManager().undo();
    EXPECT_FLOAT_EQ (processor->padTable.param (9, sourceBpmParam), 100.0f);
    EXPECT_EQ (padPlays (9)[0], -1);
}

TEST_F (SlicesToPadsTest, RangeToPadTakesTheFlagsAndNoTempo)
{
    // flags (start, end) -> region on the selected pad
    struct Case
    {
        int start, end;
        std::array<int, 3> plays;
    };
    // The sample has 4 x 4800 = 19200 frames. An end of 0 means no flag and gives 19200, and an
    // end of 99999 is cut to the same 19200. The slice is -1 because a range belongs to no slice.
    const std::array<Case, 3> cases{{{1000, 9000, {1000, 9000, -1}},
                                     {500, 0, {500, 19200, -1}}, // no E flag: the sample's end
                                     {0, 99999, {0, 19200, -1}}}};
    for (const auto& c : cases)
    {
        showEqual (4, 4800, 100.0);
        {
            // The flags are written straight into the shown sample's set under the store's lock.
            // This has to follow showEqual, which makes the new asset whose key is used here.
            const juce::ScopedLock sl (processor->sliceStore.getLock());
            auto& set = processor->sliceStore[tsr::sampleKey (*asset)];
            set.start = c.start;
            set.end = c.end;
        }
        // Pad 20 is the fifth pad of the second bank, B05, so two banks are set up. From the
        // second round on it still holds the earlier range, and the new one must replace it
        // without an answer being given.
        services.selected = 20;
        processor->padTable.setNumBanks (2);
        // The set has a tempo of 100, so a 0 that survives rangeToPad shows that the tempo was not
        // carried over.
        processor->padTable.setParam (20, sourceBpmParam, 0.0f);
        editor->rangeToPad();
        EXPECT_EQ (padPlays (20), c.plays) << c.start << " " << c.end;
        EXPECT_EQ (editor->getStatusText(), "Range assigned to B05.");
        EXPECT_EQ (undoSteps()[0], "Range to pad");
        EXPECT_FLOAT_EQ (processor->padTable.param (20, sourceBpmParam), 0.0f);
    }
}

TEST_F (SlicesToPadsTest, EscAndCancelLeaveTheModes)
{
    showEqual (3, 4800);
    editor->startClickPads();
    EXPECT_TRUE (editor->handleKey (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (editor->getAssignMode(), 0);
    EXPECT_EQ (editor->getStatusText(), "Assignment cancelled.");
    editor->buildPlan();
    ASSERT_EQ (editor->getAssignMode(), 2);
    auto* cancel = dynamic_cast<juce::Button*> (editor->findControl ("CANCEL"));
    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();
    // triggerClick only posts a message; without running the loop briefly the button's action
    // would not have happened before the checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_EQ (editor->getAssignMode(), 0);
    EXPECT_TRUE (editor->getPlan().empty());
    EXPECT_EQ (editor->padBadge (0), "");
}

TEST_F (SlicesToPadsTest, TheDragOfASliceCarriesItsIndexFromNoughtAndSaysItFromOne)
{
    showEqual (3, 4800);
    EXPECT_EQ (tsr::ui::parseSliceDragId (juce::String (tsr::ui::sliceDragPrefix) + "0"), 0);
    juce::Component outside; // no drag container above it: nothing starts
    editor->dragSlice (0, outside);
    EXPECT_EQ (editor->getStatusText().contains ("Drop SLICE"), false);

    // JUCE looks for the drag container among the parents of the component a drag starts from, so
    // the editor is put inside one that is both a component and a container.
    struct Container : juce::Component, juce::DragAndDropContainer
    {
    } container;
    container.addAndMakeVisible (*editor);
    editor->dragSlice (0, editor->getSliceStrip());
    EXPECT_EQ (editor->getSelectedSlice(), 0);
    EXPECT_EQ (editor->getStatusText(), "Drop SLICE 1 on a pad. Hover a bank key to reach another bank.");
    // The container is a local and dies before the fixture's editor, so the editor is taken out
    // while both still exist.
    container.removeChildComponent (editor.get());
}

} // namespace
