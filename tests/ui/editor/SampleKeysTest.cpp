// NEW+, COPY, PASTE, CLEAR, PAD CHAIN and PLAY WITH FX on the real processor: what each key
// asks, what one undo brings back, and which pad the answer of a question acts on.
#include "EditorTestSupport.h"
#include "PadTestSupport.h"
#include "support/MessagePump.h"

namespace
{
using SampleKeys = tsr::test::EditorFixture;

/** Answers the open question with the choice and waits until its answer has arrived. */
void answer (tsr::TSREditor& e, int choice)
{
    // An ASSERT in a void helper returns from the helper alone: with no question open the test
    // records the failure and carries on with its next line.
    auto& overlay = e.getAskOverlay();
    ASSERT_TRUE (overlay.isVisible());
    // The index picks the key: in NEW PROJECT? 0 keeps the samples, 1 clears all and 2 cancels.
    // The answer comes as a posted message, so the caller sees its effects only once the messages
    // have run.
    overlay.getKey (choice).onClick();
    ASSERT_TRUE (tsr::test::runPostedMessages());
}

/** The chassis key with this text on its cap. */
tsr::ui::HardwareButton& chassisKey (tsr::TSREditor& e, const juce::String& text)
{
    // Searches the direct children of the chassis and takes the first key with this text.
    for (auto* child : e.getChassis().getChildren())
        if (auto* key = dynamic_cast<tsr::ui::HardwareButton*> (child);
            key != nullptr && key->getButtonText() == text)
            return *key;
    // A missing key fails the test, but the reference returned must still name a live key, so the
    // caller goes on with the bank-add key.
    ADD_FAILURE() << "no key " << text;
    return e.getBankAddKey();
}

// The saved state as text, so that two whole projects can be compared with one string test. The UI
// branch is taken out first because editor settings may differ while the project is the same.
juce::String projectXml (tsr::TSRProcessor& p)
{
    auto tree = p.buildStateTree();
    tree.removeChild (tree.getChildWithName ("UI"), nullptr); // the editor's own settings
    return tree.toXmlString();
}

// Three rounds on one project: cancel, keep samples with an undo, then clear all. The pad, the
// pool slot and the third bank are set up so that each answer has something to keep or remove.
TEST_F (SampleKeys, NewProjectCancelKeepSamplesAndOneUndo)
{
    tsr::test::loadPad (*processor, 4);
    tsr::test::fillSlot (*processor, 9, "loop");
    processor->padTable.setNumBanks (3);
    auto& e = open();
    // Read after open(), so that anything the editor writes into the state on opening belongs to
    // the baseline too.
    const auto before = projectXml (*processor);

    chassisKey (e, "NEW+").onClick();
    EXPECT_EQ (e.getAskOverlay().getTitle(), juce::String ("NEW PROJECT?"));
    answer (e, 2); // CANCEL
    EXPECT_EQ (projectXml (*processor), before);
    // Holds for the setup as well: loading the pad, filling the slot and setting the banks left no
    // undo step.
    EXPECT_FALSE (processor->getUndoManager().canUndo());

    e.pressNewProject();
    answer (e, 0); // KEEP SAMPLES
    EXPECT_FALSE (processor->padTable.hasSample (4));
    EXPECT_EQ (processor->padTable.getNumBanks(), tsr::PadTable().getNumBanks()) << "a new project's banks";
    {
        // The lock covers just this read and is released before the undo below runs.
        const juce::ScopedLock lock (processor->sampleBanks.getLock());
        EXPECT_EQ (processor->sampleBanks.slot (9).name, juce::String ("loop")) << "the sample banks stay";
    }
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), juce::String ("New project"));
    EXPECT_EQ (e.selectedPad(), 0);
    // Also prepares the last round, which starts from the full project again.
    processor->getUndoManager().undo();
    EXPECT_EQ (projectXml (*processor), before) << "one undo brings the whole project back";

    e.pressNewProject();
    answer (e, 1); // CLEAR ALL
    const juce::ScopedLock lock (processor->sampleBanks.getLock());
    EXPECT_EQ (processor->sampleBanks.slot (9).state, tsr::LoadState::empty);
}

// Pad 0 is the source, pad 1 the empty target and pad 2 the loaded one; pad names count from one,
// so pad 2 is A03.
TEST_F (SampleKeys, PasteAsksOnlyOnALoadedPadAndPastesOnThePadOfThePress)
{
    tsr::test::loadPad (*processor, 0);
    tsr::test::loadPad (*processor, 2);
    auto& e = open();
    e.selectPad (0);
    processor->padEdits.copyPad (0);

    e.selectPad (1); // empty: pasted at once
    e.pressPaste();
    EXPECT_FALSE (e.getAskOverlay().isVisible());
    EXPECT_TRUE (processor->padTable.hasSample (1));

    e.selectPad (2); // loaded: asks first
    e.pressPaste();
    EXPECT_EQ (e.getAskOverlay().getTitle(), juce::String ("REPLACE A03?"));
    e.selectPad (5); // the selection moves while the question is open
    // The question was asked for pad 2 while pad 5 is selected now. The paste must use the pad
    // remembered at the press, or A06 would be overwritten unasked.
    answer (e, 0);
    EXPECT_EQ (processor->getStatus().text, juce::String ("Pasted into A03"));
    EXPECT_FALSE (processor->padTable.hasSample (5));
}

TEST_F (SampleKeys, CopyPasteOfAPadIsOneUndoStep)
{
    tsr::test::loadPad (*processor, 0);
    // A value set on the source alone, so finding -6 on pad 7 shows that the settings travel with
    // the sample.
    processor->padTable.setParam (0, 0, -6.0f);
    auto& e = open();
    e.selectPad (0);
    chassisKey (e, "COPY").onClick();
    EXPECT_EQ (processor->getStatus().text, juce::String ("Copied A01"));
    e.selectPad (7);
    chassisKey (e, "PASTE").onClick();
    EXPECT_TRUE (processor->padTable.hasSample (7));
    EXPECT_FLOAT_EQ (processor->padTable.param (7, 0), -6.0f);
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), juce::String ("Paste pad"));
    processor->getUndoManager().undo();
    EXPECT_FALSE (processor->padTable.hasSample (7));
    // One undo empties the history, so COPY made no step and PASTE did not split sample and
    // settings into two.
    EXPECT_FALSE (processor->getUndoManager().canUndo()) << "one step only";

    e.selectPad (0);
    chassisKey (e, "CLEAR").onClick();
    EXPECT_FALSE (processor->padTable.hasSample (0));
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), juce::String ("Clear pad"));
}

TEST_F (SampleKeys, PadChainWithoutAUsableSampleWarnsAndKeepsThePadChain)
{
    tsr::test::loadPad (*processor, 0);
    auto& e = open();
    e.selectPad (0);
    e.pressPadChain();
    // The pad has a sample, but no pool slot holds it, so there is no slot chain to switch to and
    // the press leaves -1, no slot selected.
    EXPECT_EQ (e.getBankView().selectedSampleSlot, -1);
    EXPECT_EQ (processor->getStatus().text,
               juce::String ("Ctrl+click a sample first: FX then edits its chain."));
    EXPECT_EQ (processor->getStatus().level, tsr::StatusLine::warning);

    // The pad's sample in a slot of the pool: that slot's chain; a second press goes back.
    tsr::test::fillSlot (*processor, 12, "kick");
    // The slot is copied out under the lock and its asset then put on the pad, so pad and slot
    // share the very same sample object.
    tsr::SampleSlot slot;
    {
        const juce::ScopedLock lock (processor->sampleBanks.getLock());
        slot = processor->sampleBanks.slot (12);
    }
    processor->padTable.setPadSample (0, slot.asset, 0, 0);
    e.pressPadChain();
    EXPECT_EQ (e.getBankView().selectedSampleSlot, 12);
    // Chains are numbered by table row: slot 12 has its chain at firstSlotRow + 12, apart from the
    // rows of the pads.
    EXPECT_EQ (e.fxChain(), tsr::PadTable::firstSlotRow + 12);
    e.pressPadChain();
    EXPECT_EQ (e.getBankView().selectedSampleSlot, -1);
}

TEST_F (SampleKeys, PlayWithFxOnAnEmptyPadWarns)
{
    auto& e = open();
    e.selectPad (3);
    e.playWithFx();
    EXPECT_EQ (processor->getStatus().text, juce::String ("A04 is empty."));
    // An empty pad starts no note, so no note-off may be left waiting.
    EXPECT_EQ (machine.pendingCalls(), 0);

    tsr::test::loadPad (*processor, 3, 44100);
    e.playWithFx();
    EXPECT_EQ (machine.pendingCalls(), 1) << "the note-off waits for the region's length";
    e.stopAudition();
    // Stopping by hand must also drop the waiting note-off, or it would fire later into whatever
    // plays then.
    EXPECT_EQ (machine.pendingCalls(), 0);
}

} // namespace
