// The sample-slot menu, built without being shown: what it offers for empty, missing and
// loaded slots, its tempo factors, and its undoable removal and renaming.
#include "EditorTestSupport.h"
#include "MenuItems.h"
#include "PadTestSupport.h"
#include "ui/editor/PadMenus.h"

#include <array>

namespace sample_slot_menu_test
{
using tsr::test::MenuItems;
namespace Ids = tsr::ui::SlotMenuIds;
using SampleSlotMenu = tsr::test::EditorFixture;

// Builds the menu from a snapshot taken at this moment and reads its items as data. Tests that act
// on a choice take their own snapshot for the handler.
MenuItems slotMenu (tsr::TSREditor& e, int slot)
{
    return MenuItems (e.buildSampleMenu (slot, e.takeSlotSnapshot (slot)));
}

// Returns a copy of the slot made under the lock, so callers can look at it without holding the
// lock. The asset is a shared pointer: changing a field through the copy changes the sample in the
// slot itself.
tsr::SampleSlot slotNow (tsr::TSRProcessor& p, int slot)
{
    const juce::ScopedLock lock (p.sampleBanks.getLock());
    return p.sampleBanks.slot (slot);
}

// One slot for each state: 0 is left empty, 1 has lost its file and 2 is loaded. Pad 5 is selected
// so that the item for the pad has a name to show, A06.
TEST_F (SampleSlotMenu, ItemsForEmptyMissingAndLoadedSlots)
{
    tsr::test::fillSlot (*processor, 1, "gone", tsr::LoadState::fileMissing);
    tsr::test::fillSlot (*processor, 2, "loop");
    auto& e = open();
    e.selectPad (5);

    struct Case
    {
        int slot;
        const char* header;
        // Some flags stand for several items: open covers CHOP, the chain and the pad item, and
        // rename covers removal too. The load flag chooses between the two captions and says
        // nothing about the item being enabled.
        bool load, open, relink, tempo, rename;
    };
    constexpr std::array<Case, 3> cases{{{0, "SAMPLE A01  -  empty", true, false, false, false, false},
                                         {1, "SAMPLE A02  -  gone", false, false, true, false, true},
                                         {2, "SAMPLE A03  -  loop", false, true, false, true, true}}};
    for (const auto& c : cases)
    {
        const auto menu = slotMenu (e, c.slot);
        EXPECT_EQ (menu.header(), juce::String (c.header));
        EXPECT_EQ (menu.text (Ids::load),
                   juce::String (c.load ? "Load a file here..." : "Load another file here..."));
        // These items stay in the menu and are greyed without a sample, whereas relink, tempo,
        // rename and remove are left out altogether, hence has() below.
        EXPECT_EQ (menu.enabled (Ids::openChop), c.open) << c.slot;
        EXPECT_EQ (menu.enabled (Ids::editChain), c.open) << c.slot;
        EXPECT_EQ (menu.enabled (Ids::toPad), c.open) << c.slot;
        EXPECT_EQ (menu.has (Ids::relink), c.relink) << c.slot;
        EXPECT_EQ (menu.has (Ids::tempoFactor), c.tempo) << c.slot;
        EXPECT_EQ (menu.has (Ids::rename), c.rename) << c.slot;
        EXPECT_EQ (menu.has (Ids::remove), c.rename) << c.slot;
        // Filling slots in the setup makes no undo step, so the item finds nothing to undo in any
        // of the cases.
        EXPECT_EQ (menu.text (Ids::undo), juce::String ("Undo: nothing  (Ctrl+Z)"));
        EXPECT_FALSE (menu.enabled (Ids::undo));
    }
    EXPECT_EQ (slotMenu (e, 2).text (Ids::toPad),
               juce::String ("Put the whole sample on the selected pad (A06)"));
}

TEST_F (SampleSlotMenu, TempoFactors)
{
    tsr::test::fillSlot (*processor, 3, "flat");
    tsr::test::fillSlot (*processor, 4, "beat");
    auto beat = slotNow (*processor, 4).asset;
    // Set before the menu is built, because the captions are worked out from the tempo then.
    beat->bpm = 87.5;
    // A tempo of 1.0 counts as none detected: the factors are listed without a BPM and cannot be
    // chosen.
    slotNow (*processor, 3).asset->bpm = 1.0;
    auto& e = open();

    const auto flat = slotMenu (e, 3);
    EXPECT_FALSE (flat.byText ("Detected tempo")->isEnabled);
    const char* const bare[] = {"x1", "/2", "/4", "x2"};
    for (int i = 0; i < 4; ++i)
    {
        // The four factors have consecutive ids in this order, so x1 is the first id and x2 the
        // fourth.
        EXPECT_EQ (flat.text (Ids::tempoFactor + i), juce::String (bare[i]));
        EXPECT_FALSE (flat.enabled (Ids::tempoFactor + i));
    }

    const auto menu = slotMenu (e, 4);
    // Ids 20 and 23 are x1 and x2. With 87.5 BPM detected they read 87.50 and 87.5 * 2 = 175.00;
    // x1 is ticked because no other factor has been chosen yet.
    EXPECT_EQ (menu.text (20), juce::String ("x1   (87.50 BPM)"));
    EXPECT_TRUE (menu.ticked (20));
    EXPECT_EQ (menu.text (23), juce::String ("x2   (175.00 BPM)"));
    e.handleSampleMenuResult (4, e.takeSlotSnapshot (4), 23);
    // The choice is stored as a factor on the sample, and the detected 87.5 is not what the test
    // expects to change.
    EXPECT_FLOAT_EQ (beat->tempoFactor.load(), 2.0f);
    EXPECT_EQ (processor->getStatus().text, juce::String ("beat: tempo 175.00 BPM"));
}

// "Open in CHOP" makes the slot the current one and opens its sample in the sample editor's
// CHOP screen; "Put the whole sample on the selected pad" puts all of it there as one undo
// step. Both do nothing when the slot was emptied while the menu was open.
TEST_F (SampleSlotMenu, OpenInChopAndPutOnThePad)
{
    struct Case
    {
        int id;
        bool emptiedMeanwhile;
    };
    constexpr std::array<Case, 4> cases{
        {{Ids::openChop, false}, {Ids::openChop, true}, {Ids::toPad, false}, {Ids::toPad, true}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.id) + (c.emptiedMeanwhile ? ", emptied" : ""));
        // A new processor for each case, so that the pad, the current slot and the pool start
        // untouched. The editor of the round before is already gone here, as it works on the
        // processor being replaced.
        processor = std::make_unique<tsr::TSRProcessor>();
        // Sixteen slots make a bank: 18 is 16 + 2, the third slot of bank B.
        tsr::test::fillSlot (*processor, 18, "loop"); // B03
        const auto asset = slotNow (*processor, 18).asset;
        auto& e = open();
        e.selectPad (5);
        // Taken before the slot may be emptied, as when the menu opens first and the pool changes
        // behind it. Taken later it would match the empty slot and the case would test nothing.
        const auto snapshot = e.takeSlotSnapshot (18);
        if (c.emptiedMeanwhile)
            processor->sampleBanks.setSlot (18, {});
        // Clears the steps of the setup, so canUndo() below speaks of the menu choice alone.
        processor->getUndoManager().clearUndoHistory();
        e.handleSampleMenuResult (18, snapshot, c.id);

        auto& sampleEditor = e.getSampleEditor();
        // Null as long as the pad has no sample, which is what three of the four cases expect.
        const auto* onPad = processor->padTable.row (5).publishedSample();
        if (c.emptiedMeanwhile)
        {
            EXPECT_FALSE (sampleEditor.isVisible());
            EXPECT_EQ (onPad, nullptr);
            EXPECT_FALSE (processor->getUndoManager().canUndo());
        }
        else if (c.id == Ids::openChop)
        {
            EXPECT_TRUE (sampleEditor.isVisible());
            EXPECT_EQ (sampleEditor.getMode(), tsr::ui::SampleEditor::chop);
            EXPECT_EQ (sampleEditor.getShownAsset(), asset.get());
            EXPECT_EQ (processor->sampleBanks.getCurrentSlot(), 18);
            EXPECT_EQ (onPad, nullptr) << "no pad gets it";
        }
        else
        {
            EXPECT_FALSE (sampleEditor.isVisible());
            EXPECT_EQ (onPad, asset.get());
            // The whole sample means the region from 0 to the asset's length, written out in full
            // and not left as an end of 0.
            EXPECT_EQ (processor->padTable.row (5).regionStart.load(), 0);
            EXPECT_EQ (processor->padTable.row (5).regionEnd.load(), asset->length);
            EXPECT_EQ (processor->getUndoManager().getUndoDescription(), juce::String ("Sample to pad"));
            EXPECT_EQ (processor->getStatus().text, juce::String ("B03 loop -> A06"));
        }
        // Destroyed before the next round replaces its processor, and so that open() starts with
        // no editor.
        editor.reset();
    }
}

// Follows slot 6 through editing its chain, removal and undo, each chosen from the menu with a
// fresh snapshot, since the slot differs at each step.
TEST_F (SampleSlotMenu, RemovingTheFxTargetAndUndoingIt)
{
    tsr::test::fillSlot (*processor, 6, "pad");
    // Set on the slot's own row, not on a pad; the last check looks for this -9 after the undo.
    processor->padTable.setParam (tsr::PadTable::firstSlotRow + 6, 0, -9.0f);
    auto& e = open();
    e.handleSampleMenuResult (6, e.takeSlotSnapshot (6), Ids::editChain);
    EXPECT_EQ (e.fxChain(), tsr::PadTable::firstSlotRow + 6);
    EXPECT_EQ (e.getCurrentPage(), 1);

    e.handleSampleMenuResult (6, e.takeSlotSnapshot (6), Ids::remove);
    EXPECT_EQ (slotNow (*processor, 6).state, tsr::LoadState::empty);
    // The chain being edited belonged to the slot just removed, so the selection must let go of
    // it, or the FX page would keep editing the row of an empty slot.
    EXPECT_EQ (e.getBankView().selectedSampleSlot, -1);
    EXPECT_EQ (e.fxChain(), e.selectedPad()) << "FX edits the selected pad again";
    EXPECT_EQ (processor->getStatus().text,
               juce::String (
                   "A07 pad left the sample bank (the pads that play it keep it; Ctrl+Z brings it back)."));
    EXPECT_EQ (slotMenu (e, 6).text (Ids::undo), juce::String ("Undo: Remove sample  (Ctrl+Z)"));

    // The snapshot is of a slot that is empty by now, and the undo is still carried out: unlike
    // the other choices it does not need a sample in the slot.
    e.handleSampleMenuResult (6, e.takeSlotSnapshot (6), Ids::undo);
    EXPECT_EQ (slotNow (*processor, 6).state, tsr::LoadState::loaded);
    EXPECT_EQ (slotNow (*processor, 6).name, juce::String ("pad"));
    EXPECT_FLOAT_EQ (processor->padTable.param (tsr::PadTable::firstSlotRow + 6, 0), -9.0f)
        << "with its settings";
}

// The cases run in order on one slot, each starting from the name the last one left; the second
// proves its point only because the first has already set Big Kick.
TEST_F (SampleSlotMenu, Renames)
{
    tsr::test::fillSlot (*processor, 8, "kick"); // file ".../samples/kick.wav"
    auto& e = open();
    struct Case
    {
        const char* typed;
        const char* name;
        bool custom;
        bool step; // a new undo step
    };
    // Outer blanks are trimmed, and a long name is cut: the 40 digits typed leave the first 32.
    // Blanks alone drop the custom name, so customName turns false.
    constexpr std::array<Case, 4> cases{{
        {"  Big Kick ", "Big Kick", true, true},
        {"Big Kick", "Big Kick", true, false}, // the same name: no step
        {"   ", "kick", false, true},          // blanks: the file's name again
        {"0123456789012345678901234567890123456789", "01234567890123456789012345678901", true, true},
    }};
    for (const auto& c : cases)
    {
        // Counted anew in each case, so the check is for one step more or none, whatever came
        // before.
        const int steps = processor->getUndoManager().getUndoDescriptions().size();
        // True also for the unchanged name: the result says that the slot could be renamed, not
        // that a step was made.
        ASSERT_TRUE (e.renameSample (8, e.takeSlotSnapshot (8), c.typed));
        const auto slot = slotNow (*processor, 8);
        EXPECT_EQ (slot.name, juce::String (c.name)) << c.typed;
        EXPECT_EQ (slot.customName, c.custom) << c.typed;
        EXPECT_EQ (processor->getUndoManager().getUndoDescriptions().size(), steps + (c.step ? 1 : 0))
            << c.typed;
        if (c.step)
        {
            EXPECT_EQ (processor->getUndoManager().getUndoDescription(), juce::String ("Rename sample"));
        }
    }
    EXPECT_FALSE (e.renameSample (9, e.takeSlotSnapshot (9), "x")) << "an empty slot is not renamed";

    // A slot replaced while the dialog was open is left alone.
    const auto snapshot = e.takeSlotSnapshot (8);
    // Another sample now sits in the same slot, so the snapshot no longer fits. Without that
    // comparison the name typed for kick would land on snare.
    tsr::test::fillSlot (*processor, 8, "snare");
    EXPECT_FALSE (e.renameSample (8, snapshot, "late"));
    EXPECT_EQ (slotNow (*processor, 8).name, juce::String ("snare"));
    EXPECT_EQ (processor->getStatus().text,
               juce::String ("SAMPLE A09 changed while the menu was open: nothing done."));
}

} // namespace sample_slot_menu_test
