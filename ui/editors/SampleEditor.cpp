/*
 * Runs the sample panel in two modes: chop edits a sample's slice markers, trim works on a pad's
 * region. openPad and openSample pick the sample and its key, then setMode slices a fresh sample
 * if needed and brings the controls, markers and status up to date. Slice changes are made in the
 * shared slice store first and then recorded by commit() against a copy taken beforehand.
 * refresh() polls for the playhead, the pad selection and changes made elsewhere. Open edits have
 * to be closed before another sample shows, since their steps are recorded under the current key.
 */
#include "SampleEditor.h"

#include "SampleEditorText.h"
#include "SliceEditAction.h"
#include "processor/TSRProcessor.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{
namespace
{
constexpr int padParamLoopMode = 12;
constexpr int slowTickEvery = 10;
// updateChopControls looks up the asset's factor here and shows the index it finds in
// detectedStepper, so the order must match that stepper's choices: 0.25 shows choice 2, and a
// factor found nowhere shows choice 0.
constexpr std::array<double, 4> tempoFactors{1.0, 0.5, 0.25, 2.0};
} // namespace

SampleEditor::SampleEditor (EditorServices& s)
    : services (s), markerWheelEdit (
                        s.processor().getUndoManager(), [this] { return markerWheelStep(); },
                        [this] { endMarkerWheel(); }, [this] { markerWheelPending = false; }),
      sliceDragEdit (
          s.processor().getUndoManager(), [this] { return sliceDragStep(); }, [this] { sliceDragClosed(); },
          [this] { dragKind = dragNone; }),
      // The pieces are steps of their own as they are cut: closing the run records nothing.
      tapChopEdit (
          s.processor().getUndoManager(), [] { return juce::String(); },
          [this]
          {
              // The run goes on; its next piece begins a step of its own.
              tapChop.stepOpen = false;
              tapChopEdit.opened();
          },
          [this] { dropTapChop(); }),
      handHold (s.processor().getUndoManager(), nullptr), notches (s.processor().getUndoManager())
{
    buildControls();
    wireSliceKeys();
    waveform.emptyTitle = "NO SAMPLE ON THIS PAD";
    waveform.emptyHint = "press LOAD or drop an audio file here or on a pad";
    sliceStrip.setTooltip (
        "Slices. Click: play. Drag a slice onto a pad to put it there. Right-click: more. More "
        "slices than fit: drag the bar under them, or turn the mouse wheel.");
    addAndMakeVisible (waveform);
    addAndMakeVisible (overview);
    addAndMakeVisible (sliceStrip);
    for (auto* control : controls)
        addAndMakeVisible (*control);
    // Promises the framework that paint fills the whole area, as nothing behind the editor is
    // drawn any more.
    setOpaque (true);
    wireSliceAndTrimControls();
    // From here on refresh() can be called, so the controls are built and wired before it. The
    // destructor takes the editor off again.
    services.addRefreshable (this);
    updateControls();
}

SampleEditor::~SampleEditor()
{
    // A running TAP CHOP holds the engine's audition and maybe a pool loan; nothing else ends them.
    stopTapChop (false);
    services.removeRefreshable (this);
}

void SampleEditor::visibilityChanged()
{
    // Hidden, the editor neither takes the pad hits nor follows the audition: end it as Esc does.
    // Nor does it search on: a DETECT still running is dropped and stops early.
    if (!isVisible())
    {
        stopTapChop (false);
        dropDetectRequests();
        closeOpenEdits();
    }
}

// Needed before shownAsset or sampleKey changes, and when the editor is hidden. handOn stays set,
// because the hand itself has not let go yet; letGoOfHold clears it.
void SampleEditor::closeOpenEdits()
{
    endTrim ("Trim");
    endSliceDrag();
    // A hand still on a nudge key or on SENSITIVITY held what showed so far: its hold now
    // names nothing, so the rest of its movement writes nothing to the sample that comes.
    if (handOn)
        handHold.take ({});
}

HeldTarget SampleEditor::shownTarget()
{
    // TRIM follows the pad selection at its next refresh (unless PLAY holds it there): a pad
    // selected meanwhile is the one it acts on from then on.
    const bool follows = mode == trim && !playHeld;
    return HeldTarget::of (services.processor(), follows ? services.selectedPad() : shownPad);
}

void SampleEditor::takeHold()
{
    handOn = true;
    handHold.take (shownTarget());
}

void SampleEditor::letGoOfHold()
{
    handOn = false;
    handHold.letGo();
}

// A new hold is taken only when heldKey.press says so, but every call passes its write through
// handHold.move, with the target shown at that moment and not the one at the first press.
void SampleEditor::pressHeldKey (int keyCode, const std::function<void()>& write)
{
    if (heldKey.press (keyCode))
        takeHold();
    handHold.move (shownTarget(), write);
}

void SampleEditor::releaseHeldKey()
{
    if (heldKey.released())
        letGoOfHold();
}

//==============================================================================
void SampleEditor::openPad (int pad, int newMode)
{
    // What the hand holds belongs to the sample shown so far: its step is recorded under that
    // sample's key before another shows, and the rest of a drag writes nothing.
    closeOpenEdits();
    cancelAssign();
    shownPad = pad;
    selectedMarker = -1;
    selectedSlice = -1;

    auto& processor = services.processor();
    {
        // The lock covers only the fetch of the pad's asset; from here on the code works with the
        // editor's own reference in shownAsset.
        const juce::ScopedLock sl (processor.padTable.getLock());
        auto asset = processor.padTable.pad (PadTable::clampPad (pad)).asset;
        if (asset != shownAsset)
            shownAsset = asset;
    }
    mode = newMode == trim ? trim : chop;

    if (shownAsset != nullptr)
    {
        showKey (tsr::sampleKey (*shownAsset));
        waveform.setSource (shownAsset);
        waveform.showWholeFile();
        const auto& row = processor.padTable.row (PadTable::clampRow (pad));
        const int s = row.regionStart.load(), e = row.regionEnd.load();
        const auto slices = currentSlices();
        // Only the starts are compared, so a pad whose end was trimmed still selects its slice. If
        // several slices share the start the last one wins, and if none does the selection stays
        // -1.
        for (size_t i = 0; i < slices.size(); ++i)
            if (slices[i].first == s)
                selectedSlice = (int)i;
        if (mode == trim && (s > 0 || e < shownAsset->length))
        {
            // A quarter of the region on each side, but at least 256 samples. A region from 10000
            // to 14000 shows 9000 to 15000; one of 400 samples gets 256 per side instead of 100.
            const double margin = std::max (256.0, (e - s) * 0.25);
            waveform.setVisibleRange (s - margin, e + margin);
        }
    }
    else
    {
        showKey ({});
        waveform.setSource (nullptr);
    }

    setMode (mode);

    // Chopping a pad's sample also makes the bank slot that holds it the current one. The first
    // matching slot is found under the bank lock, but selected only after the lock is released, so
    // the pool edit does not run inside it. A sample in no slot changes nothing.
    if (mode == chop && shownAsset != nullptr)
    {
        auto& banks = processor.sampleBanks;
        int found = -1;
        {
            const juce::ScopedLock sl (banks.getLock());
            for (int slot = 0; slot < SampleBankTable::numSlots && found < 0; ++slot)
                if (banks.slot (slot).asset == shownAsset)
                    found = slot;
        }
        if (found >= 0 && found != banks.getCurrentSlot())
            processor.poolEdits.selectSampleSlot (found);
    }
}

// Shows a sample that need not be on any pad, so no region is read and the mode is always chop. A
// null asset leaves the editor as it was, unlike openPad, which clears the waveform for an empty
// pad.
void SampleEditor::openSample (SampleAsset::Ptr asset)
{
    if (asset == nullptr)
        return;
    closeOpenEdits();
    cancelAssign();
    shownPad = services.selectedPad();
    selectedMarker = -1;
    selectedSlice = -1;
    shownAsset = asset;
    mode = chop;
    showKey (tsr::sampleKey (*shownAsset));
    waveform.setSource (shownAsset);
    waveform.showWholeFile();
    // Another sample's tiles start from its first.
    sliceStrip.setScroll (0.0f);
    setMode (chop);
}

void SampleEditor::showKey (const juce::String& key)
{
    // A proposal asked for the sample shown so far belongs to that sample alone.
    if (key != sampleKey)
        dropDetectRequests();
    sampleKey = key;
}

void SampleEditor::setMode (int newMode)
{
    newMode = newMode == trim ? trim : chop;
    // openPad has already set `mode` when it calls this, so the branch is skipped from there; its
    // own closeOpenEdits and cancelAssign have done the work. It matters when the mode changes on
    // the same sample.
    if (newMode != mode)
    {
        endTrim ("Trim");
        cancelAssign();
    }
    mode = newMode;

    bool found = false;
    if (mode == chop && shownAsset != nullptr)
    {
        auto& set = sliceSet();
        AutoSliceFacts facts;
        facts.chop = true;
        facts.hasAsset = true;
        facts.hasMarkers = !set.markers.empty();
        facts.hasProposal = !set.proposedMarkers.empty();
        facts.sampleRate = shownAsset->sampleRate;
        facts.length = shownAsset->length;
        facts.slicedBefore = autoSlicedKeys.count (sampleKey) > 0;
        if (shouldAutoSlice (facts))
        {
            // Counted before the result is known: a sample is sliced by itself at most once,
            // also when nothing comes out or the user later removes every marker.
            autoSlicedKeys.insert (sampleKey);
            // A copy, since `set` refers to the stored set itself and is changed in place below.
            // commit() needs the earlier state to tell whether anything changed and to undo it.
            const SliceSet before = set;
            {
                const juce::ScopedLock sl (services.processor().sliceStore.getLock());
                set.regenerateMarkers (*shownAsset);
                set.acceptProposal();
            }
            commit (before, "Auto slice");
            // A single region means the sample was not cut, so the status counts the slicing as
            // found only from two slices up.
            found = currentSlices().size() >= 2;
        }
    }

    setStatusText (
        modeStatusText (shownAsset != nullptr, mode, found, (int)currentSlices().size(), padCode (shownPad)));
    resized();
    updateControls();
    updateWaveMarkers();
    repaint();
}

//==============================================================================
SliceSet& SampleEditor::sliceSet()
{
    auto& store = services.processor().sliceStore;
    const juce::ScopedLock sl (store.getLock());
    return store[sampleKey];
}

bool SampleEditor::hasProposal() const
{
    if (shownAsset == nullptr)
        return false;
    const auto* set = services.processor().sliceStore.findSet (sampleKey);
    return set != nullptr && !set->proposedMarkers.empty();
}

std::vector<std::pair<int, int>> SampleEditor::currentSlices() const
{
    if (shownAsset == nullptr)
        return {};
    const int length = shownAsset->length;
    const auto* set = services.processor().sliceStore.findSet (sampleKey);
    if (set == nullptr)
        return {{0, std::max (0, length)}};
    // While a proposal waits, the slices are those it would give: a copy of the set gets the
    // proposed markers in place of its own, and the stored markers stay untouched until the
    // proposal is accepted.
    if (!set->proposedMarkers.empty())
    {
        auto proposal = *set;
        proposal.markers = set->proposedMarkers;
        return proposal.buildRegions (length);
    }
    return set->buildRegions (length);
}

// Expects the change to be in the store already: `before` is the earlier copy and `stored` the
// live set. When both are equal no undo step is made, but the markers are redrawn, since a drag
// may have shown something in between.
void SampleEditor::commit (const SliceSet& before, const juce::String& actionName)
{
    const auto& stored = sliceSet();
    if (sameSliceSet (stored, before))
    {
        updateWaveMarkers();
        return;
    }
    auto& undo = services.processor().getUndoManager();
    EditHistory::begin (undo, actionName);
    // The undo history can outlive the editor, so the action's callback holds a pointer that turns
    // null when the editor is deleted.
    juce::Component::SafePointer<SampleEditor> safe (this);
    undo.perform (new SliceEditAction (undo, services.processor().sliceStore, sampleKey, before, stored,
                                       [safe]
                                       {
                                           if (safe == nullptr)
                                               return;
                                           safe->updateWaveMarkers();
                                           safe->updateControls();
                                       }),
                  actionName);
    updateWaveMarkers();
    updateControls();
}

// The name for an undo step, or an empty string when there is no sample or the set equals
// `before`, which means there is nothing to record.
juce::String SampleEditor::sliceStep (const SliceSet& before, const juce::String& name)
{
    return shownAsset != nullptr && !sameSliceSet (sliceSet(), before) ? name : juce::String();
}

void SampleEditor::setStatusText (const juce::String& text)
{
    statusText = text;
    repaint (screenArea);
}

juce::String SampleEditor::getStatusText() const
{
    return statusText;
}

//==============================================================================
void SampleEditor::updateControls()
{
    const bool hasAsset = shownAsset != nullptr;
    for (auto* c : chopGroup)
        c->setVisible (mode == chop);
    for (auto* c : trimGroup)
        c->setVisible (mode == trim);

    if (mode == chop)
        updateChopControls (hasAsset);
    else
        updateTrimControls (hasAsset);

    for (auto* key : {&zoomInKey, &zoomOutKey, &fitKey})
        key->setEnabled (hasAsset);
    const auto offer = EditHistory::offer (services.processor().getUndoManager());
    undoKey.setEnabled (offer.canUndo);
    redoKey.setEnabled (offer.canRedo);
}

void SampleEditor::updateChopControls (bool hasAsset)
{
    if (hasAsset)
    {
        // The controls are only shown the stored values here. Every setter is told not to notify;
        // otherwise displaying a value would come back as an edit by the user. Stored indices are
        // clamped to the choices that exist.
        const SliceSet set = sliceSet();
        if (const int i = juce::jlimit (0, modeStepper.getChoices().size() - 1, set.mode);
            i != modeStepper.getIndex())
            modeStepper.setIndex (i, juce::dontSendNotification);
        if (const int i = juce::jlimit (0, gridStepper.getChoices().size() - 1, set.grid);
            i != gridStepper.getIndex())
            gridStepper.setIndex (i, juce::dontSendNotification);
        sensKnob.getSlider().setValue (set.sens, juce::dontSendNotification);
        sensKnob.setValueText (juce::String (juce::roundToInt (set.sens * 100.0f)) + "%");
        snapGridKey.setToggleState (set.snapGrid, juce::dontSendNotification);
        snapZeroKey.setToggleState (set.snapZero, juce::dontSendNotification);
        int detected = 0;
        const double factor = shownAsset->tempoFactor.load();
        for (size_t i = 0; i < tempoFactors.size(); ++i)
            if (std::abs (tempoFactors[i] - factor) < 0.0001)
            {
                detected = (int)i;
                break;
            }
        if (detected != detectedStepper.getIndex())
            detectedStepper.setIndex (detected, juce::dontSendNotification);
    }

    const bool proposal = hasProposal();
    // A running TAP CHOP locks the controls that would change the slices or the pads under it.
    const bool free = hasAsset && !tapChopRunning;
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &detectKey, &clearAllKey, &addKey_, &playSliceKey, &clickPadsKey, &allToPadsKey, &rangeToPadKey,
             &snapGridKey, &snapZeroKey, &modeStepper, &bpmField, &toSeqKey, &dragMidiKey})
        c->setEnabled (free);
    // `free` implies an asset, so it has to be tested before shownAsset is dereferenced.
    detectedStepper.setEnabled (free && shownAsset->bpm > 1.0);
    // Tied to hasAsset and not to `free`, so the key stays enabled during a run.
    tapChopKey.setEnabled (hasAsset && assignMode == 0);
    applyKey.setEnabled (proposal);
    discardKey.setEnabled (proposal);
    deleteKey.setEnabled (hasAsset && !proposal && selectedMarker >= 0);
    markerField.setEnabled (free && !proposal && !sliceSet().markers.empty());

    // With assignMode 0 the two keys that send to pads show; 1 shows only cancel, and 2 shows
    // confirm and cancel.
    confirmKey.setVisible (assignMode == 2);
    cancelKey.setVisible (assignMode == 1 || assignMode == 2);
    allToPadsKey.setVisible (assignMode == 0);
    clickPadsKey.setVisible (assignMode == 0);

    // -1 stands for no sample. Grid mode has no use for the sensitivity and transient mode none
    // for the grid; any other mode leaves both enabled.
    const int setMode = hasAsset ? sliceSet().mode : -1;
    sensKnob.setEnabled (hasAsset && setMode != SliceSet::gridMode);
    gridStepper.setEnabled (hasAsset && setMode != SliceSet::transientMode);

    bpmField.refreshText();
    markerField.field().refreshText();
    slicesField.refreshText();
}

void SampleEditor::updateTrimControls (bool hasAsset)
{
    for (auto* c : trimGroup)
        c->setEnabled (hasAsset);
    const bool loopOn = hasAsset && juce::roundToInt (services.processor().padTable.param (
                                        PadTable::clampRow (shownPad), padParamLoopMode)) != 0;
    // Comes after the group pass, so that loopOn has the last word on these three controls.
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&loopStartField, &loopEndField, &loopRegionKey})
        c->setEnabled (loopOn);
    for (auto* field : {&startField.field(), &endField.field(), &loopStartField.field(),
                        &loopEndField.field(), &lengthField})
        field->refreshText();
}

//==============================================================================
void SampleEditor::refresh()
{
    // The order below matters: the playhead is followed first, then the pad selection, and the
    // slower work comes last, on every tenth call that gets that far.
    notches.letGoIfRested();
    auto& processor = services.processor();
    float p = processor.samplerEngine.auditionPlayhead.load();

    if (tapChopRunning)
        followTapChop();

    // A negative playhead means no audition is running. In trim the pad's own playhead is shown
    // instead, but only while the pad's published sample is the one on screen; otherwise the line
    // would move over the wrong waveform.
    if (mode == trim && p < 0.0f)
    {
        const auto& row = processor.padTable.row (PadTable::clampRow (shownPad));
        if (shownAsset != nullptr && row.publishedSample() == shownAsset.get())
            p = row.playhead.load();
    }
    if (p != waveform.playhead)
    {
        waveform.playhead = p;
        waveform.repaint();
    }

    // Nothing here may replace the pad or move the flags while one of them is being dragged.
    if (mode == trim && dragKind == 0)
    {
        if (services.selectedPad() != shownPad && !playHeld)
        {
            // openPad ends in setMode, which already updates controls and markers, so the rest of
            // this call is skipped.
            openPad (services.selectedPad(), trim);
            return;
        }
        // Asked again after endIfPaused, because that call may have closed the gesture; the undo
        // keys need updating only then.
        if (trimPending())
        {
            services.processor().regionGesture.endIfPaused (
                EditorEnvironment::current().highResolutionMillis());
            if (!trimPending())
                updateControls();
        }
        // What changed the pad elsewhere (LOOP MODE, the DATA wheel on another panel, a MIDI
        // binding, an undo) reaches the flags here, so they show and can be grabbed at once.
        const std::array<int, 4> shown{waveform.regionStart, waveform.regionEnd, waveform.loopStart,
                                       waveform.loopEnd};
        if (shownAsset != nullptr && trimFlags() != shown)
            updateWaveMarkers();
    }

    // The wheel has no release event, so a pause longer than pauseMs ends the run of marker moves
    // and closes its step.
    if (markerWheelPending &&
        EditorEnvironment::current().highResolutionMillis() - lastMarkerWheel > RegionGesture::pauseMs)
        endMarkerWheel();

    if (++slowTicks % slowTickEvery != 0 || shownAsset == nullptr)
        return;
    auto labels = buildSlicePadLabels();
    // Compared with the last result so that the strip is repainted only when a pad assignment
    // changed.
    if (labels != slicePadLabels)
    {
        slicePadLabels = std::move (labels);
        sliceStrip.repaint();
    }
    updateControls();
}

std::map<int, juce::String> SampleEditor::buildSlicePadLabels() const
{
    std::map<int, juce::String> labels;
    auto& table = services.processor().padTable;
    // Held for the whole walk, so the labels come from one consistent state of the table.
    const juce::ScopedLock sl (table.getLock());
    const int pads = table.getNumBanks() * PadTable::padsPerBank;
    for (int pad = 0; pad < pads; ++pad)
    {
        const auto& record = table.pad (pad);
        if (record.asset == shownAsset && record.slice >= 0)
        {
            // A slice on several pads collects all their codes in pad order, separated by spaces.
            // Slices on no pad get no entry.
            auto& text = labels[record.slice];
            text << (text.isEmpty() ? "" : " ") << padCode (pad);
        }
    }
    return labels;
}

//==============================================================================
void SampleEditor::Overview::mouseDrag (const juce::MouseEvent& e)
{
    const auto* asset = editor.shownAsset.get();
    if (asset == nullptr)
        return;
    // A width under 2 counts as 1, which keeps the division valid before the first layout.
    const double w = getWidth() < 2 ? 1.0 : (double)getWidth();
    const double centre = e.position.x / w * asset->length;
    auto& wave = editor.waveform;
    // The view keeps its zoom and is centred on the mouse. At width 400, x 100 in a sample of
    // 80000 gives 20000; a view 8000 wide then asks for 16000 to 24000.
    const double half = (wave.getVisibleEnd() - wave.getVisibleStart()) / 2.0;
    wave.setVisibleRange (centre - half, centre + half);
    editor.updateWaveMarkers();
    repaint();
}

} // namespace tsr::ui
