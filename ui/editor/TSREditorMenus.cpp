// The pad menu, the INSTRUMENT key menu and the sample-slot menu with their name dialogs and
// the pad's relink chooser. Each menu is built from what it sees when it opens and handled
// apart; the handlers act on that snapshot and drop a choice whose pad or slot has changed
// since. Every answer that may come after the editor closed holds it through a safe pointer.
#include "TSREditor.h"

#include "platform/PlatformPaths.h"
#include "processor/PoolSlotAction.h"
#include "ui/editor/PadMenus.h"
#include "ui/look/ColourPicker.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/LookSettings.h"

#include <cmath>

namespace tsr
{
namespace
{
// Both name limits count characters left after trimming; the rename methods cut longer text
// without telling the user.
constexpr int padLabelLength = 24;
constexpr int sampleNameLength = 32;
// The page index that the export item hands to showPage.
constexpr int projectPage = 4;
// Index into the pad parameters. The value is a float used as a switch: 0.5 and above counts as
// on, both in the menu facts and in the toggle.
constexpr int keysParam = 26;

int rounded (float v)
{
    // Mode parameters are stored as floats, so they are rounded to the nearest whole number; a
    // plain cast would turn 1.9999 into 1.
    return juce::roundToInt (v);
}

/** A parameter write from a menu: within the table's range, whole steps. */
void setMenuParam (PadTable& pads, int pad, int index, float value)
{
    // The clamp comes before the rounding, so the result stays within the range as long as the
    // table's limits are whole numbers.
    const auto& info = padParamTable[(size_t)index];
    pads.setParam (pad, index, std::round (juce::jlimit (info.min, info.max, value)));
}

// Indexed by the light mode, 0 to 3; the order has to match the offsets from globalLight in the
// pad menu.
const char* const padLightNames[] = {"BLUE", "ORANGE", "RAINBOW", "CUSTOM"};
} // namespace

//==============================================================================
TSREditor::PadSnapshot TSREditor::takePadSnapshot (int pad)
{
    // The lock is held until the returned copy is complete, so the record and its display name
    // belong to the same moment. Callers then work on the copy without holding the lock.
    const auto& pads = tsrProcessor.padTable;
    const juce::ScopedLock lock (pads.getLock());
    const auto& record = pads.pad (PadTable::clampPad (pad));
    return {record, record.displayName()};
}

// Returns a copy made under the bank lock, with the slot number clamped first; the copy does not
// follow later changes to the slot.
SampleSlot TSREditor::takeSlotSnapshot (int slot)
{
    const auto& banks = tsrProcessor.sampleBanks;
    const juce::ScopedLock lock (banks.getLock());
    return banks.slot (SampleBankTable::clampSlot (slot));
}

// Compares the sample, its load state and its path, but not the label, colour or parameters:
// recolouring a pad while its menu is open does not block the choice, while a load that finishes
// meanwhile does. A true result has already posted the warning, so callers just return.
bool TSREditor::padChanged (int pad, const PadSnapshot& snapshot)
{
    const auto now = takePadSnapshot (pad);
    if (now.record.asset == snapshot.record.asset && now.record.state == snapshot.record.state &&
        now.record.filePath == snapshot.record.filePath)
        return false;
    tsrProcessor.setStatus ("PAD " + padCode (pad) + " changed while the menu was open: nothing done.",
                            StatusLine::warning);
    return true;
}

// The slot counterpart of padChanged. The name is not compared, so a slot renamed in the meantime
// still counts as the same one.
bool TSREditor::slotChanged (int slot, const SampleSlot& snapshot)
{
    const auto now = takeSlotSnapshot (slot);
    if (now.asset == snapshot.asset && now.state == snapshot.state && now.filePath == snapshot.filePath)
        return false;
    tsrProcessor.setStatus ("SAMPLE " + sampleSlotName (slot) +
                                " changed while the menu was open: nothing done.",
                            StatusLine::warning);
    return true;
}

//==============================================================================
void TSREditor::showPadMenu (int pad, juce::Component& anchor)
{
    juce::Component::SafePointer<TSREditor> safe (this);
    const auto options = juce::PopupMenu::Options().withTargetComponent (&anchor).withMousePosition();
    // In instrument mode the pads act as keys, so the position within the bank picks the key. No
    // snapshot is taken, because the key menu edits the engine's tuning and not a pad record.
    if (tsrProcessor.samplerEngine.instrument.load())
    {
        const int key = pad % PadTable::padsPerBank;
        buildKeyMenu (key).showMenuAsync (options,
                                          [safe, key] (int result)
                                          {
                                              // A menu dismissed without a choice answers 0, which
                                              // is dropped here together with answers that find no
                                              // editor.
                                              if (safe != nullptr && result > 0)
                                                  safe->handleKeyMenuResult (key, result);
                                          });
        return;
    }
    // Selecting comes before the menu is shown because the trim item opens selectedPad() and not
    // the pad number it is handed.
    selectPad (pad);
    // This one copy both fills the menu and travels by value into the callback, so the handler
    // compares the pad with exactly what the user was shown.
    const auto snapshot = takePadSnapshot (pad);
    buildPadMenu (pad, snapshot)
        .showMenuAsync (options,
                        [safe, pad, snapshot] (int result)
                        {
                            if (safe != nullptr && result > 0)
                                safe->handlePadMenuResult (pad, snapshot, result);
                        });
}

juce::PopupMenu TSREditor::buildPadMenu (int pad, const PadSnapshot& snapshot)
{
    const int p = PadTable::clampPad (pad);
    auto& pads = tsrProcessor.padTable;
    // Sample, state and colour come from the snapshot; the parameters, clipboard, light mode and
    // job state are read live as the menu is built.
    ui::PadMenuFacts facts;
    facts.pad = p;
    facts.displayName = snapshot.displayName;
    facts.hasSample = snapshot.record.asset != nullptr;
    facts.state = snapshot.record.state;
    // Tempo exists only with a sample; without one the two tempo facts keep their defaults.
    if (snapshot.record.asset != nullptr)
    {
        facts.bpm = snapshot.record.asset->bpm;
        facts.tempoFactor = snapshot.record.asset->tempoFactor.load();
    }
    facts.clipboardFull = tsrProcessor.padEdits.clipboard().valid;
    facts.voiceMode = rounded (pads.param (p, voiceModeParam));
    facts.chokeGroup = rounded (pads.param (p, chokeParam));
    facts.trigger = rounded (pads.param (p, playModeParam));
    // The light mode is one setting for the whole editor, kept in the UI state; a missing property
    // reads as 0, the first mode.
    facts.padLight = (int)tsrProcessor.getUiState().getProperty ("padLight", 0);
    facts.colour = snapshot.record.colour;
    facts.keysOn = pads.param (p, keysParam) >= 0.5f;
    facts.jobBusy = tsrProcessor.getJobState().busy.load();
    return ui::buildPadMenu (facts);
}

void TSREditor::handlePadMenuResult (int pad, const PadSnapshot& snapshot, int result)
{
    using namespace ui::PadMenuIds;
    const int p = PadTable::clampPad (pad);
    auto& pads = tsrProcessor.padTable;
    auto& mapping = tsrProcessor.midiMapping;
    // When the MIDI channel selects the bank, learning works on the position within a bank;
    // otherwise it works on the pad's number across all banks.
    const int learnPad = mapping.channelSelectsBank.load() ? p % PadTable::padsPerBank : p;

    // What reads or changes the pad's sound acts only on the pad the menu saw.
    const bool soundItem = result == trim || result == chop || result == relink || result == rename ||
                           result == copy || result == clear || result == resetSettings ||
                           result == resample || result == exportWav ||
                           (result >= tempoFactor && result <= tempoFactor + 3);
    // The order of the tests matters: padChanged posts a warning, so it may run only for items
    // that depend on the pad's sound. Load, paste, learn, KEYS and the light items go ahead even
    // if the sample has changed.
    if (result <= 0 || (soundItem && padChanged (p, snapshot)))
        return;

    switch (result)
    {
        case load:
            chooseFilesToLoad (p);
            return;
        case trim:
            sampleEditor.openPad (selectedPad(), ui::SampleEditor::trim);
            showSampleEditor();
            return;
        case chop:
            openSampleEditor (ui::SampleEditor::chop);
            return;
        case relink:
            relinkPad (p);
            return;
        case rename:
            // The snapshot travels on into the dialog, so renamePad can check the pad a second
            // time: it may change while the user is typing.
            askForName (
                "Rename pad " + padCode (p), "Pad label (empty = sample name):", snapshot.record.label,
                [p, snapshot] (TSREditor& e, const juce::String& text) { e.renamePad (p, snapshot, text); });
            return;
        case copy:
            tsrProcessor.padEdits.copyPad (p);
            return;
        case paste:
            // Paste goes through the key on the face, so menu and key share one path. triggerClick
            // delivers its click asynchronously, after this handler has returned.
            pasteKey.triggerClick();
            return;
        case clear:
            tsrProcessor.padEdits.clearPad (p);
            return;
        case resetSettings:
            // The choice is numbered by button order: 0 is RESET, and another answer leaves the
            // pad as it is.
            ask ("RESET SETTINGS?",
                 "Reset every sound setting and effect of " + padCode (p) +
                     " to its default? The sample stays.",
                 {"RESET", "CANCEL"},
                 [safe = juce::Component::SafePointer<TSREditor> (this), p] (int choice)
                 {
                     if (safe != nullptr && choice == 0)
                         safe->tsrProcessor.padTable.resetRowParams (p);
                 });
            return;
        case learnNote:
            mapping.startPadNoteLearn (learnPad);
            tsrProcessor.setStatus ("Play the MIDI note for pad " + padCode (p));
            return;
        case bulkLearn:
            mapping.startBulkPadNoteLearn (learnPad);
            bulkAnnounced = -2; // the tick announces the first pad at once
            return;
        case keys:
        {
            // The toggle starts from the live value and not from the menu's tick, so a change made
            // while the menu was open is respected.
            const bool on = pads.param (p, keysParam) < 0.5f;
            pads.setParam (p, keysParam, on ? 1.0f : 0.0f);
            tsrProcessor.setStatus (
                padCode (p) +
                (on ? " KEYS on: MIDI notes outside the pad map play it chromatically." : " KEYS off."));
            return;
        }
        case resample:
        {
            // The search starts one past the source pad. A negative answer means that no free pad
            // was found, and then nothing is resampled.
            const int target = pads.nextFreePad (p + 1);
            if (target >= 0)
                tsrProcessor.resamplePad (p, target);
            else
                tsrProcessor.setStatus ("No free pad after " + padCode (p) + " - add a bank first.",
                                        StatusLine::warning);
            return;
        }
        case exportWav:
            // This item just opens the project page; no file is written from here.
            showPage (projectPage);
            return;
        // Items that come in families of consecutive ids are not listed as cases. They are decoded
        // after the switch by subtracting the family's first id.
        default:
            break;
    }

    if (result >= tempoFactor && result <= tempoFactor + 3)
    {
        // The raw pointer is good for this call because the snapshot still holds the asset. The
        // factor belongs to the sample and not to the pad, so other pads playing it change too.
        auto* asset = snapshot.record.asset.get();
        if (asset == nullptr)
            return;
        const float factor = ui::tempoFactors[(size_t)(result - tempoFactor)].factor;
        tsrProcessor.padEdits.setSampleBpmFactor (asset, factor);
        // The status shows the product of the two: a sample at 120 BPM with a factor of 0.5 reads
        // 60 BPM.
        tsrProcessor.setStatus (asset->name + ": tempo " + ui::bpmText (asset->bpm * factor) +
                                " BPM (every pad of this sample)");
        return;
    }
    // The offset from the family's first id is the value to store: choke + 3 writes 3, and choke
    // itself writes 0. The same holds for the light modes. For named colours the offset picks an
    // entry of padMenuColours, and followLight stores colour 0, which stands for no colour of the
    // pad's own.
    if (result >= voiceMode && result <= voiceMode + 2)
        setMenuParam (pads, p, voiceModeParam, (float)(result - voiceMode));
    else if (result >= choke && result <= choke + 8)
        setMenuParam (pads, p, chokeParam, (float)(result - choke));
    else if (result >= trigger && result <= trigger + 1)
        setMenuParam (pads, p, playModeParam, (float)(result - trigger));
    else if (result >= globalLight && result <= globalLight + 3)
        setGlobalPadLight (result - globalLight);
    else if (result == followLight)
        tsrProcessor.padEdits.setPadColour (p, 0);
    else if (result >= namedColour && result < namedColour + (int)ui::padMenuColours.size())
        tsrProcessor.padEdits.setPadColour (p, ui::padMenuColours[(size_t)(result - namedColour)].argb);
    else if (result == customColour)
    {
        // A stored colour of 0 means the pad has none, so the picker then starts from the light
        // colour of the pad's position in its bank.
        const auto start = snapshot.record.colour != 0 ? juce::Colour (snapshot.record.colour)
                                                       : ui::padLightColour (p % PadTable::padsPerBank);
        // The picker answers after this handler has returned, so its callback checks the editor
        // again and repaints the grid itself; the repaint below comes too early for it.
        ui::showColourPicker (padGrid, start,
                              [safe = juce::Component::SafePointer<TSREditor> (this), p] (juce::Colour c)
                              {
                                  if (safe == nullptr)
                                      return;
                                  safe->tsrProcessor.padEdits.setPadColour (p, c.getARGB());
                                  safe->padGrid.repaint();
                              });
    }
    padGrid.repaint();
}

// Returns false when the pad changed while the dialog was open, in which case padChanged has
// already posted the reason.
bool TSREditor::renamePad (int pad, const PadSnapshot& snapshot, const juce::String& text)
{
    const int p = PadTable::clampPad (pad);
    if (padChanged (p, snapshot))
        return false;
    {
        // The inner block ends the lock before the change message and the repaint, so it covers no
        // more than the write.
        auto& pads = tsrProcessor.padTable;
        const juce::ScopedLock lock (pads.getLock());
        // Trimming comes before cutting, so leading spaces do not use up the 24 characters. Blank
        // text stores an empty label, which brings back the sample name.
        pads.pad (p).label = text.trim().substring (0, padLabelLength);
    }
    tsrProcessor.sendChangeMessage();
    padGrid.repaint();
    return true;
}

void TSREditor::relinkPad (int pad)
{
    // The path is read afresh from the pad; it supplies only the chooser's title and starting
    // folder. The pad stays as it is until a file is chosen and padLoader takes over.
    const auto path = takePadSnapshot (pad).record.filePath;
    launchRelinkChooser (path, [this, pad] (const juce::File& file)
                         { tsrProcessor.padLoader.relinkPad (pad, file); });
}

void TSREditor::launchRelinkChooser (const juce::String& storedPath,
                                     std::function<void (const juce::File&)> onChosen)
{
    // A project saved on Windows names its files with backslashes, one saved here with
    // slashes: the platform's path operations split at either.
    const auto folder = platform::parentPathOf (storedPath);
    // A stored folder may not be absolute on this platform: C:\Kits is not on macOS or Linux.
    // juce::File expects an absolute path, so the general start folder is used instead.
    launchChooser ("Locate " + platform::fileNameOf (storedPath),
                   juce::File::isAbsolutePath (folder) ? juce::File (folder) : chooserStartFolder(), false,
                   [onChosen] (const juce::Array<juce::File>& files) { onChosen (files.getFirst()); });
}

// onOk is handed the editor as an argument instead of capturing it. The callback tests the safe
// pointer first, so a handler can rely on the reference it receives.
void TSREditor::askForName (const juce::String& title, const juce::String& message,
                            const juce::String& initial,
                            std::function<void (TSREditor&, const juce::String&)> onOk)
{
    // One name dialog at a time: an older one is cancelled.
    if (nameDialog != nullptr)
        nameDialog->exitModalState (0);
    // Nothing here deletes the window: the last argument of enterModalState makes JUCE delete it
    // once it is dismissed.
    auto* dialog = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", initial);
    // The button values are the modal results. CANCEL shares 0 with the exitModalState call above,
    // so a dialog pushed aside by a newer one ends like a cancelled one and its text is dropped.
    dialog->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    nameDialog = dialog;
    // The dialog lives on the desktop and may be answered after the editor has closed: the
    // answer then finds no editor and is dropped.
    dialog->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [safe = juce::Component::SafePointer<TSREditor> (this),
             window = juce::Component::SafePointer<juce::AlertWindow> (dialog), onOk] (int result)
            {
                if (result == 1 && safe != nullptr && window != nullptr)
                    onOk (*safe, window->getTextEditorContents ("name"));
            }),
        true);
}

//==============================================================================
juce::PopupMenu TSREditor::buildKeyMenu (int key)
{
    const auto& engine = tsrProcessor.samplerEngine;
    ui::KeyMenuFacts facts;
    // The clamped key is used for the label and the tuning as well, so an out-of-range key cannot
    // index past the 16 tunings.
    facts.key = juce::jlimit (0, 15, key);
    facts.keyLabel = instrumentKeyLabel (facts.key);
    facts.instrumentPadCode = padCode (engine.instrumentPad.load());
    facts.keyTune = engine.keyTune[(size_t)facts.key].load();
    return ui::buildKeyMenu (facts);
}

void TSREditor::handleKeyMenuResult (int key, int result)
{
    using namespace ui::KeyMenuIds;
    const int k = juce::jlimit (0, 15, key);
    auto& engine = tsrProcessor.samplerEngine;
    auto& tune = engine.keyTune[(size_t)k];
    switch (result)
    {
        case semitoneUp:
        case semitoneDown:
        case centsUp:
        case centsDown:
        {
            // Steps are in cents, while the tuning is stored in semitones. The index relies on the
            // four ids being consecutive in the order of the case labels: centsDown is semitoneUp
            // + 3 and picks -10.
            static const int steps[] = {100, -100, 10, -10};
            tune.store (ui::steppedKeyTune (tune.load(), steps[result - semitoneUp]));
            break;
        }
        case wheel:
            // Passing false gives the wheel steps in cents and not whole semitones.
            setFocus (keyTuneFocus (k, false));
            break;
        case resetKey:
            tune.store (0.0f);
            break;
        case resetAll:
            for (auto& t : engine.keyTune)
                t.store (0.0f);
            break;
        case editSound:
            // The keys share one sound, so this opens the sample of the instrument pad, whichever
            // key was clicked.
            editPadSample (engine.instrumentPad.load());
            break;
        case leave:
            setInstrumentMode (false);
            break;
        default:
            // An unknown id leaves before the status and repaint below.
            return;
    }
    // Keys count from 0 in the code and from 1 on screen, so key 0 reads KEY 1.
    tsrProcessor.setStatus ("KEY " + juce::String (k + 1) + ": " + instrumentKeyLabel (k));
    padGrid.repaint();
}

ui::FocusTarget TSREditor::keyTuneFocus (int key, bool semitones)
{
    // The three functions below keep a reference to this tuning. It lives in the processor's
    // engine, so the target depends on the processor and not on this editor.
    auto& tune = tsrProcessor.samplerEngine.keyTune[(size_t)juce::jlimit (0, 15, key)];
    ui::FocusTarget target;
    target.label = "Key " + juce::String (juce::jlimit (0, 15, key) + 1) + " tune";
    // Maps -12 to +12 semitones onto 0 to 1: no detune sits at 0.5, and +6 gives 6 / 24 + 0.5 =
    // 0.75.
    target.get = [&tune] { return tune.load() / 24.0f + 0.5f; };
    target.set = [&tune, semitones] (float v)
    {
        const float x = juce::jlimit (0.0f, 1.0f, v);
        // The inverse of get, rounded to whole semitones or whole cents. In cents, 0.75 gives 0.75
        // * 2400 - 1200 = 600, stored as 6.00 semitones.
        tune.store (semitones ? std::round (x * 24.0f - 12.0f) : std::round (x * 2400.0f - 1200.0f) / 100.0f);
    };
    target.text = [&tune]
    {
        const float t = tune.load();
        // Negative numbers bring their own sign, so the plus is added only above zero; no detune
        // reads 0.00 st.
        return (t > 0.0f ? "+" : "") + juce::String (t, 2) + " st";
    };
    // One step is 1/480 of the 24 semitone range, which is 0.05 semitones or 5 cents.
    target.step = 1.0f / 480.0f;
    return target;
}

void TSREditor::setInstrumentMode (bool on)
{
    auto& engine = tsrProcessor.samplerEngine;
    if (on)
    {
        // The pad is stored and the sixteen-levels mode switched off before the instrument flag
        // goes up, so a thread that sees the flag set finds the right pad already in place.
        // Raising the flag first would let a hit play the previous instrument pad.
        engine.instrumentPad.exchange (selectedPad());
        engine.sixteenLevels.exchange (false);
        tsrProcessor.setStatus ("INSTRUMENT: the pads play " + padCode (selectedPad()) +
                                " as keys. OCT - / + shift octaves, right-click a pad to tune a key.");
    }
    else
        tsrProcessor.setStatus ("INSTRUMENT off: the pads play their own sounds again.");
    engine.instrument.exchange (on);
    padGrid.repaint();
    // The instrument keys stand 8 below the top of the pad block and are 28 high, so a band of 44
    // covers them without repainting the whole block.
    chassis.repaint (layoutAreas[padBlock].withHeight (44));
}

void TSREditor::setGlobalPadLight (int mode)
{
    const int m = juce::jlimit (0, 3, mode);
    // The null undo manager keeps the light mode out of the undo history.
    tsrProcessor.getUiState().setProperty ("padLight", m, nullptr);
    ui::setPadLightMode (m);
    padGrid.repaint();
    // Custom mode is already active when the picker opens, so closing it without a choice leaves
    // the pads in the earlier custom colour.
    if (m == ui::padLightCustom)
        ui::showColourPicker (padGrid, ui::customPadColour,
                              [safe = juce::Component::SafePointer<TSREditor> (this)] (juce::Colour c)
                              {
                                  if (safe == nullptr)
                                      return;
                                  // The colour is saved as ARGB hex text: opaque orange 0xffff8000
                                  // becomes "ffff8000". The cast selects the 64-bit version of
                                  // toHexString, where the alpha byte does not turn the number
                                  // negative.
                                  safe->tsrProcessor.getUiState().setProperty (
                                      "padColour", juce::String::toHexString ((juce::int64)c.getARGB()),
                                      nullptr);
                                  // The saved property and this variable hold the same colour and
                                  // have to change together; the variable is also where the next
                                  // picker starts.
                                  ui::customPadColour = c;
                                  safe->padGrid.repaint();
                              });
    tsrProcessor.setStatus (juce::String ("PAD LIGHT: ") + padLightNames[m] +
                            " for all pads (also in PROJECT > DISPLAY & INPUT).");
}

//==============================================================================
void TSREditor::showSampleMenu (int position, juce::Component& anchor)
{
    // Position 3 in bank 2 is slot 3 + 16 * 2 = 35. The slot is fixed here, so switching banks
    // while the menu is open does not redirect the choice.
    const int slot = SampleBankTable::clampSlot (juce::jlimit (0, 15, position) +
                                                 16 * tsrProcessor.sampleBanks.getCurrentBank());
    const auto snapshot = takeSlotSnapshot (slot);
    buildSampleMenu (slot, snapshot)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                        [safe = juce::Component::SafePointer<TSREditor> (this), slot, snapshot] (int result)
                        {
                            if (safe != nullptr && result > 0)
                                safe->handleSampleMenuResult (slot, snapshot, result);
                        });
}

juce::PopupMenu TSREditor::buildSampleMenu (int slot, const SampleSlot& snapshot)
{
    ui::SlotMenuFacts facts;
    facts.slot = SampleBankTable::clampSlot (slot);
    facts.state = snapshot.state;
    facts.name = snapshot.name;
    // Both tests are needed: a slot may name a sample without having it in memory, and the tempo
    // below is read through the asset.
    facts.loaded = snapshot.state == LoadState::loaded && snapshot.asset != nullptr;
    if (facts.loaded)
    {
        facts.bpm = snapshot.asset->bpm;
        facts.tempoFactor = snapshot.asset->tempoFactor.load();
    }
    facts.selectedPadCode = padCode (selectedPad());
    facts.undoName = EditHistory::offer (tsrProcessor.getUndoManager()).undoName;
    return ui::buildSampleSlotMenu (facts);
}

void TSREditor::handleSampleMenuResult (int slot, const SampleSlot& snapshot, int result)
{
    using namespace ui::SlotMenuIds;
    const int s = SampleBankTable::clampSlot (slot);
    // Taken from the snapshot, which is enough for the sample items: slotChanged below lets them
    // through only if state and asset still match.
    const bool loaded = snapshot.state == LoadState::loaded && snapshot.asset != nullptr;
    // What acts on the sample itself acts only on the slot the menu saw.
    const bool sampleItem = result == openChop || result == remove || result == toPad || result == relink ||
                            result == rename || (result >= tempoFactor && result <= tempoFactor + 3);
    // As in the pad menu, the test for a sample item comes first, so loading, undo and opening the
    // chain do not trigger the warning.
    if (result <= 0 || (sampleItem && slotChanged (s, snapshot)))
        return;

    switch (result)
    {
        case openChop:
            if (loaded)
                openSampleInEditor (s);
            break;
        case editChain:
            bankView.selectedSampleSlot = s;
            closeSampleEditor();
            showPage (fxPage);
            break;
        case load:
            chooseFilesToPool (s);
            break;
        case remove:
        {
            // The selection must not go on pointing at a slot about to be emptied; -1 stands for
            // no slot.
            if (bankView.selectedSampleSlot == s)
                bankView.selectedSampleSlot = -1;
            // An empty slot has nothing to remove, and stopping here keeps an undo step without
            // effect out of the history.
            if (snapshot.state == LoadState::empty)
                break;
            auto& undo = tsrProcessor.getUndoManager();
            EditHistory::begin (undo, "Remove sample");
            // The action holds the slot as it is now and a default, empty state to replace it
            // with; undo puts the captured one back.
            EditHistory::perform (
                undo,
                std::make_unique<PoolSlotAction> (tsrProcessor, s, tsrProcessor.poolEdits.capturePoolSlot (s),
                                                  PoolSlotState()),
                "Remove sample");
            tsrProcessor.setStatus (
                sampleSlotName (s) + " " + snapshot.name +
                " left the sample bank (the pads that play it keep it; Ctrl+Z brings it back).");
            tsrProcessor.sendChangeMessage();
            break;
        }
        case toPad:
            if (loaded)
            {
                // Read once, so the status names the same pad that received the sample. The range
                // from 0 to length hands over the whole sample.
                const int pad = selectedPad();
                tsrProcessor.padEdits.setPadSample (pad, snapshot.asset, 0, snapshot.asset->length, -1,
                                                    "Sample to pad", true);
                tsrProcessor.setStatus (sampleSlotName (s) + " " + snapshot.name + " -> " + padCode (pad));
            }
            break;
        case relink:
            relinkSample (s);
            break;
        case rename:
            // A name derived from the file is not offered as text. Otherwise pressing OK without
            // typing would turn it into a custom name.
            askForName ("Rename sample " + sampleSlotName (s),
                        "Name (empty = the file name):", snapshot.customName ? snapshot.name : juce::String(),
                        [s, snapshot] (TSREditor& e, const juce::String& text)
                        { e.renameSample (s, snapshot, text); });
            break;
        case undo:
            EditHistory::undo (tsrProcessor.getUndoManager());
            break;
        default:
            // The loaded test guards the asset used below; without a sample there is no tempo to
            // set.
            if (result >= tempoFactor && result <= tempoFactor + 3 && loaded)
            {
                tsrProcessor.padEdits.setSampleBpmFactor (
                    snapshot.asset.get(), ui::tempoFactors[(size_t)(result - tempoFactor)].factor);
                // The factor is read back from the asset, so this message has to follow the call
                // that sets it. A 90 BPM sample with a factor of 2 reads 180 BPM.
                tsrProcessor.setStatus (
                    snapshot.name + ": tempo " +
                    ui::bpmText (snapshot.asset->tempoFactor.load() * snapshot.asset->bpm) + " BPM");
            }
            break;
    }
    repaint();
}

bool TSREditor::renameSample (int slot, const SampleSlot& snapshot, const juce::String& text)
{
    const int s = SampleBankTable::clampSlot (slot);
    // Refuses a slot that changed while the dialog was open, and an empty one, which has nothing
    // to name.
    if (slotChanged (s, snapshot) || snapshot.state == LoadState::empty)
        return false;
    // Two full copies of the slot are kept: before stays untouched for undo, and the edit is made
    // in after through the reference record.
    const auto before = tsrProcessor.poolEdits.capturePoolSlot (s);
    auto after = before;
    const auto name = text.trim().substring (0, sampleNameLength);
    auto& record = after.sampleSlot;
    // The flag and the name go together: "  Kick  " is stored as the custom name "Kick", while
    // blank text clears the flag and falls back to the name derived from the file.
    record.customName = name.isNotEmpty();
    record.name = name.isNotEmpty() ? name : ui::fileDerivedSampleName (record.filePath, record.asset);
    // An unchanged name adds no undo step, yet the method still returns true. The comparison has
    // to come before the move below, since record refers into after.
    if (record.name != before.sampleSlot.name || record.customName != before.sampleSlot.customName)
    {
        auto& undo = tsrProcessor.getUndoManager();
        EditHistory::begin (undo, "Rename sample");
        EditHistory::perform (undo,
                              std::make_unique<PoolSlotAction> (tsrProcessor, s, before, std::move (after)),
                              "Rename sample");
    }
    repaint();
    return true;
}

} // namespace tsr
