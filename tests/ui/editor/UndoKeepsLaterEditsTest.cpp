// An undo step writes back only what its own edit changed: an edit made after it outside the
// history (a setting, a learned binding, a collected file) stays when the step is undone, and
// Ctrl+Z then Ctrl+Y gives back the saved project byte for byte as it was before Ctrl+Z. A
// region moved with QUICK EDIT is a step of its own, so Ctrl+Z takes it back and not the
// paste before it.
#include "EditorTestSupport.h"

#include "engine/model/PadParamRules.h"
#include "processor/EditHistory.h"
#include "processor/PoolSlotAction.h"
#include "processor/ProjectResetAction.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "ui/editors/SliceEditAction.h"
#include "ui/look/MouseEvents.h"

#include <array>
#include <functional>

namespace
{
using tsr::test::EditorFixture;

class UndoKeepsLaterEdits : public EditorFixture
{
protected:
    /** A sample of known frames that names a file in the test's folder. */
    tsr::SampleAsset::Ptr sample (const juce::String& name, int frames) const
    {
        // The frames repeat a ramp from 0 to 0.49 every 50 frames. Nothing is written to disk
        // here: the asset only carries the path, which the COLLECT case later names again when it
        // relinks the file.
        juce::AudioBuffer<float> audio (1, frames);
        for (int i = 0; i < frames; ++i)
            audio.setSample (0, i, (float)(i % 50) / 100.0f);
        return new tsr::SampleAsset (audio, 44100.0, name, folder.file (name + ".wav"));
    }

    /** The project as the host would save it. */
    juce::MemoryBlock savedProject()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    /** The project's text in a saved block: after the magic and the length, before the NUL. */
    static juce::String textOf (const juce::MemoryBlock& block)
    {
        // Eight bytes in front and one at the end make nine, so a block of nine bytes or fewer
        // holds no text and gives an empty string. The text is used only for the message of a
        // failed comparison.
        return block.getSize() > 9
                   ? juce::String::fromUTF8 ((const char*)block.getData() + 8, (int)block.getSize() - 9)
                   : juce::String();
    }

    // Hands the key to the editor as Ctrl plus the letter and then runs the posted messages, so
    // that work the key put off is done before the caller looks at the project. Returns whether
    // the editor took the key.
    bool press (juce::juce_wchar key)
    {
        const bool taken = editor->keyPressed (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, key));
        tsr::test::runPostedMessages();
        return taken;
    }

    // Copies the record while the table's lock is held, so the caller can read the copy after the
    // lock is released.
    tsr::PadRecord record (int pad) const
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        return processor->padTable.pad (pad);
    }

    tsr::test::TempFolder folder;
};

TEST_F (UndoKeepsLaterEdits, UndoLeavesLaterEditsAndRedoGivesBackTheProjectAsItWas)
{
    const int pan = tsr::paramIndexForId ("pan");
    const int cutoff = tsr::paramIndexForId ("flt_cut");
    constexpr int slotRow = tsr::PadTable::firstSlotRow;
    // The slice store is keyed by the full path of a file. The slice case needs only this key and
    // loads no sample.
    const juce::String key = folder.file ("loop.wav").getFullPathName();

    // The parts run in the order step, later, Ctrl+Z, afterUndo, Ctrl+Y. The lambdas capture this
    // and fetch the processor when they are called, because the loop makes a new processor for
    // each case and a stored pointer would dangle.
    struct Case
    {
        const char* name;
        std::function<void()> step;      // recorded in the history
        std::function<void()> later;     // done afterwards
        std::function<void()> afterUndo; // what Ctrl+Z leaves
    };
    // In the first case the later edit is itself recorded, so Ctrl+Z takes back that edit and
    // leaves the step. In the other five the later edit stays outside the history, so Ctrl+Z takes
    // back the step and the later edit must survive.
    const std::array<Case, 6> cases{{
        {"QUICK EDIT END after a paste",
         [this]
         {
             processor->padEdits.setPadSample (0, sample ("kick", 8000), 0, 0, -1, "Load", true);
             processor->padEdits.copyPad (0);
             processor->padEdits.pastePad (1);
         },
         [this]
         {
             // A turn of the END jog by hand: twenty detents, then the button comes up.
             auto& jog = editor->getRegionJog (true);
             // The jog acts on the selected pad, which the loop below sets to 1, the target of the
             // paste. Letting the button go ends the gesture; the move has to be a step of its own
             // by then, or Ctrl+Z would reach the paste. A failed ASSERT leaves only this lambda,
             // and the test goes on.
             jog.onTurn (-20, false);
             jog.mouseUp (tsr::test::mouseAt (jog, {5.0f, 5.0f}));
             ASSERT_LT (processor->padTable.row (1).regionEnd.load(), 8000);
         },
         [this]
         {
             EXPECT_NE (record (1).asset, nullptr) << "the paste stays";
             EXPECT_EQ (processor->padTable.row (1).regionEnd.load(), 8000) << "the region edit went";
         }},
        {"MIDI learn after NEW",
         [this, pan]
         {
             // Set before the reset, so the state tree built for the action contains it. The tree
             // is an argument of the action and thus complete before perform empties the project.
             processor->padTable.setParam (5, pan, 0.5f);
             auto& history = processor->getUndoManager();
             tsr::EditHistory::begin (history, "New project");
             tsr::EditHistory::perform (
                 history,
                 std::make_unique<tsr::ProjectResetAction> (*processor, processor->buildStateTree(), false),
                 "New project");
         },
         [this, cutoff]
         {
             // Bound after NEW, so the state tree kept by the action knows nothing of it. An undo
             // that put the whole tree back would lose this binding.
             tsr::MidiMapping::Binding cc;
             cc.source = tsr::MidiMapping::Source::controlChange;
             cc.number = 74;
             cc.target.kind = tsr::MidiMapping::TargetKind::padParam;
             cc.target.index = cutoff;
             processor->midiMapping.addBinding (cc);
         },
         [this, pan]
         {
             EXPECT_EQ (processor->padTable.param (5, pan), 0.5f) << "the project is back";
             EXPECT_EQ (processor->midiMapping.bindings().size(), 1u) << "the learned binding stays";
         }},
        {"a sample slot's effects after its rename",
         [this]
         {
             processor->poolEdits.addToSampleBanks (sample ("loop", 4000));
             // Both captures cover the whole slot and differ only in the name and its flag. Undo
             // may write back just that difference, or the effects set afterwards would go with
             // it.
             const auto before = processor->poolEdits.capturePoolSlot (0);
             auto after = before;
             after.sampleSlot.name = "Groove";
             after.sampleSlot.customName = true;
             auto& history = processor->getUndoManager();
             tsr::EditHistory::begin (history, "Rename sample");
             tsr::EditHistory::perform (
                 history, std::make_unique<tsr::PoolSlotAction> (*processor, 0, before, std::move (after)),
                 "Rename sample");
         },
         [this, cutoff]
         {
             // Two kinds of later change to the slot's row: a parameter value and the order of the
             // chain. The checks after the undo look at each of them.
             processor->padTable.setParam (slotRow, cutoff, 800.0f);
             processor->padTable.moveChainSlot (slotRow, 0, 9);
         },
         [this, cutoff]
         {
             const juce::ScopedLock sl (processor->sampleBanks.getLock());
             EXPECT_EQ (processor->sampleBanks.slot (0).name, "loop");
             EXPECT_EQ (processor->padTable.param (slotRow, cutoff), 800.0f) << "the effects stay";
             EXPECT_NE (processor->padTable.row (slotRow).chainOrder.load(), tsr::ChainOrder::identityWord);
         }},
        {"slice settings after a marker",
         [this, key]
         {
             auto& store = processor->sliceStore;
             // A copy, taken before the marker goes in. The store already holds the new marker
             // when the action is performed, so the action is given both states and perform finds
             // the later one in place.
             const tsr::SliceSet before = store[key];
             store[key].markers = {1000};
             auto& history = processor->getUndoManager();
             tsr::EditHistory::begin (history, "Add marker");
             tsr::EditHistory::perform (history,
                                        std::make_unique<tsr::ui::SliceEditAction> (
                                            history, store, key, before, store[key], nullptr),
                                        "Add marker");
         },
         [this, key]
         {
             // Six fields of the same set that the action holds complete copies of. Writing the
             // earlier copy back as a whole would reset all six, so the undo has to confine itself
             // to the markers.
             auto& set = processor->sliceStore[key];
             set.bpm = 128.0;
             set.mode = tsr::SliceSet::gridMode;
             set.grid = 4;
             set.sens = 0.8f;
             set.snapGrid = true;
             set.snapZero = false;
         },
         [this, key]
         {
             const auto set = processor->sliceStore[key];
             EXPECT_TRUE (set.markers.empty()) << "the marker went";
             EXPECT_EQ (set.bpm, 128.0);
             EXPECT_EQ (set.mode, tsr::SliceSet::gridMode);
             EXPECT_EQ (set.grid, 4);
             EXPECT_EQ (set.sens, 0.8f);
             EXPECT_TRUE (set.snapGrid);
             EXPECT_FALSE (set.snapZero);
         }},
        {"BARS after a note",
         [this]
         {
             auto& edits = processor->sequenceEdits;
             // The capture of lane 3 has to come before addEvent, since the commit records the
             // difference from it. The later parts look at pattern 0, which is the one captured in
             // a new processor.
             const auto before = edits.captureSequence ({3}, -1);
             processor->sequencerModel.getPattern (before.pattern).addEvent (3, {960, 240, 100, false});
             ASSERT_TRUE (edits.commitSequenceEdit (before, "Add note", true));
         },
         [this] { processor->sequencerModel.getPattern (0).bars.store (4); },
         [this]
         {
             const auto& pattern = processor->sequencerModel.getPattern (0);
             EXPECT_EQ (pattern.laneCount (3), 0) << "the note went";
             EXPECT_EQ (pattern.bars.load(), 4) << "the length stays";
         }},
        {"COLLECT after a load",
         [this]
         { processor->padEdits.setPadSample (2, sample ("snare", 3000), 0, 0, -1, "Load snare.wav", true); },
         [this]
         {
             // The pair of old and new path is made by hand, so no file has to be copied. The
             // saved project then names the collected path, and a redo that loaded the pad with
             // its old path would fail the comparison at the end.
             tsr::CollectResult collected;
             collected.pairs.push_back ({folder.file ("snare.wav").getFullPathName(),
                                         folder.file ("Samples/snare.wav").getFullPathName()});
             processor->projectJobs.relinkCollected (collected);
         },
         [this] { EXPECT_EQ (record (2).filePath, "") << "the load went"; }},
    }};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The editor works on the processor and has to be gone before the processor is replaced.
        // Each case thus starts with an empty history and an untouched project.
        editor.reset();
        processor = std::make_unique<tsr::TSRProcessor>();
        processor->padTable.setSelectedPad (1);
        open();

        c.step();
        c.later();
        // Taken after the later edit and before Ctrl+Z: this is the state that Ctrl+Y has to
        // restore completely, later edit included.
        const auto before = savedProject();

        ASSERT_TRUE (press ('z'));
        c.afterUndo();
        ASSERT_TRUE (press ('y'));
        const auto after = savedProject();
        // Compared as a plain bool, so a failure prints the two projects as readable text and not
        // as raw bytes.
        EXPECT_TRUE (after == before) << textOf (before) << "\n\n" << textOf (after);
    }
}

} // namespace
