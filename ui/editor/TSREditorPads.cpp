// The editor's pad, focus and sample-slot services, the drops between pads and sample slots,
// and file drops and file choosers.
#include "TSREditor.h"

#include "platform/PlatformPaths.h"
#include "processor/EditHistory.h"
#include "processor/PoolSwapAction.h"
#include "ui/look/DragDescriptions.h"
#include "ui/look/EditorEnvironment.h"

#include <cmath>

namespace tsr
{
namespace
{
// Turns pad and slot presses, drags, dropped files and chosen files into edits made through the
// processor. Dragging a pad or a sample slot takes a hold at the start, the drop hands its action
// to handHold.move, and the end of the drag lets go. Work that finishes later, such as a question,
// a file chooser or the delayed reopening, checks a SafePointer to the editor first. A slot number
// is 16 times the bank plus the position in it, and a slot's effect chain lives in the pad table
// at firstSlotRow plus that number.
constexpr int reopenDelayMs = 500;

// Holds the table's lock only for this one read and returns a copy, so the state may have changed
// by the time the caller acts on it. The slot is clamped, so an index out of range reads the
// nearest valid slot.
int slotState (const SampleBankTable& banks, int slot)
{
    const juce::ScopedLock lock (banks.getLock());
    return banks.slot (SampleBankTable::clampSlot (slot)).state;
}
} // namespace

//==============================================================================
bool TSREditor::isMidiLearnTarget (int paramIndex)
{
    // Only a binding learn in progress names a parameter: the learn word stays behind after
    // the learn, and a pad-note or bulk learn has no parameter at all.
    const auto& mapping = tsrProcessor.midiMapping;
    if (!mapping.bindingLearnArmed.load())
        return false;
    const auto target = MidiMapping::unpackBinding (mapping.learnTarget.load()).target;
    return target.kind == MidiMapping::TargetKind::padParam && target.index == paramIndex;
}

// While the sample editor is visible it alone decides the badge. Otherwise only a bulk learn in
// progress marks a pad.
juce::String TSREditor::padBadge (int pad)
{
    if (!sampleEditor.isVisible())
    {
        const int bulk = tsrProcessor.midiMapping.bulkLearnPad.load();
        // When the MIDI channel selects the bank, a learnt note stands for a place within a bank,
        // so the pad is reduced to that place. With 16 pads to a bank, pad 18 compares as 2, and
        // the badge shows at the same place in whichever bank is asked about.
        const int k = tsrProcessor.midiMapping.channelSelectsBank.load() ? pad % PadTable::padsPerBank : pad;
        return bulk >= 0 && k == bulk ? "HIT NEXT" : juce::String();
    }
    return sampleEditor.padBadge (pad);
}

bool TSREditor::interceptPadPress (int pad)
{
    // The visibility test comes first, so a hidden sample editor never gets to swallow a press.
    return sampleEditor.isVisible() && sampleEditor.interceptPadPress (pad);
}

// Names the note a key plays in INSTRUMENT mode, or returns an empty text when the mode is off.
// The note is key plus root plus 12 per octave: key 3 with root 60 and octave -1 gives 51. The sum
// is held within the MIDI range 0 to 127.
juce::String TSREditor::instrumentKeyLabel (int key)
{
    const auto& engine = tsrProcessor.samplerEngine;
    if (!engine.instrument.load())
        return {};
    const int root =
        juce::roundToInt (tsrProcessor.padTable.param (PadTable::clampRow (engine.instrumentPad.load()), 27));
    const float tune = engine.keyTune[(size_t)juce::jlimit (0, 15, key)].load();
    const int note =
        juce::jlimit (0, 127, juce::jlimit (0, 15, key) + root + 12 * engine.instrumentOct.load());
    // The note name comes first and the cents follow after a space. shiftInstrumentOctave cuts the
    // label at its first space to get the bare name, so that order must stay.
    auto label = ui::padNoteName (note);
    // Offsets of up to 0.004, less than half a cent, count as in tune and add nothing. A tune of
    // -0.25 is shown as 25 cents down; the plus sign has to be added by hand, while the minus
    // comes with the number.
    if (std::abs (tune) > 0.004f)
        label << " " << (tune > 0.0f ? "+" : "") << juce::String (tune * 100.0f) << " ct";
    return label;
}

void TSREditor::noteActivity()
{
    lastActivityTime = ui::EditorEnvironment::current().highResolutionMillis();
    padGrid.setIdleShow (false);
}

// Returns the pad table row whose effects are being edited. A selected sample slot wins over the
// selected pad, but only while it holds something: once the slot is empty, the answer falls back
// to the pad without the selection being cleared.
int TSREditor::fxChain()
{
    const int slot = bankView.selectedSampleSlot;
    if (slot >= 0 && slotState (tsrProcessor.sampleBanks, slot) != LoadState::empty)
        return PadTable::firstSlotRow + std::min (slot, SampleBankTable::numSlots - 1);
    return selectedPad();
}

juce::String TSREditor::fxChainName()
{
    const int chain = fxChain();
    // Undoes the offset added by fxChain: a row from firstSlotRow on is a sample slot, a lower one
    // is a pad.
    if (chain >= PadTable::firstSlotRow && chain < PadTable::numRows)
        return "SAMPLE " + sampleSlotName (chain - PadTable::firstSlotRow);
    return "PAD " + padCode (chain);
}

void TSREditor::pressSampleSlot (int position)
{
    auto& banks = tsrProcessor.sampleBanks;
    // The position counts within the bank on show, so position 5 in bank 2 is slot 37.
    const int slot =
        SampleBankTable::clampSlot (juce::jlimit (0, 15, position) + 16 * banks.getCurrentBank());
    const auto name = sampleSlotName (slot);
    const auto record = takeSlotSnapshot (slot);
    // Only a slot that gets past this switch becomes the selected one. Empty, loading, missing and
    // failed slots return early and leave the selection, and with it the FX target, as it was.
    switch (record.state)
    {
        case LoadState::empty:
            chooseFilesToPool (slot);
            return;
        case LoadState::loading:
            tsrProcessor.setStatus (name + " is still loading.");
            return;
        case LoadState::fileMissing:
        case LoadState::loadFailed:
            relinkSample (slot);
            return;
        default:
            break;
    }
    // Both the bank view and the pool edits are told. fxChain reads the bank view's copy, so
    // setting only the other would leave the FX page on the old chain.
    bankView.selectedSampleSlot = slot;
    tsrProcessor.poolEdits.selectSampleSlot (slot);
    // On the FX page with the sample editor hidden, a press just points the page at this sample's
    // chain. Anywhere else it opens the sample for cutting as well.
    const bool onlyRetarget = currentPage == fxPage && !sampleEditor.isVisible();
    if (!onlyRetarget)
        openSampleInEditor (slot);
    tsrProcessor.setStatus ("SAMPLE " + name + " " + record.name +
                            (onlyRetarget
                                 ? ": FX now edits its chain (every pad that plays it). Click a pad for the "
                                   "pad's own chain."
                                 : ": cut it in CHOP and drag the slices onto pads. FX edits its chain until "
                                   "you click a pad."));
    padGrid.repaint();
    chassis.repaint (pageArea());
}

//==============================================================================
void TSREditor::dropSliceOnPad (int slice, int pad)
{
    // Slices are cut by the sample editor; hidden, it has none to give.
    if (sampleEditor.isVisible())
        sampleEditor.dropSlice (slice, pad);
}

// Builds the hold target for a sample slot from its row in the pad table. Negative slots become 0
// before the clamp.
HeldTarget TSREditor::slotTarget (int slot)
{
    return HeldTarget::carried (tsrProcessor,
                                PadTable::firstSlotRow + SampleBankTable::clampSlot (std::max (0, slot)));
}

// Tries the description as a pad first and then as a sample slot; a negative id means it is not of
// that kind. Slices are in neither group and give no target, so the callers test for them
// beforehand.
std::optional<HeldTarget> TSREditor::carriedTarget (const juce::var& description)
{
    if (const int pad = ui::parsePadDragId (description); pad >= 0)
        return HeldTarget::carried (tsrProcessor, pad);
    if (const int slot = ui::parseSampleDragId (description); slot >= 0)
        return slotTarget (slot);
    return std::nullopt;
}

void TSREditor::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details)
{
    // A slice is held by the sample editor, a pad or sample slot by handHold. dragOperationEnded
    // must sort descriptions the same way, or a hold would be released on the wrong side and stay
    // taken on the other.
    if (ui::parseSliceDragId (details.description) >= 0)
        sampleEditor.takeHold();
    else if (const auto carried = carriedTarget (details.description))
        handHold.take (*carried);
}

void TSREditor::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (ui::parseSliceDragId (details.description) >= 0)
        sampleEditor.letGoOfHold();
    else if (carriedTarget (details.description))
        handHold.letGo();
}

void TSREditor::dropRegionOnPad (int fromPad, int toPad)
{
    // The copy goes through the hold taken at the start of the drag, so the action is passed as a
    // callback instead of being run here.
    handHold.move (HeldTarget::carried (tsrProcessor, fromPad),
                   [this, fromPad, toPad] { askToCopySound (fromPad, toPad); });
}

void TSREditor::askToCopySound (int fromPad, int toPad)
{
    auto& pads = tsrProcessor.padTable;
    // Dropping a pad on itself or dragging one without a sample ends here, before a question can
    // come up.
    if (fromPad == toPad || !pads.hasSample (fromPad))
        return;
    // The same callback serves the free pad, where it runs at once, and the occupied pad, where it
    // waits for the answer. The SafePointer covers the second case, since the editor may be gone
    // by then.
    auto copy = [safe = juce::Component::SafePointer<TSREditor> (this), fromPad, toPad]
    {
        if (safe == nullptr)
            return;
        safe->tsrProcessor.padEdits.copySoundToPad (fromPad, toPad);
        safe->selectPad (toPad);
    };
    if (!pads.hasSample (toPad))
    {
        copy();
        return;
    }
    ask ("REPLACE " + padCode (toPad) + "?",
         "Put the sound of " + padCode (fromPad) + " on " + padCode (toPad) +
             " (sample, region and settings)?",
         {"REPLACE", "CANCEL"},
         [copy] (int choice)
         {
             // Choices are numbered in the order of the button list, so 0 is REPLACE.
             if (choice == 0)
                 copy();
         });
}

void TSREditor::dropSampleOnPad (int slot, int pad)
{
    handHold.move (slotTarget (slot), [this, slot, pad] { askToPutSample (slot, pad); });
}

void TSREditor::askToPutSample (int slot, int pad)
{
    const auto record = takeSlotSnapshot (slot);
    // Both the state and the asset are tested, because putSampleOnPad needs the asset's length.
    // The check comes before the question, so nobody is asked about a sample that cannot be
    // placed.
    if (record.state != LoadState::loaded || record.asset == nullptr)
    {
        tsrProcessor.setStatus (sampleSlotName (SampleBankTable::clampSlot (slot)) + " " + record.name +
                                    " is not loaded (missing or still loading).",
                                StatusLine::warning);
        return;
    }
    if (!tsrProcessor.padTable.hasSample (pad))
    {
        putSampleOnPad (slot, pad);
        return;
    }
    ask ("REPLACE " + padCode (pad) + "?",
         "Put the whole sample " + record.name + " on " + padCode (pad) + " instead of what it plays?",
         {"REPLACE", "CANCEL"},
         [safe = juce::Component::SafePointer<TSREditor> (this), slot, pad] (int choice)
         {
             if (choice == 0 && safe != nullptr)
                 safe->putSampleOnPad (slot, pad);
         });
}

void TSREditor::putSampleOnPad (int slot, int pad)
{
    // The slot is read again: it may have changed while a question was open.
    const int s = SampleBankTable::clampSlot (slot);
    // If the slot no longer holds a loaded sample, the pad keeps its sound and the selection does
    // not move.
    const auto record = takeSlotSnapshot (s);
    if (record.state != LoadState::loaded || record.asset == nullptr)
        return;
    // The region runs from 0 to the asset's full length, which makes this the whole sample and not
    // a slice.
    tsrProcessor.padEdits.setPadSample (pad, record.asset, 0, record.asset->length, -1, "Sample to pad",
                                        true);
    selectPad (pad);
    tsrProcessor.setStatus (sampleSlotName (s) + " " + record.name + " -> " + padCode (pad) +
                            " (the whole sample; Ctrl+Z undoes).");
}

void TSREditor::moveSampleSlot (int fromSlot, int position)
{
    handHold.move (slotTarget (fromSlot),
                   [this, fromSlot, position] { swapSampleSlots (fromSlot, position); });
}

void TSREditor::swapSampleSlots (int fromSlot, int position)
{
    auto& banks = tsrProcessor.sampleBanks;
    // The target is worked out when the swap runs, from the bank current at that moment.
    const int target =
        SampleBankTable::clampSlot (juce::jlimit (0, 15, position) + 16 * banks.getCurrentBank());
    const int src = SampleBankTable::clampSlot (std::max (0, fromSlot));
    const auto from = takeSlotSnapshot (src);
    // A move onto itself or from an empty slot changes nothing and leaves no undo step. The
    // repaint below still happens. An empty target is allowed and turns the swap into a plain
    // move.
    if (fromSlot != target && src != target && from.state != LoadState::empty)
    {
        // Read before the swap is performed, since afterwards the target slot holds the other
        // sample and the message would name the wrong one.
        const auto to = takeSlotSnapshot (target);
        auto& undo = tsrProcessor.getUndoManager();
        EditHistory::begin (undo, "Move sample");
        // The undo manager takes ownership of the action, so it must not be deleted or kept here.
        undo.perform (new PoolSwapAction (tsrProcessor, src, target), "Move sample");
        if (to.state != LoadState::empty)
            tsrProcessor.setStatus (sampleSlotName (src) + " " + from.name + " <-> " +
                                    sampleSlotName (target) + " " + to.name +
                                    ": the samples changed places (Ctrl+Z undoes).");
        else
            tsrProcessor.setStatus (from.name + " moved " + sampleSlotName (src) + " -> " +
                                    sampleSlotName (target) + " with its effect chain (Ctrl+Z undoes).");
        // The selection follows the sample and not the place. After a swap of 2 and 5, a selected
        // 2 becomes 5 and a selected 5 becomes 2. The else matters: with two separate tests the
        // second would turn the first change back.
        if (bankView.selectedSampleSlot == fromSlot)
            bankView.selectedSampleSlot = target;
        else if (bankView.selectedSampleSlot == target)
            bankView.selectedSampleSlot = fromSlot;
    }
    padGrid.repaint();
    chassis.repaint (pageArea());
}

//==============================================================================
bool TSREditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        // The extension belongs to the file name: a dot in a folder's name does not count,
        // whichever separator the path uses.
        const juce::File file (path);
        // One folder or supported file is enough to accept the whole drag. A folder is taken
        // without looking inside it.
        if (file.isDirectory() ||
            (platform::fileExtensionOf (path).isNotEmpty() && tsrProcessor.assetPool.isSupportedFile (file)))
            return true;
    }
    return false;
}

void TSREditor::fileDragMove (const juce::StringArray&, int x, int y)
{
    noteActivity();
    // The drag position arrives in the editor's coordinates, while the grid and the chassis each
    // measure in their own, so it is converted separately for both.
    const auto point = padGrid.getLocalPoint (this, juce::Point<int> (x, y));
    padGrid.setDropHoverPad (padGrid.padAt (point));
    // The display takes files too, for the selected pad, unless the sample editor covers it.
    setDisplayDropHighlight (display.getBounds().contains (chassis.getLocalPoint (this, juce::Point<int> (x, y)))
                             && !sampleEditor.isVisible());
}

void TSREditor::fileDragExit (const juce::StringArray&)
{
    padGrid.setDropHoverPad (-1);
    setDisplayDropHighlight (false);
}

void TSREditor::setDisplayDropHighlight (bool hint)
{
    // fileDragMove calls this for each movement of the mouse, so the display is repainted only
    // when the highlight really changes.
    if (display.dropHighlight == hint)
        return;
    display.dropHighlight = hint;
    display.repaint();
}

void TSREditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    const int pad = padGrid.padAt (padGrid.getLocalPoint (this, juce::Point<int> (x, y)));
    // Clears the hover mark and the display highlight left by the last fileDragMove, before any of
    // the branches below returns.
    fileDragExit (files);
    auto& banks = tsrProcessor.sampleBanks;
    if (sampleBankMode() || ui::EditorEnvironment::current().currentModifiers().isCtrlDown())
    {
        tsrProcessor.poolEdits.loadFilesToSampleBanks (
            files, pad >= 0 ? 16 * banks.getCurrentBank() + pad % PadTable::padsPerBank : -1);
        return;
    }
    if (pad < 0)
    {
        tsrProcessor.poolEdits.loadFilesToSampleBanks (files, -1);
        return;
    }
    selectPad (pad);
    tsrProcessor.padLoader.loadFilesToPads (files, pad);
    reopenSampleEditorLater();
}

// Visibility is tested now and again when the call arrives, because the sample editor may be
// closed in the half second between. The pad and mode are also read at that later moment, so a pad
// selected meanwhile is the one opened.
void TSREditor::reopenSampleEditorLater()
{
    if (!sampleEditor.isVisible())
        return;
    // The handle is the editor's own: the call goes with the editor, and the pointer is a
    // second guard should the handle outlive it.
    reopenCall = ui::EditorEnvironment::current().callAfter (
        reopenDelayMs,
        [safe = juce::Component::SafePointer<TSREditor> (this)]
        {
            if (safe != nullptr && safe->sampleEditor.isVisible())
                safe->sampleEditor.openPad (safe->selectedPad(), safe->sampleEditor.getMode());
        });
}

juce::File TSREditor::chooserStartFolder()
{
    const auto& settings = tsrProcessor.getUiState();
    if (settings.hasProperty ("lastDir"))
    {
        const auto path = settings["lastDir"].toString();
        // A stored path that is not absolute is passed over, as juce::File expects a full path.
        // The music folder is used instead.
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

// Turns the chosen files into paths and remembers the folder of the first one for
// chooserStartFolder. The list must not be empty, which launchChooser ensures by dropping empty
// answers.
juce::StringArray TSREditor::takeChosenFiles (const juce::Array<juce::File>& files)
{
    auto& settings = tsrProcessor.getUiState();
    const auto folder = files.getFirst().getParentDirectory().getFullPathName();
    if (settings["lastDir"].toString() != folder)
        settings.setProperty ("lastDir", folder, nullptr);
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add (file.getFullPathName());
    return paths;
}

// Calls onChosen only with at least one file and only while the editor exists. That is why the
// callbacks passed in by the methods below can capture a plain this.
void TSREditor::launchChooser (const juce::String& title, const juce::File& start, bool many,
                               std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    ui::EditorEnvironment::ChooserRequest request;
    request.title = title;
    request.initial = start;
    request.patterns = tsrProcessor.assetPool.supportedWildcards();
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                    (many ? juce::FileBrowserComponent::canSelectMultipleItems : 0);
    // One chooser at a time: the new handle closes the old one, whose answer is then dropped.
    fileChooser.reset();
    fileChooser = ui::EditorEnvironment::current().launchChooser (
        request,
        [safe = juce::Component::SafePointer<TSREditor> (this),
         onChosen] (const juce::Array<juce::File>& files)
        {
            if (safe != nullptr && !files.isEmpty())
                onChosen (files);
        });
}

void TSREditor::chooseFilesToLoad (int pad)
{
    launchChooser ("Load audio into pad " + padCode (pad), chooserStartFolder(), true,
                   [this, pad] (const juce::Array<juce::File>& files)
                   {
                       tsrProcessor.padLoader.loadFilesToPads (takeChosenFiles (files), pad);
                       reopenSampleEditorLater();
                   });
}

void TSREditor::chooseFilesToPool (int slot)
{
    // A negative slot asks for samples in general and must not reach sampleSlotName, hence the
    // separate title.
    launchChooser (slot < 0 ? juce::String ("Load samples") : "Load a sample into " + sampleSlotName (slot),
                   chooserStartFolder(), true,
                   [this, slot] (const juce::Array<juce::File>& files)
                   { tsrProcessor.poolEdits.loadFilesToSampleBanks (takeChosenFiles (files), slot); });
}

void TSREditor::relinkSample (int slot)
{
    const int s = SampleBankTable::clampSlot (slot);
    // The chooser gets the path the slot already has on record, and the answer is applied to the
    // slot number clamped above.
    launchRelinkChooser (takeSlotSnapshot (s).filePath, [this, s] (const juce::File& file)
                         { tsrProcessor.poolEdits.relinkPoolSlot (s, file); });
}

} // namespace tsr
