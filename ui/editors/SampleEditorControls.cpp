/*
 * Builds the sample editor's keys, steppers, fields and knobs, and turns clicks and key presses
 * into calls on the rest of the class. Construction registers each control in one ordered list
 * with a component ID for findControl, then sorts the mode-specific ones into a CHOP and a TRIM
 * group. The header keys get their actions here, and handleKey reaches the same actions, partly by
 * triggering those very buttons. Everything works on shared state: the mode, the shown asset, the
 * assign mode and the TAP CHOP flag. handleKey tests these in a fixed order, so what is running
 * takes a key before the mode's own use of it.
 */
#include "SampleEditor.h"

#include "processor/TSRProcessor.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{
namespace
{
// Indexes into the list ThemePalette::get() returns. Amber marks the active mode, green a snap
// toggle that is on, red a running TAP CHOP.
constexpr int ledAmber = 38, ledGreen = 36, ledRed = 37;
} // namespace

// Registers a key and hands it back, so the caller can chain onClick or glyph onto the call. The
// list stores the address only, so the key must live as long as the editor.
HardwareButton& SampleEditor::addKey (HardwareButton& key, const juce::String& tooltip)
{
    // With an empty tooltip the key keeps whatever tip it already has.
    if (tooltip.isNotEmpty())
        key.setTooltip (tooltip);
    // The ID is what findControl compares, so two keys with the same name need one of them renamed
    // afterwards, as trimSnapKey is.
    key.setComponentID (key.getName());
    controls.push_back (&key);
    return key;
}

// Meant to run once: a second call would append every control to the list again. The order of the
// addKey and addControl calls is the order getControls reports: 9 header keys, 17 CHOP keys, 7
// CHOP controls, then 15 for TRIM, 48 in all.
void SampleEditor::buildControls()
{
    const auto& palette = ThemePalette::get();

    // Header keys; their operations are the frame's own.
    addKey (mainScreenKey, "Back to the main screen (Esc).").onClick = [this]
    {
        // Ends a pending assignment or TAP CHOP before the editor goes away, whether or not
        // onClose is set.
        cancelAssign();
        if (onClose != nullptr)
            onClose();
    };
    addKey (trimKey, "TRIM: what the selected pad plays - start, end, loop, fades.").onClick = [this]
    { trimKeyClicked(); };
    // The lamp asks this function for its state, so changing mode needs no call to switch it.
    trimKey.setLed (palette[ledAmber], [this] { return mode == trim; });
    addKey (chopKey, "CHOP: cut the whole file into slices and put them on pads.").onClick = [this]
    { chopKeyClicked(); };
    chopKey.setLed (palette[ledAmber], [this] { return mode == chop; });
    addKey (undoKey, {}).onClick = [this] { undoOrRedo (false); };
    addKey (redoKey, {}).onClick = [this] { undoOrRedo (true); };
    // The factors 0.25 here and 1.0 below undo each other: the first halves the visible span, the
    // second doubles it.
    addKey (zoomInKey, {}).onClick = [this] { zoom (0.25); };
    addKey (zoomOutKey, {}).onClick = [this] { zoom (1.0); };
    addKey (fitKey, {}).onClick = [this]
    {
        // The overview strip draws the view's position but is a component of its own, so it has to
        // be repainted separately after the view changes, as in zoom.
        waveform.showWholeFile();
        updateWaveMarkers();
        overview.repaint();
    };
    addKey (loadKey, "Load audio files into the sample banks (hold Ctrl to see them on the pads); the first "
                     "one opens here, in CHOP.")
        .onClick = [this]
    {
        if (onLoad != nullptr)
            onLoad();
    };

    // CHOP keys. What they do to the slices comes with slice editing, slices to pads, TAP CHOP
    // and slices to the sequencer.
    addKey (detectKey,
            "Propose slice points with the current MODE / GRID / SENSITIVITY. Nothing changes until APPLY.");
    addKey (applyKey, "Keep the proposed (dashed) markers.");
    addKey (discardKey, {});
    addKey (clearAllKey, {});
    addKey (addKey_, "Add a marker at the centre of the view (or double-click the waveform).");
    addKey (deleteKey, "Delete the selected marker (DEL, or right-click it).");
    for (auto* toggle : {&snapGridKey, &snapZeroKey})
    {
        addKey (*toggle, {});
        toggle->setClickingTogglesState (true);
        // The pointer is captured by value. A reference to the loop variable would dangle once the
        // loop ends, while the key it points to is a member.
        toggle->setLed (palette[ledGreen], [toggle] { return toggle->getToggleState(); });
    }
    addKey (playSliceKey, "Play the selected slice (Space).").glyph = HardwareButton::play;
    addKey (allToPadsKey,
            "Put every slice on pads, starting at the selected pad and skipping pads that are in "
            "use. Shows the destinations first; CONFIRM assigns.");
    addKey (clickPadsKey,
            "Click pads one after another: the selected slice goes to the first pad you click, the "
            "next slice to the next one...");
    addKey (confirmKey, {});
    addKey (cancelKey, {});
    addKey (rangeToPadKey, "Put the whole range (between the S / E flags) on the selected pad.");
    addKey (tapChopKey, "TAP CHOP: the range plays; hit a pad and it starts there, hit the next pad and the "
                        "first one ends where "
                        "the second begins, and so on. Space (or TAP CHOP again, or Esc) ends the last piece "
                        "right there. One "
                        "undo step.");
    tapChopKey.setLed (palette[ledRed], [this] { return tapChopRunning; });
    addKey (
        toSeqKey,
        "TO SEQ: the pieces of this sample in order into the sequencer - each pad where its piece is in the "
        "file, at the sample's tempo, so PLAY plays the loop back from your pads with their own settings and "
        "effects. When the pads are cut elsewhere than these slices it asks which to take; slices without a "
        "pad go onto free pads. One undo step.");
    addKey (dragMidiKey,
            "DRAG MIDI: drag this key into the DAW - every slice in order as a MIDI clip (the notes "
            "of their pads, at the sample's tempo), to play the slices from the DAW.");

    // CHOP steppers, knob and fields.
    auto addControl = [this] (juce::Component& c, const juce::String& id)
    {
        // Unlike addKey, the ID comes from the caller and no tooltip is set, so this also serves
        // controls that are not buttons.
        c.setComponentID (id);
        controls.push_back (&c);
    };
    addControl (modeStepper, "MODE");
    modeStepper.setTooltip (
        "GRID: equal divisions from the BPM. TRANSIENT: cut at attacks. SMART: grid lines "
        "pulled onto nearby attacks.");
    addControl (gridStepper, "GRID");
    gridStepper.setTooltip ("Grid division for GRID / SMART slicing, grid lines and SNAP GRID.");
    addControl (sensKnob, "SENSITIVITY");
    sensKnob.getSlider().setTooltip ("Transient sensitivity: higher = more markers. Proposals update live.");
    addControl (bpmField, "SOURCE BPM");
    bpmField.setTooltip ("Tempo of the source (grid and GRID slicing). Type a value or AUTO; wheel to nudge "
                         "(SHIFT = 0.01).");
    addControl (slicesField, "SLICES / RANGE");
    // A readout only: the number of slices and the range are changed elsewhere.
    slicesField.setEditable (false, false, false);
    slicesField.setTooltip ("Number of slices and the length of the range between the S / E flags.");
    addControl (detectedStepper, "DETECTED");
    detectedStepper.setTooltip ("The detected tempo can be double or half the real one (a 65 BPM loop found "
                                "as 130): /2, /4 or x2 correct "
                                "it for the whole file - the grid, GRID slicing, the count-in of TAP CHOP "
                                "and SYNC on every pad of it.");
    addControl (markerField, "SELECTED MARKER");
    // The tips go on the inner parts of the control, because the field and its two step keys each
    // do something different.
    markerField.field().setTooltip (
        "The selected marker: its number and time. Arrows / wheel: previous / next marker. Double-click to "
        "type "
        "an exact time for it. Fine moves: drag it, or the arrow keys (SHIFT = 10 ms).");
    markerField.minusKey().setTooltip ("Previous marker (the waveform and the slice list follow it).");
    markerField.plusKey().setTooltip ("Next marker (the waveform and the slice list follow it).");

    // TRIM fields and keys.
    addControl (startField, "START");
    startField.field().setTooltip (
        "Where the pad starts playing. Type samples or a time (1.25 s, 250 ms); wheel to nudge.");
    addControl (endField, "END");
    endField.field().setTooltip ("Where the pad stops. Type samples or a time; wheel to nudge.");
    addControl (loopStartField, "LOOP START");
    addControl (loopEndField, "LOOP END");
    addControl (lengthField, "LENGTH");
    lengthField.setEditable (false, false, false);
    // Keeps a field that takes no typing from catching the keys meant for handleKey.
    lengthField.setWantsKeyboardFocus (false);
    lengthField.setTooltip ({}); // it cannot be typed into: the field's own tip would say it can
    addKey (trimSnapKey,
            "Dragged flags land on the nearest zero crossing (no clicks). Hold ALT while dragging to "
            "place freely.");
    // Replaces the ID addKey has just set. The CHOP key has the same legend and comes earlier in
    // the list, so findControl would otherwise return that one for both.
    trimSnapKey.setComponentID ("TRIM SNAP ZERO-X");
    trimSnapKey.setClickingTogglesState (true);
    // Matches the initial value of trimSnapZero. The toggle state and the flag are two copies,
    // kept in step by onClick below, so a new default has to be set in both places.
    trimSnapKey.setToggleState (true, juce::dontSendNotification);
    // The button flips its toggle state before it calls onClick, so this reads the new state.
    trimSnapKey.onClick = [this] { trimSnapZero = trimSnapKey.getToggleState(); };
    trimSnapKey.setLed (palette[ledGreen], [this] { return trimSnapZero; });
    addKey (wholeFileKey, "Reset the pad to the whole file.");
    addKey (loopRegionKey, "Loop the whole region.");
    addKey (playKey, "Play the pad with all its settings while held (Space plays the region dry).").glyph =
        HardwareButton::play;
    addKey (copyToPadKey,
            "Copy this region (with the pad's settings) to the next free pad, so you can trim the "
            "copy differently.");
    addKey (chopRegionKey, "Switch to CHOP with the slice range set to this pad's region.");

    // The four pad-parameter controls bind to the pad through the services themselves.
    loopModeSwitch = std::make_unique<PadParamSwitch> (services, 12, "LOOP MODE");
    reverseSwitch = std::make_unique<PadParamSwitch> (services, 11);
    fadeInKnob = std::make_unique<PadParamKnob> (services, 8);
    fadeOutKnob = std::make_unique<PadParamKnob> (services, 9);
    // The four must exist before this point, since the list and trimGroup keep plain pointers to
    // them. Creating one anew later would leave both with dangling pointers.
    addControl (*loopModeSwitch, "LOOP MODE");
    addControl (*reverseSwitch, "REVERSE");
    addControl (*fadeInKnob, "FADE IN");
    addControl (*fadeOutKnob, "FADE OUT");

    // One group for each mode: 25 here and 15 in trimGroup. The 9 header keys are in neither. The
    // slice strip is in this group but not in the controls list, so 9 + 24 + 15 gives the 48.
    chopGroup = {&detectKey,     &applyKey,     &discardKey,   &clearAllKey,     &modeStepper,
                 &gridStepper,   &sensKnob,     &bpmField,     &detectedStepper, &markerField,
                 &addKey_,       &deleteKey,    &snapGridKey,  &snapZeroKey,     &slicesField,
                 &playSliceKey,  &allToPadsKey, &clickPadsKey, &confirmKey,      &cancelKey,
                 &rangeToPadKey, &tapChopKey,   &toSeqKey,     &dragMidiKey,     &sliceStrip};
    trimGroup = {&startField,         &endField,        &loopStartField,
                 &loopEndField,       &lengthField,     &trimSnapKey,
                 &wholeFileKey,       &loopRegionKey,   &playKey,
                 &copyToPadKey,       &chopRegionKey,   loopModeSwitch.get(),
                 reverseSwitch.get(), fadeInKnob.get(), fadeOutKnob.get()};
}

// Compares component IDs exactly, including case, and returns the first match in construction
// order. The slice strip was never added to the list, so it cannot be found here.
juce::Component* SampleEditor::findControl (const juce::String& legend) const
{
    for (auto* c : controls)
        if (c->getComponentID() == legend)
            return c;
    return nullptr;
}

//==============================================================================
void SampleEditor::trimKeyClicked()
{
    // If the selected pad already plays the shown sample, only the mode changes; otherwise the pad
    // is opened afresh, which also covers a pad without a sample.
    const int pad = services.selectedPad();
    const auto* rowSample = services.processor().padTable.row (PadTable::clampRow (pad)).publishedSample();
    // Compares the asset's address, not its file. Without the null test, an empty pad and an empty
    // editor would count as a match, and the pad would never be opened.
    if (shownAsset != nullptr && rowSample == shownAsset.get())
        setMode (trim);
    else
        openPad (pad, trim);
}

void SampleEditor::chopKeyClicked()
{
    // With nothing shown, CHOP falls back to the sample in the current bank slot. If that slot is
    // not loaded either, only the mode changes.
    if (shownAsset == nullptr)
    {
        auto& banks = services.processor().sampleBanks;
        SampleAsset::Ptr asset;
        {
            // The lock covers just reading the slot. The pointer is copied out, so openSample runs
            // after the lock is released.
            const juce::ScopedLock sl (banks.getLock());
            const int current = banks.getCurrentSlot();
            if (current >= 0 && banks.slot (current).state == LoadState::loaded)
                asset = banks.slot (current).asset;
        }
        if (asset != nullptr)
        {
            // openSample shows the sample in CHOP itself, so setMode is not needed.
            openSample (asset);
            return;
        }
    }
    setMode (chop);
}

void SampleEditor::undoOrRedo (bool redo)
{
    // A region gesture still open is recorded first: it is the newest step.
    auto& undo = services.processor().getUndoManager();
    if (redo)
        EditHistory::redo (undo);
    else
        EditHistory::undo (undo);
    // The step may have changed the slices or the region on screen, so markers and controls are
    // both read again from the model.
    updateWaveMarkers();
    updateControls();
}

void SampleEditor::zoom (double factor)
{
    // The factor is the new half-width as a share of the present span, around an unchanged centre.
    // A view from 1000 to 3000 has centre 2000 and span 2000: 0.25 gives 1500 to 2500, 1.0 gives 0
    // to 4000. The ends are passed on without being limited here.
    const double start = waveform.getVisibleStart(), end = waveform.getVisibleEnd();
    const double centre = (start + end) * 0.5, span = end - start;
    waveform.setVisibleRange (centre - span * factor, centre + span * factor);
    updateWaveMarkers();
    overview.repaint();
}

//==============================================================================
bool SampleEditor::handleKey (const juce::KeyPress& key, bool bulkMidiWaiting)
{
    // The keys down to the zoom keys work in both modes; after them CHOP and TRIM have their own.
    // Returning false leaves the key to the caller.
    const auto mods = key.getModifiers();
    const bool plain = !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
    const int code = key.getKeyCode();
    const auto ch = key.getTextCharacter();

    // Has to come before the Space cases of both modes, which would start playback instead of
    // ending the last piece.
    if (code == juce::KeyPress::spaceKey && plain && tapChopRunning)
    {
        stopTapChop (false);
        return true;
    }
    // Each press ends one thing: a TAP CHOP run first, then an assignment, and only then the
    // editor. While a bulk MIDI assignment waits, no later test matches Esc either, so it comes
    // back as not taken.
    if (code == juce::KeyPress::escapeKey && plain && !bulkMidiWaiting)
    {
        if (tapChopRunning)
            stopTapChop (false);
        else if (assignMode != 0)
        {
            cancelAssign();
            setStatusText ("Assignment cancelled.");
        }
        else if (onClose != nullptr)
            onClose();
        return true;
    }
    if (mods.isCtrlDown() && !mods.isAltDown() && (code == 'Z' || code == 'z'))
    {
        // Turns a trim still in progress into a step of its own, so that Ctrl+Z takes back just
        // that trim.
        endTrim ("Trim");
        undoOrRedo (mods.isShiftDown());
        return true;
    }
    if (mods.isCtrlDown() && !mods.isAltDown() && (code == 'Y' || code == 'y'))
    {
        undoOrRedo (true);
        return true;
    }
    // Tests the typed character, not the key code, so it works wherever the keyboard layout puts
    // the sign. Accepting = allows zooming in without Shift where both share a key.
    if (ch == '+' || ch == '=')
    {
        // triggerClick posts the click, so the zoom happens after this method has returned, and
        // not at all if the key is disabled. The press counts as taken either way.
        zoomInKey.triggerClick();
        return true;
    }
    if (ch == '-')
    {
        zoomOutKey.triggerClick();
        return true;
    }

    // Shift is allowed because it selects the coarse step.
    const bool arrows = (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) &&
                        !mods.isCtrlDown() && !mods.isAltDown();
    if (mode == chop)
    {
        if (plain && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
        {
            deleteMarker();
            return true;
        }
        // Return is taken only while a plan preview waits; otherwise it falls through to the
        // caller.
        if (plain && code == juce::KeyPress::returnKey && assignMode == 2)
        {
            confirmPlan();
            return true;
        }
        if (plain && code == juce::KeyPress::spaceKey)
        {
            playSliceKey.triggerClick();
            return true;
        }
        if (arrows)
        {
            // Shift is captured with each press, so pressing or releasing it during a key repeat
            // changes the step size from the next press on.
            pressHeldKey (code, [this, code, coarse = mods.isShiftDown()]
                          { nudgeMarker (code == juce::KeyPress::leftKey ? -1 : 1, coarse); });
            return true;
        }
        // Up and Down change which marker is selected, whereas Left and Right move the selected
        // marker itself.
        if (plain && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
        {
            stepMarker (code == juce::KeyPress::upKey ? -1 : 1);
            return true;
        }
        // Ends the CHOP keys here, so what follows runs in TRIM only.
        return false;
    }
    if (arrows)
    {
        // The region value to nudge is looked up when the write runs, not captured with the press.
        pressHeldKey (
            code, [this, code, coarse = mods.isShiftDown()]
            { nudgeRegionValue (focusedRegionValue, code == juce::KeyPress::leftKey ? -1 : 1, coarse); });
        return true;
    }
    if (plain && code == juce::KeyPress::spaceKey)
    {
        // Keeps the end from falling before the start: with a start of 5000 and an end of 4000,
        // the range passed is 5000 to 5000.
        playRange (regionValue (0), std::max (regionValue (0), regionValue (1)));
        return true;
    }
    return false;
}

} // namespace tsr::ui
