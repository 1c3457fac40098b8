// The bank row, the sample and effect keys, PLAY WITH FX, and the computer keyboard as a second
// surface: the 4 x 4 key block plays the shown bank, brackets step banks, Ctrl undoes, Delete
// clears and Esc backs out of what is pending.
#include "TSREditor.h"

#include "ui/editor/KeyLegends.h"
#include "processor/ProjectResetAction.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/ThemePalette.h"

#include <cmath>

namespace tsr
{
namespace
{
// How long a bank key's lamp stays inverted after a hit in that bank.
constexpr double bankFlashMs = 110.0;
constexpr float keyVelocity = 0.85f;
constexpr float shiftKeyVelocity = 0.5f;
constexpr float auditionVelocity = 0.85f;

/** The pad position a key of the 4 x 4 block plays, bottom row first as the pads count; -1
    for any other key. */
int keyBlockPosition (int keyCode)
{
    // The key code is raised to upper case before the comparison, so the case of a letter does not
    // matter. The answer is column + 4 * row: row 1, column 2 gives position 6.
    const auto c = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar)keyCode);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (c == (juce::juce_wchar)ui::keyBlockRows[(size_t)row][column])
                return column + 4 * row;
    return -1;
}

bool isPlain (const juce::ModifierKeys& mods)
{
    // Lets Esc act only when it is pressed alone, so combinations with Shift, Ctrl or Alt pass on
    // to the later handlers.
    return !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
}
} // namespace

//==============================================================================
void TSREditor::connectBankAndSampleKeys()
{
    for (int i = 0; i < bankKeys.size(); ++i)
    {
        // The lamp is given a function, not a value, so it follows the bank and page at the time
        // it is asked. The index is captured by value because the loop variable is gone by then.
        bankKeys[i]->setLed (ui::ThemePalette::get()[36], [this, i] { return bankKeyLit (i); });
        bankKeys[i]->onClick = [this, i] { pressBankKey (i); };
        bankKeys[i]->onDragEnter = [this, i] { dragEnterBankKey (i); };
    }
    bankPreviousKey.onClick = [this] { pressBankPage (false); };
    bankNextKey.onClick = [this] { pressBankPage (true); };
    bankAddKey.onClick = [this] { pressAddBank(); };

    newKey.onClick = [this] { pressNewProject(); };
    loadKey.onClick = [this] { chooseFilesToPool (-1); };
    // The selected pad is read when the key is clicked, not when it is connected, here and in the
    // other pad actions.
    copyKey.onClick = [this] { tsrProcessor.padEdits.copyPad (selectedPad()); };
    pasteKey.onClick = [this] { pressPaste(); };
    clearKey.onClick = [this] { tsrProcessor.padEdits.clearPad (selectedPad()); };
    padChainKey.onClick = [this] { pressPadChain(); };
    playWithFxKey.onClick = [this] { playWithFx(); };
    fxStopKey.onClick = [this] { stopAudition(); };
}

bool TSREditor::bankKeyLit (int index) const
{
    if (bankView.sampleBankView)
        return index + 4 * bankView.sampleBankPage == tsrProcessor.sampleBanks.getCurrentBank();
    const int bank = index + 4 * bankView.padBankPage;
    const double now = ui::EditorEnvironment::current().highResolutionMillis();
    // Four keys can reach past the last possible bank, so the bank is checked before it indexes
    // the hit times.
    const bool flash = bank < PadTable::maxBanks && now - bankHitTimes[(size_t)bank] < bankFlashMs;
    // A hit inverts the lamp: the active bank's key goes dark for the flash and another bank's key
    // lights up. Without a flash just the active bank is lit.
    return flash != (bank == tsrProcessor.padTable.getActiveBank());
}

// The four keys serve two tables. In the pad view without Ctrl they choose a pad bank; in the
// sample-bank view, or with Ctrl held, they choose a sample bank. The shown page adds four banks
// per step, so key 2 on page 1 is bank 6.
void TSREditor::pressBankKey (int index)
{
    auto& pads = tsrProcessor.padTable;
    const bool ctrl = ui::EditorEnvironment::current().currentModifiers().isCtrlDown();
    if (!bankView.sampleBankView && !ctrl)
    {
        const int bank = index + 4 * bankView.padBankPage;
        const int banks = pads.getNumBanks();
        if (bank >= banks)
            return;
        pads.setActiveBank (juce::jlimit (0, banks - 1, bank));
        // The selection moves to the same place in the new bank. With 16 pads to a bank, going
        // from pad 5 to bank 2 selects 16 * 2 + 5 = 37.
        selectPad (PadTable::padsPerBank * bank + selectedPad() % PadTable::padsPerBank);
        return;
    }
    const int bank = index + 4 * bankView.sampleBankPage;
    if (bank < SampleBankTable::numBanks)
    {
        tsrProcessor.sampleBanks.setCurrentBank (bank);
        tsrProcessor.setStatus ("Sample bank " +
                                juce::String::charToString ((juce::juce_wchar) ('A' + bank)) +
                                ": Ctrl+click a pad to choose a sample.");
    }
    updateBankKeys();
}

// Passing over a bank key during a drag brings up that bank, so its pads can be reached without
// letting go. Unlike a press, it leaves the selected pad and the status line alone, and Ctrl is
// not consulted: the view alone decides which table changes.
void TSREditor::dragEnterBankKey (int index)
{
    if (bankView.sampleBankView)
    {
        const int bank = index + 4 * bankView.sampleBankPage;
        if (bank < SampleBankTable::numBanks)
        {
            tsrProcessor.sampleBanks.setCurrentBank (bank);
            updateBankKeys();
        }
    }
    else
    {
        auto& pads = tsrProcessor.padTable;
        const int bank = index + 4 * bankView.padBankPage;
        if (bank < pads.getNumBanks())
            pads.setActiveBank (juce::jlimit (0, pads.getNumBanks() - 1, bank));
    }
    repaint();
}

void TSREditor::pressBankPage (bool next)
{
    const bool samples =
        bankView.sampleBankView || ui::EditorEnvironment::current().currentModifiers().isCtrlDown();
    // The sample banks have two pages, so back goes straight to page 0 and next stops at page 1.
    // Pad pages end with the last bank in use: 6 banks give (6 - 1) / 4 = page 1 as the last.
    if (samples)
        bankView.sampleBankPage = next ? std::min (bankView.sampleBankPage + 1, 1) : 0;
    else if (next)
        bankView.padBankPage =
            std::min (bankView.padBankPage + 1, (tsrProcessor.padTable.getNumBanks() - 1) / 4);
    else
        bankView.padBankPage = std::max (bankView.padBankPage - 1, 0);
    bankView.lastPageKeyTime = ui::EditorEnvironment::current().systemMillis();
    updateBankKeys();
}

void TSREditor::pressAddBank()
{
    auto& pads = tsrProcessor.padTable;
    // If no bank was added, the page, the active bank and the selection all stay as they are.
    if (!tsrProcessor.padEdits.addBank())
        return;
    const int banks = pads.getNumBanks();
    // The new bank is the last one, so the view is turned to its page and its first pad is
    // selected. With 5 banks of 16 pads that is page 1 and pad 64.
    bankView.padBankPage = (banks - 1) / 4;
    pads.setActiveBank (juce::jlimit (0, banks - 1, banks - 1));
    selectPad (PadTable::padsPerBank * (banks - 1));
    updateBankKeys();
}

//==============================================================================
void TSREditor::pressNewProject()
{
    ask ("NEW PROJECT?",
         "Every pad is emptied and every setting goes back to its default: sounds, effects, the "
         "sequencer, banks, tempo, MAX VELOCITY, 16 STEPS, the RATE and TARGET beside NOTE REPEAT "
         "and NOTE VARIATION; MIDI OUT goes off. The MIDI controller set-up, NOTE REPEAT, NOTE "
         "VARIATION and the window stay; Ctrl+Z brings this project back.\n"
         "The sample banks (the samples you see with Ctrl): keep them as they are, or clear them too?",
         {"KEEP SAMPLES", "CLEAR ALL", "CANCEL"},
         [safe = juce::Component::SafePointer<TSREditor> (this)] (int choice)
         {
             // The answer arrives later, when the editor may already be gone, so the safe pointer
             // is tested first. Choice 0 keeps the samples and 1 clears them; anything else leaves
             // the project untouched.
             if (safe == nullptr || (choice != 0 && choice != 1))
                 return;
             auto& e = *safe;
             const bool full = choice == 1;
             // The audition and the sample editor both work on the old project's sounds, so they
             // are shut before those are replaced.
             e.stopAudition();
             if (e.sampleEditor.isVisible())
                 e.closeSampleEditor();
             e.bankView.selectedSampleSlot = -1;

             // Beginning the step records every edit still open (a take among them) under it.
             auto& undo = e.tsrProcessor.getUndoManager();
             EditHistory::begin (undo, "New project");
             // The state tree is built while the old project is still in place, before the action
             // is performed. Built any later, it would describe the emptied project and leave
             // nothing to go back to.
             EditHistory::perform (
                 undo,
                 std::make_unique<ProjectResetAction> (e.tsrProcessor, e.tsrProcessor.buildStateTree(), full),
                 "New project");
             undo.setCurrentTransactionName ("New project");
             e.tsrProcessor.setStatus (
                 full ? "NEW: an empty project - pads, sample banks and every setting back to the start "
                        "(Ctrl+Z "
                        "brings the old one back)."
                      : "NEW: empty pads, every setting back to its default; the sample banks stay (Ctrl+Z "
                        "brings the old project back).");
             e.selectPad (0);
             e.padGrid.repaint();
             e.chassis.repaint();
         });
}

void TSREditor::pressPaste()
{
    // The pad is the one selected now, whatever is selected by the time the answer comes.
    const int pad = selectedPad();
    // Pasting on an empty pad replaces no sample, so it goes ahead without a question.
    if (!tsrProcessor.padTable.hasSample (pad))
    {
        tsrProcessor.padEdits.pastePad (pad);
        return;
    }
    ask ("REPLACE " + padCode (pad) + "?", "Paste over the sample and settings of " + padCode (pad) + "?",
         {"PASTE", "CANCEL"},
         [safe = juce::Component::SafePointer<TSREditor> (this), pad] (int choice)
         {
             if (safe != nullptr && choice == 0)
                 safe->tsrProcessor.padEdits.pastePad (pad);
         });
}

void TSREditor::pressPadChain()
{
    // This key is a toggle. With no slot selected it looks for the sample slot that belongs to the
    // pad and selects it; with one selected it clears the choice.
    if (bankView.selectedSampleSlot < 0)
    {
        const auto pad = takePadSnapshot (selectedPad());
        auto& banks = tsrProcessor.sampleBanks;
        int found = -1;
        {
            const juce::ScopedLock lock (banks.getLock());
            // The search compares asset pointers and stops at the first match. Without the null
            // test an empty pad would match the first empty slot.
            if (pad.record.asset != nullptr)
                for (int s = 0; s < SampleBankTable::numSlots && found < 0; ++s)
                    if (banks.slot (s).asset == pad.record.asset)
                        found = s;
            // When the pad's sample is in no slot, the pool's current slot is used instead,
            // provided its sample is loaded. If that fails too, nothing is selected and the status
            // line explains what to do.
            if (found < 0)
            {
                const int current = banks.getCurrentSlot();
                if (current >= 0)
                {
                    const auto& slot = banks.slot (std::min (current, SampleBankTable::numSlots - 1));
                    if (slot.state == LoadState::loaded && slot.asset != nullptr)
                        found = std::min (current, SampleBankTable::numSlots - 1);
                }
            }
        }
        if (found >= 0)
            bankView.selectedSampleSlot = found;
        else
            tsrProcessor.setStatus ("Ctrl+click a sample first: FX then edits its chain.",
                                    StatusLine::warning);
    }
    else
        bankView.selectedSampleSlot = -1;
    chassis.repaint (layoutAreas[pageBlock]);
}

//==============================================================================
void TSREditor::stopAudition()
{
    auditionOff.reset(); // the pending note-off goes with its handle
    pushEngineCommand (EngineCommand::auditionStop);
    // An audition of a pad needs its own note-off and release as well as the stop command above.
    // Setting the pad back to -1 makes a second call skip this part.
    if (auditionPad >= 0)
    {
        tsrProcessor.padEdits.padNoteOff (auditionPad, 0);
        pushEngineCommand (EngineCommand::releasePad, auditionPad);
        auditionPad = -1;
    }
}

void TSREditor::playWithFx()
{
    // The previous audition ends first, so its timer cannot send a note-off into the new one.
    stopAudition();
    const int chain = fxChain();
    // One number covers both kinds of chain: values below firstSlotRow are pads, and from there on
    // they are sample slots, so subtracting it gives the slot.
    if (chain >= PadTable::firstSlotRow)
    {
        const auto slot = takeSlotSnapshot (chain - PadTable::firstSlotRow);
        // A slot is played over its full length and uses neither auditionPad nor the timer;
        // stopAudition reaches it through the stop command alone. A slot that is not loaded is
        // silently passed over.
        if (slot.state == LoadState::loaded && slot.asset != nullptr)
            tsrProcessor.padEdits.auditionSample (slot.asset, 0, slot.asset->length);
        return;
    }
    const auto& row = tsrProcessor.padTable.row (chain);
    const auto* sample = row.publishedSample();
    if (sample == nullptr)
    {
        tsrProcessor.setStatus (padCode (chain) + " is empty.", StatusLine::warning);
        return;
    }
    auditionPad = chain;
    tsrProcessor.padEdits.padNoteOn (chain, auditionVelocity, 0);
    // The note is held for the length of the region, kept between 0.05 and 30 seconds. From 22050
    // to 66150 at 44100 Hz is 1 second, so the timer is set to 1000 ms. The rate is held at 1 or
    // more to avoid dividing by zero.
    const double seconds = juce::jlimit (
        0.05, 30.0, (row.regionEnd.load() - row.regionStart.load()) / std::max (sample->sampleRate, 1.0));
    // The timer lives in this handle, which stopAudition resets to cancel it. The callback
    // captures the pad number, so a change of selection meanwhile does not send the note-off
    // elsewhere.
    auditionOff = ui::EditorEnvironment::current().callAfter (
        (int)(seconds * 1000.0),
        [safe = juce::Component::SafePointer<TSREditor> (this), chain]
        {
            if (safe != nullptr)
                safe->tsrProcessor.padEdits.padNoteOff (chain, 0);
        });
}

//==============================================================================
bool TSREditor::handleComputerKey (const juce::KeyPress& key)
{
    noteActivity();
    // An open overlay takes the key and its answer is final, so nothing beneath it can react. The
    // question comes before the update notice, and that before the about box.
    if (askOverlay.isVisible())
        return askOverlay.keyPressed (key);
    if (updateOverlay.isVisible())
        return updateOverlay.keyPressed (key);
    if (aboutOverlay.isVisible())
        return aboutOverlay.keyPressed (key);

    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    auto& mapping = tsrProcessor.midiMapping;
    const bool bulkWaiting = mapping.bulkLearnPad.load() >= 0;
    // A waiting bulk learn is cancelled ahead of the editors, which would otherwise be offered the
    // same Esc first.
    if (code == juce::KeyPress::escapeKey && isPlain (mods) && bulkWaiting)
    {
        mapping.cancelLearn();
        return true;
    }
    if (sampleEditor.isVisible() && sampleEditor.handleKey (key, bulkWaiting))
        return true;
    if (seqLayer.isVisible() && seqLayer.handleKey (key))
        return true;
    // The sequencer has already had its chance at the key, so Esc closes the layer only when the
    // layer found no use for it.
    if (seqLayer.isVisible() && code == juce::KeyPress::escapeKey && isPlain (mods))
    {
        showSeqEditor (false);
        return true;
    }
    if (mods.isCtrlDown() && pressCtrlKey (key))
        return true;
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && !mods.isCtrlDown() &&
        !mods.isAltDown() && !sampleEditor.isVisible())
    {
        const auto selected = selectedTarget();
        // The target is taken when deleteKey accepts the press, while move runs for repeats as
        // well and is given the present selection. releaseHeldKeys ends the hold once the key is
        // up.
        if (deleteKey.press (code))
            deleteHold.take (selected);
        deleteHold.move (selected, [this] { clearSelectedPadByKey(); });
        return true;
    }
    // A bracket counts as the character typed, whatever it took to type it: on many layouts
    // that is AltGr, which Windows reports as Alt, or as Ctrl and Alt together. A letter with
    // Alt or Ctrl is never a pad.
    const auto ch = key.getTextCharacter();
    const bool bracket = ch == '[' || ch == ']';
    // A missing setting counts as on, as it does for the KEYS lamp. Brackets are let through with
    // Ctrl or Alt because AltGr reports those.
    if (!(bool)tsrProcessor.getUiState().getProperty ("keyboard", true) ||
        ((mods.isCtrlDown() || mods.isAltDown()) && !bracket))
        return false;

    if (bracket)
    {
        auto& pads = tsrProcessor.padTable;
        // At least one bank is assumed, so the remainder below never divides by zero. The step
        // wraps at both ends: with 3 banks, ] from bank 2 gives 0 and [ from bank 0 gives 2. The
        // selected pad does not change.
        const int banks = juce::jlimit (1, PadTable::maxBanks, pads.getNumBanks());
        const int active = pads.getActiveBank();
        const int bank =
            juce::jlimit (0, banks - 1, ch == ']' ? (active + 1) % banks : (active + banks - 1) % banks);
        pads.setActiveBank (bank);
        bankView.padBankPage = bank / 4;
        return true;
    }
    return pressKeyBlock (key);
}

// Handles the Ctrl shortcuts and answers whether the key was used. On false the caller goes on, so
// Ctrl with Delete or with a letter of the key block still falls through to the rules there.
bool TSREditor::pressCtrlKey (const juce::KeyPress& key)
{
    // A Ctrl used for a key does not open the sample-bank view when held on.
    if (!bankView.sampleBankView)
        bankView.ctrlUsed = true;

    const int code = key.getKeyCode();
    const auto ch = key.getTextCharacter();
    // Ctrl and Alt together are AltGr on Windows: a bracket typed with them is the pad-bank
    // key, as on a layout with bracket keys of their own. Ctrl on the bracket key itself
    // (no character typed, or the bracket without Alt) steps the sample banks.
    const bool typedWithAltGr = key.getModifiers().isAltDown() && (ch == '[' || ch == ']');
    const bool next = ch == ']' || code == ']';
    if (!typedWithAltGr && (next || ch == '[' || code == '['))
    {
        auto& banks = tsrProcessor.sampleBanks;
        const int count = SampleBankTable::numBanks;
        // Stepping back adds count - 1 instead of subtracting 1, which keeps the sum from going
        // negative: with 8 banks, bank 0 gives 7 % 8 = 7. The page then follows, so the chosen
        // bank is in view.
        const int bank = (banks.getCurrentBank() + (next ? 1 : count - 1)) % count;
        banks.setCurrentBank (bank);
        bankView.sampleBankPage = bank / 4;
        updateBankKeys();
        return true;
    }
    const auto upper = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar)code);
    // A region move still open is the step to undo first.
    auto& undo = tsrProcessor.getUndoManager();
    // Letters are matched by key code, since with Ctrl held the typed character may be a control
    // code. Shift turns undo into redo, the same as Ctrl+Y.
    if (upper == 'Z')
    {
        if (key.getModifiers().isShiftDown())
            EditHistory::redo (undo);
        else
            EditHistory::undo (undo);
        return true;
    }
    if (upper == 'Y')
    {
        EditHistory::redo (undo);
        return true;
    }
    return false;
}

void TSREditor::clearSelectedPadByKey()
{
    const int pad = selectedPad();
    const auto snapshot = takePadSnapshot (pad);
    // A pad with no asset can still be in a state other than empty, and that counts as something
    // to clear.
    if (snapshot.record.asset != nullptr || snapshot.record.state != LoadState::empty)
    {
        tsrProcessor.padEdits.clearPad (pad);
        tsrProcessor.setStatus (padCode (pad) + " cleared  -  Ctrl+Z brings the sample back");
    }
    else
        tsrProcessor.setStatus (padCode (pad) + " is empty");
}

bool TSREditor::pressKeyBlock (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const int position = keyBlockPosition (code);
    if (position < 0)
        return false;
    // The key is still reported as used, so a repeat neither plays the pad again nor passes on to
    // another handler.
    if (heldKeys.count (code) > 0)
        return true; // auto-repeat, or a second press of a held key
    const int pad = position + PadTable::padsPerBank * tsrProcessor.padTable.getActiveBank();
    // The pad is noted before the sample editor may claim the press, so repeats of a claimed key
    // are swallowed too. Storing the pad, not the key's position, lets the release find it after a
    // bank change.
    heldKeys[code] = pad;
    if (sampleEditor.isVisible() && interceptPadPress (pad))
        return true;
    // In instrument mode the selection stays put, so playing the keys does not change which pad is
    // being edited.
    if (padGrid.selectOnHit && !tsrProcessor.samplerEngine.instrument.load())
        selectPad (pad);
    tsrProcessor.padEdits.padNoteOn (pad, key.getModifiers().isShiftDown() ? shiftKeyVelocity : keyVelocity,
                                     EngineCommand::keyboardSource);
    padGrid.setKeyLit (position, true);
    return true;
}

// Lets go of the holds kept outside heldKeys: the Delete key and those of the sample editor and
// the step grid. The grid is skipped while its panel does not exist.
void TSREditor::releaseHeldKeys()
{
    if (deleteKey.released())
        deleteHold.letGo();
    sampleEditor.releaseHeldKey();
    if (seqPanel != nullptr)
        seqPanel->getGrid().releaseHeldKey();
}

// Asks the machine whether each held key is still down and sends a note-off for those that are
// not, so a release is found without a key-up event. It has to be called repeatedly while keys are
// held.
void TSREditor::releaseComputerKeys()
{
    // The pad a key started is released, whatever bank is shown by now.
    const auto& machine = ui::EditorEnvironment::current();
    for (auto it = heldKeys.begin(); it != heldKeys.end();)
    {
        if (machine.isKeyDown (it->first))
        {
            ++it;
            continue;
        }
        EngineCommand off;
        off.kind = EngineCommand::noteOff;
        off.pad = it->second;
        off.velocity = 1.0f;
        off.source = EngineCommand::keyboardSource;
        tsrProcessor.samplerEngine.pushCommand (off);
        // The grid lights positions within a bank, so the bank is taken off again: with 16 pads to
        // a bank, pad 37 darkens position 5.
        padGrid.setKeyLit (it->second % PadTable::padsPerBank, false);
        // Erasing makes the current iterator invalid, so the loop goes on from the one erase
        // returns. That is why the for statement has no step of its own.
        it = heldKeys.erase (it);
    }
}

} // namespace tsr
