// The edits of the shown sample's slice set: markers, the DETECT proposal, the range, the
// slicing settings, the selection and what the waveform and the CHOP fields show of it.
#include "SampleEditor.h"

#include "SampleEditorText.h"
#include "SampleTimeText.h"
#include "SliceEditAction.h"
#include "SliceEditRules.h"
#include "processor/TSRProcessor.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{
namespace
{
constexpr int minimumSpacing = 32; // frames between markers, and from a marker to the range ends
constexpr double wheelCloseMs = 700.0;
// Indexed by the choice of the detected tempo stepper, so the order must match its entries and the
// clamp in setDetectedChoice must match the size.
constexpr std::array<double, 4> detectedFactors{1.0, 0.5, 0.25, 2.0};

double now()
{
    return EditorEnvironment::current().highResolutionMillis();
}
} // namespace

//==============================================================================
int SampleEditor::sliceIndexAt (int position) const
{
    // A slice holds its start but not its end, so a position right on a marker belongs to the
    // slice that begins there. The end of the last slice and anything outside the slices give -1.
    const auto slices = currentSlices();
    for (size_t i = 0; i < slices.size(); ++i)
        if (slices[i].first <= position && position < slices[i].second)
            return (int)i;
    return -1;
}

void SampleEditor::addMarker (int position)
{
    if (shownAsset == nullptr)
        return;
    if (hasProposal())
    {
        setStatusText ("APPLY or DISCARD the proposal before editing markers.");
        return;
    }
    // An open wheel move is closed before the set is copied; otherwise its change would already be
    // inside the state this edit records as the one before.
    endMarkerWheel();
    auto& set = sliceSet();
    const SliceSet before = set;
    // Snapping comes before the checks, because the space has to be there where the marker lands,
    // not where it was asked for.
    const int q = set.snapPosition (*shownAsset, position);
    const auto [first, last] = set.range (shownAsset->length);
    // The range ends are compared strictly, the other markers are not: in a range of 0 to 1000
    // positions 33 to 967 pass, and a marker at 100 blocks 69 to 131 but allows 132.
    bool room = first + minimumSpacing < q && q < last - minimumSpacing;
    for (const int m : set.markers)
        room = room && std::abs (m - q) >= minimumSpacing;
    if (!room)
    {
        setStatusText ("A marker needs at least 32 samples of space and must be inside the range.");
        return;
    }
    int index = 0;
    {
        const juce::ScopedLock sl (services.processor().sliceStore.getLock());
        set.markers.push_back (q);
        std::sort (set.markers.begin(), set.markers.end());
        // The index is looked up after sorting. The spacing check has ruled out an equal marker,
        // so the search finds the new one: 300 added to 100 and 500 gives index 1.
        index = (int)(std::lower_bound (set.markers.begin(), set.markers.end(), q) - set.markers.begin());
    }
    // commit runs after the lock is released and gets the set as it was before the change, the
    // pattern most edits here follow.
    commit (before, "Add marker");
    selectMarker (index);
}

void SampleEditor::deleteMarker()
{
    editSelectedMarker ("Delete marker",
                        [this] (SliceSet& set)
                        {
                            set.markers.erase (set.markers.begin() + selectedMarker);
                            // The selection is dropped with the marker; the old index would
                            // otherwise point at the following marker, or past the end.
                            selectedMarker = -1;
                        });
}

void SampleEditor::nudgeMarker (int direction, bool coarse)
{
    // The sign gives the way and nudgeStep the distance: direction -1 with a step of 10 asks for
    // 490 when the marker is at 500.
    const int step = direction * nudgeStep (coarse);
    editSelectedMarker ("Nudge marker",
                        [this, step] (SliceSet& set)
                        {
                            set.moveMarker (selectedMarker, set.markers[(size_t)selectedMarker] + step,
                                            shownAsset->length);
                        });
}

// The callback may index the markers with selectedMarker without a test of its own, since the
// bounds are checked here. While a proposal is shown the call does nothing, and unlike addMarker
// it gives no message.
void SampleEditor::editSelectedMarker (const juce::String& name, const std::function<void (SliceSet&)>& change)
{
    if (shownAsset == nullptr || hasProposal())
        return;
    endMarkerWheel();
    if (selectedMarker < 0 || selectedMarker >= (int)sliceSet().markers.size())
        return;
    editSlices (name, change);
}

// The common path of an edit that can be undone: close the wheel move, copy the set, change it
// under the store's lock, then commit the copy with the name. The callback runs with the lock
// held, so it should stay short.
void SampleEditor::editSlices (const juce::String& name, const std::function<void (SliceSet&)>& change)
{
    if (shownAsset == nullptr)
        return;
    endMarkerWheel();
    auto& set = sliceSet();
    const SliceSet before = set;
    {
        const juce::ScopedLock sl (services.processor().sliceStore.getLock());
        change (set);
    }
    commit (before, name);
}

bool SampleEditor::typeMarkerText (const juce::String& text)
{
    if (shownAsset == nullptr || selectedMarker < 0)
        return false;
    // The sample rate is needed to turn a typed time into a frame. Text that does not parse
    // returns false and leaves the set as it was.
    const auto position = parseTimeText (text, shownAsset->sampleRate);
    if (!position.has_value())
        return false;
    editSlices ("Set marker",
                [this, position] (SliceSet& set) { set.moveMarker (selectedMarker, (int)*position, shownAsset->length); });
    return true;
}

// The value is a fraction of the sample's length, as the focus target in selectMarker delivers it:
// 0.25 of 48000 frames asks for frame 12000. The set changes at once, but nothing is committed
// until endMarkerWheel.
void SampleEditor::moveMarkerByWheel (float value)
{
    if (shownAsset == nullptr)
        return;
    auto& set = sliceSet();
    if (selectedMarker < 0 || selectedMarker >= (int)set.markers.size())
        return;
    // A burst of wheel detents is one move: the step opens at the first detent and closes
    // 700 ms after the last one, or before any other edit.
    if (!markerWheelPending)
    {
        // Copied only at the first detent, so the whole burst is undone back to where the marker
        // stood before it.
        markerWheelBefore = set;
        markerWheelPending = true;
        markerWheelEdit.opened();
    }
    lastMarkerWheel = now();
    {
        const juce::ScopedLock sl (services.processor().sliceStore.getLock());
        set.moveMarker (selectedMarker, (int)(value * (float)shownAsset->length), shownAsset->length);
    }
    updateWaveMarkers();
}

void SampleEditor::endMarkerWheel()
{
    if (!markerWheelPending)
        return;
    // Cleared before the commit, so a further call from within it would return at once and not
    // record the move twice. With nothing pending the whole method does nothing, which lets other
    // edits call it freely.
    markerWheelPending = false;
    markerWheelEdit.closed();
    if (shownAsset != nullptr)
        commit (markerWheelBefore, "Move marker");
}

// Describes the wheel move still open without closing it; empty when there is none. The name is
// the one endMarkerWheel commits under.
juce::String SampleEditor::markerWheelStep()
{
    return markerWheelPending ? sliceStep (markerWheelBefore, "Move marker") : juce::String();
}

//==============================================================================
void SampleEditor::detect()
{
    if (shownAsset == nullptr)
        return;
    if (mode == trim)
        setMode (chop);

    // The work runs on the editor's detect thread on a copy of the set; only the newest
    // request's result is shown, so a knob dragged over a long sample never stalls the screen.
    // A request that is no longer the newest, or whose pool is stopping because the editor
    // goes, stops its search early: closing never waits for a long search to end.
    // An undo or a redo of the set, recorded by this editor or by one closed since, makes the
    // request stale too: the store counts them for every editor alike.
    const int generation = ++detectWanted;
    // The worker compares its number with this shared value; detectWanted itself belongs to the
    // editor, which may be gone while the job still runs.
    detectLatest->store (generation);
    detectWrites = services.processor().sliceStore.historyWrites (sampleKey);
    // The count at the moment of the request: any later difference marks the request as stale,
    // both in the job and in isDetecting.
    detectWritesSeen = detectWrites->load();
    // Created with the first request. Its single thread runs the searches one after another, so a
    // new one waits until the stale one before it has given up.
    if (detectPool == nullptr)
        detectPool = std::make_unique<platform::WorkerPool> (1, "TSR detect");
    SliceSet copy = sliceSet();
    // The worker only carries this pointer along; it is tested and used on the message thread,
    // where components are deleted.
    juce::Component::SafePointer<SampleEditor> safe (this);
    detectPool->addJob (
        [safe, generation, latest = detectLatest, writes = detectWrites, seen = detectWritesSeen,
         asset = shownAsset, key = sampleKey, search = detector, copy] (const std::atomic<bool>& stop) mutable
        {
            const std::function<bool()> stale = [&stop, &latest, &writes, generation, seen]
            { return stop.load() || latest->load() != generation || writes->load() != seen; };
            // Tested before the search so that an outdated job in the queue costs nothing, handed
            // to the search so that it can give up midway, and tested again since the request may
            // have gone stale as it finished.
            if (stale() || !search (copy, *asset, stale) || stale())
                return;
            juce::MessageManager::callAsync (
                [safe, generation, key, proposal = std::move (copy.proposedMarkers)]() mutable
                {
                    // The editor can be closed between the posting of this call and its run.
                    if (safe != nullptr)
                        safe->showProposal (generation, key, std::move (proposal));
                });
        });
}

void SampleEditor::showProposal (int generation, const juce::String& key, std::vector<int> proposal)
{
    // A result for another sample than the one shown (opened meanwhile) is never written into
    // the shown sample's set; opening one already made the request stale, the key says it twice.
    if (generation != detectWanted || shownAsset == nullptr || key != sampleKey || !isDetecting())
        return;
    // From here on the request counts as answered, so isDetecting turns false.
    detectShown = generation;
    {
        const juce::ScopedLock sl (services.processor().sliceStore.getLock());
        sliceSet().proposedMarkers = std::move (proposal);
    }
    // The index was counted in the slices before the proposal and would now mean another one.
    selectedSlice = -1;
    updateWaveMarkers();
    updateControls();
    // One more slice than markers, since the markers cut the range from the inside: 7 proposed
    // markers make 8 slices.
    setStatusText (juce::String ((int)sliceSet().proposedMarkers.size() + 1) +
                   " slices proposed (dashed). Click to listen; drag any of them onto a pad (that keeps the "
                   "proposal), or DISCARD.");
}

// A request is open while its number has not been answered or dropped. An undo or redo since then
// ends it as well, as its result would be thrown away; detectWrites is null until the first
// request.
bool SampleEditor::isDetecting() const noexcept
{
    return detectWanted != detectShown &&
           (detectWrites == nullptr || detectWrites->load() == detectWritesSeen);
}

// Raising the number makes a running or already posted result stale, and setting both numbers
// equal says that nothing is awaited. With 5 wanted and 4 shown, both become 6, and result 5 fails
// the test in showProposal.
void SampleEditor::dropDetectRequests()
{
    detectShown = ++detectWanted;
    detectLatest->store (detectWanted);
}

void SampleEditor::applyProposal()
{
    if (!hasProposal())
        return;
    endMarkerWheel();
    auto& set = sliceSet();
    const SliceSet before = set;
    {
        const juce::ScopedLock sl (services.processor().sliceStore.getLock());
        set.acceptProposal();
    }
    dropDetectRequests(); // the proposal ends here, and so does any still on its way
    // The index belonged to the markers before the proposal was accepted.
    selectedMarker = -1;
    commit (before, "Apply slices");
    setStatusText (juce::String ((int)currentSlices().size()) +
                   " slices. Drag a slice onto a pad, or use ALL SLICES TO PADS.");
}

// Only the proposal goes and the markers stay, so nothing is committed for undo; the display is
// therefore refreshed here directly.
void SampleEditor::discardProposal()
{
    if (shownAsset != nullptr)
    {
        const juce::ScopedLock sl (services.processor().sliceStore.getLock());
        sliceSet().proposedMarkers.clear();
    }
    dropDetectRequests(); // a proposal still on its way is not wanted either
    updateWaveMarkers();
    updateControls();
    setStatusText ("Proposal discarded.");
}

void SampleEditor::clearAllMarkers()
{
    if (shownAsset == nullptr)
        return;
    endMarkerWheel();
    auto& set = sliceSet();
    const SliceSet before = set;
    {
        const juce::ScopedLock sl (services.processor().sliceStore.getLock());
        set.markers.clear();
        set.proposedMarkers.clear();
    }
    dropDetectRequests(); // the proposal ends here, and so does any still on its way
    selectedSlice = -1;
    selectedMarker = -1;
    commit (before, "Clear markers");
    setStatusText ("All markers removed (Ctrl+Z restores them).");
}

//==============================================================================
void SampleEditor::setRangeStart (int position)
{
    editSlices ("Change range", [this, position] (SliceSet& set) { placeRangeEdge (set, false, position); });
}

void SampleEditor::setRangeEnd (int position)
{
    editSlices ("Change range", [this, position] (SliceSet& set) { placeRangeEdge (set, true, position); });
}

// Moves one edge and keeps the range at least minimumRange long: the moved edge gives way, the
// other stays. An end asked for too close to the start lands at start + minimumRange. Both callers
// go through editSlices, which has made sure that a sample is shown.
void SampleEditor::placeRangeEdge (SliceSet& set, bool endEdge, int position)
{
    const int length = shownAsset->length;
    // Kept to tell a real move from one clamped back to the same place, which leaves a running
    // search alone.
    const auto before = std::make_pair (set.start, set.end);
    {
        // editSlices already holds this lock when it calls in here; a JUCE CriticalSection can be
        // taken again by the same thread.
        const juce::ScopedLock sl (services.processor().sliceStore.getLock());
        if (endEdge)
            set.end =
                position < set.start + minimumRange ? set.start + minimumRange : std::min (position, length);
        else
            set.start = position < 0 ? 0 : std::min (set.range (length).second - minimumRange, position);
    }
    // A search still on its way cuts the range it was asked for, no longer the one shown.
    if (std::make_pair (set.start, set.end) != before)
        dropDetectRequests();
}

void SampleEditor::rangeFromPad()
{
    if (shownAsset == nullptr)
        return;
    endTrim ("Trim");
    auto& set = sliceSet();
    const SliceSet before = set;
    {
        const juce::ScopedLock sl (services.processor().sliceStore.getLock());
        // Region value 0 becomes the start and 1 the end; both are written under one lock so that
        // no holder of it sees half a range.
        set.start = regionValue (0);
        set.end = regionValue (1);
    }
    // A search still on its way cuts the range it was asked for, no longer the one shown.
    if (set.start != before.start || set.end != before.end)
        dropDetectRequests();
    commit (before, "Range from pad");
    setMode (chop);
    setStatusText ("Range set to the pad's region. DETECT proposes slices inside it.");
}

//==============================================================================
void SampleEditor::settingChanged (bool redetect)
{
    // A changed setting only renews a proposal that is shown or awaited; it never starts one
    // unasked.
    if (redetect && (hasProposal() || isDetecting()))
        detect();
}

bool SampleEditor::typeBpmText (const juce::String& text)
{
    if (shownAsset == nullptr)
        return false;
    const auto bpm = parseSourceBpm (text);
    if (!bpm.has_value())
        return false;
    {
        const juce::ScopedLock sl (services.processor().sliceStore.getLock());
        // The tempo is written without a commit, unlike marker and range edits. The redraw that
        // follows moves the grid lines, which depend on it.
        sliceSet().bpm = *bpm;
    }
    updateWaveMarkers();
    return true;
}

void SampleEditor::nudgeBpm (int direction, bool fine)
{
    if (shownAsset == nullptr)
        return;
    auto& set = sliceSet();
    // The step starts from the tempo in effect, so the first nudge also works when none was typed.
    // From 120 one step up gives 120.5, or 120.01 when fine; the result stays within 30 and 300.
    const double bpm = set.effectiveBpm (*shownAsset) + direction * (fine ? 0.01 : 0.5);
    {
        const juce::ScopedLock sl (services.processor().sliceStore.getLock());
        set.bpm = juce::jlimit (30.0, 300.0, bpm);
    }
    updateWaveMarkers();
}

void SampleEditor::setDetectedChoice (int index)
{
    if (shownAsset == nullptr)
        return;
    // Keeps the index inside detectedFactors and picks the matching stepper text for the message
    // below.
    const int choice = juce::jlimit (0, 3, index);
    const double factor = detectedFactors[(size_t)choice];
    services.processor().padEdits.setSampleBpmFactor (shownAsset.get(), (float)factor);
    settingChanged (true);
    updateWaveMarkers();
    const double detected = shownAsset->bpm;
    // A tempo of 1 or less counts as none found. Otherwise the product is shown: 140 detected with
    // the factor 0.5 reads 70.00 BPM.
    if (detected <= 1.0)
        setStatusText ("No tempo was detected in this file - type SOURCE BPM instead.");
    else
        setStatusText ("Tempo of " + shownAsset->name + ": " + juce::String (factor * detected, 2) +
                       " BPM (detected " + juce::String (detected, 2) + " " +
                       detectedStepper.getChoices()[choice] + ")");
}

//==============================================================================
void SampleEditor::selectMarker (int index)
{
    selectedMarker = index;
    if (shownAsset != nullptr && index >= 0)
    {
        // The focus target can outlive this editor, so its functions check the pointer each time.
        juce::Component::SafePointer<SampleEditor> safe (this);
        FocusTarget target;
        target.label = "Marker " + juce::String (index + 1);
        target.get = [safe]() -> float
        {
            if (safe == nullptr || safe->shownAsset == nullptr)
                return 0.0f;
            const auto* set = safe->services.processor().sliceStore.findSet (safe->sampleKey);
            // The current selection is read at each call, not the index given above: the marker
            // may have been deleted or another one selected since.
            const int i = safe->selectedMarker;
            if (set == nullptr || i < 0 || i >= (int)set->markers.size())
                return 0.0f;
            return (float)set->markers[(size_t)i] / (float)std::max (1, safe->shownAsset->length);
        };
        target.set = [safe] (float v)
        {
            if (safe != nullptr)
                safe->moveMarkerByWheel (v);
        };
        target.text = [safe] { return safe != nullptr ? safe->markerFieldText() : juce::String(); };
        // One step is 16 frames, expressed as a fraction of the length because get and set work in
        // fractions. The lower limit of 1 avoids dividing by zero.
        target.step = 16.0f / (float)std::max (1, shownAsset->length);
        services.setFocus (target);
    }
    updateControls();
    updateWaveMarkers();
}

void SampleEditor::stepMarker (int delta)
{
    if (shownAsset == nullptr || hasProposal())
        return;
    const auto markers = sliceSet().markers;
    const int n = (int)markers.size();
    if (n == 0)
    {
        setStatusText ("No markers yet: DETECT proposes them, a double-click on the waveform adds one.");
        return;
    }
    const int index = steppedMarkerIndex (selectedMarker, delta, n);
    selectMarker (index);
    const double position = markers[(size_t)index];
    const double a = waveform.getVisibleStart(), b = waveform.getVisibleEnd(), span = b - a;
    // A marker outside the view or within 5 percent of its edges is brought to the middle at the
    // same zoom. With 0 to 1000 visible, a marker at 970 asks for 470 to 1470.
    if (position < a + span * 0.05 || position > b - span * 0.05)
        waveform.setVisibleRange (position - span * 0.5, position + span * 0.5);
    // Picks the slice that begins at the marker, silently. If no slice holds the position,
    // selectSlice ignores the -1 and the former selection stays.
    selectSlice (sliceIndexAt ((int)position), false);
    updateWaveMarkers();
    setStatusText ("Marker " + juce::String (index + 1) + " of " + juce::String (n) + " at " +
                   formatSeconds (position / shownAsset->sampleRate) +
                   "  -  drag it or use the arrow keys to move it, DEL deletes it.");
}

void SampleEditor::playRange (int start, int end)
{
    if (shownAsset == nullptr || start == end)
        return;
    services.processor().padEdits.auditionSample (shownAsset, start, end);
}

//==============================================================================
juce::String SampleEditor::markerFieldText() const
{
    if (shownAsset == nullptr)
        return "NO MARKER";
    const auto* set = services.processor().sliceStore.findSet (sampleKey);
    const int n = set != nullptr ? (int)set->markers.size() : 0;
    if (n == 0)
        return "NO MARKERS";
    if (selectedMarker < 0 || selectedMarker >= n)
        return juce::String (n) + (n == 1 ? " MARKER" : " MARKERS");
    return juce::String (selectedMarker + 1) + " / " + juce::String (n) + "   " +
           formatSeconds (set->markers[(size_t)selectedMarker] / shownAsset->sampleRate);
}

// The tempo set by hand comes first, then the detected one times its factor, marked DET, and last
// the default of 120. Values of 1 or less count as not set.
juce::String SampleEditor::bpmFieldText() const
{
    if (shownAsset == nullptr)
        return "-";
    const auto* set = services.processor().sliceStore.findSet (sampleKey);
    if (set != nullptr && set->bpm > 1.0)
        return juce::String (set->bpm, 2);
    const double detected = shownAsset->bpm * shownAsset->tempoFactor.load();
    if (detected > 1.0)
        return juce::String (detected, 2) + " DET";
    return "120.00 DEF";
}

juce::String SampleEditor::slicesFieldText() const
{
    if (shownAsset == nullptr)
        return "-";
    const auto* set = services.processor().sliceStore.findSet (sampleKey);
    // Without a stored set the range is the whole sample.
    const auto range =
        set != nullptr ? set->range (shownAsset->length) : std::pair<int, int> (0, shownAsset->length);
    return juce::String ((int)currentSlices().size()) + " x  " +
           formatSeconds ((range.second - range.first) / shownAsset->sampleRate);
}

//==============================================================================
void SampleEditor::updateWaveMarkers()
{
    // Everything is emptied first, since the two mode methods only add to it; a leftover highlight
    // or loop would otherwise survive a change of mode or sample.
    waveform.markers.clear();
    waveform.gridLines.clear();
    waveform.highlightStart = waveform.highlightEnd = 0;
    waveform.loopStart = waveform.loopEnd = 0;
    if (shownAsset == nullptr)
    {
        waveform.regionStart = waveform.regionEnd = 0;
        waveform.showFlags = false;
    }
    else
    {
        waveform.showFlags = true;
        if (mode == chop)
            updateChopMarkers();
        else
            updateTrimMarkers();
    }
    waveform.repaint();
    sliceStrip.repaint();
    overview.repaint();
    // Only the top strip is redrawn: the info line ends at most 36 pixels down, so 44 covers it
    // without repainting the whole screen.
    repaint (screenArea.withHeight (44));
    for (auto* field : {&bpmField, &markerField.field(), &slicesField, &startField.field(), &endField.field(),
                        &loopStartField.field(), &loopEndField.field(), &lengthField})
        field->refreshText();
}

void SampleEditor::updateChopMarkers()
{
    const auto& screen = ThemePalette::screen();
    // Works on a copy, so the whole picture is drawn from one state of the set.
    const SliceSet set = sliceSet();
    const bool proposal = !set.proposedMarkers.empty();
    for (size_t i = 0; i < set.markers.size(); ++i)
    {
        WaveformView::Marker m;
        m.position = set.markers[i];
        // While a proposal is shown the markers cannot be edited, so none is marked as selected
        // and they take another colour than usual.
        m.selected = !proposal && (int)i == selectedMarker;
        m.colour = (proposal ? screen[4] : screen[9]).getARGB();
        waveform.markers.push_back (m);
    }
    for (const int p : set.proposedMarkers)
    {
        WaveformView::Marker m;
        m.position = p;
        m.colour = screen[10].getARGB();
        m.dashed = true;
        waveform.markers.push_back (m);
    }

    const auto [first, last] = set.range (shownAsset->length);
    waveform.regionStart = set.start;
    waveform.regionEnd = std::max (set.start, last);
    juce::ignoreUnused (first);

    const auto slices = currentSlices();
    // The selection is checked again here, as an edit may have left fewer slices than the index
    // expects.
    if (selectedSlice >= 0 && selectedSlice < (int)slices.size())
    {
        waveform.highlightStart = slices[(size_t)selectedSlice].first;
        waveform.highlightEnd = slices[(size_t)selectedSlice].second;
    }

    // Frames between grid lines: one beat at 120 BPM and 48000 Hz is 1 * 60 / 120 * 48000 = 24000.
    // The grid index is clamped to 0 to 6 before the lookup.
    const double step = SliceSet::gridBeats (juce::jlimit (0, 6, set.grid)) * 60.0 /
                        set.effectiveBpm (*shownAsset) * shownAsset->sampleRate;
    const double a = waveform.getVisibleStart(), b = waveform.getVisibleEnd();
    // The last argument is the number of frames per pixel: 48000 visible frames on 800 pixels give
    // 60. A view without width counts as 1 pixel.
    waveform.gridLines = sliceGridLines (set.start, step, a, b, (b - a) / std::max (1, waveform.getWidth()));
}

//==============================================================================
void SampleEditor::wireSliceAndTrimControls()
{
    waveform.addMouseListener (&waveMouse, false);
    showMenu = [] (juce::PopupMenu menu, std::function<void (int)> onResult)
    { menu.showMenuAsync (juce::PopupMenu::Options(), std::move (onResult)); };

    detectKey.onClick = [this] { detect(); };
    applyKey.onClick = [this] { applyProposal(); };
    discardKey.onClick = [this] { discardProposal(); };
    clearAllKey.onClick = [this] { clearAllMarkers(); };
    // The new marker goes to the middle of the visible part, then through the snapping and space
    // checks of addMarker.
    addKey_.onClick = [this]
    { addMarker ((int)((waveform.getVisibleStart() + waveform.getVisibleEnd()) * 0.5)); };
    deleteKey.onClick = [this] { deleteMarker(); };
    // One handler serves both keys; the captured pointer decides which flag is written. The flags
    // act on markers placed later, and those already there are not moved.
    for (auto* toggle : {&snapGridKey, &snapZeroKey})
        toggle->onClick = [this, toggle]
        {
            if (shownAsset == nullptr)
                return;
            const juce::ScopedLock sl (services.processor().sliceStore.getLock());
            (toggle == &snapGridKey ? sliceSet().snapGrid : sliceSet().snapZero) = toggle->getToggleState();
        };
    // Plays the selected slice, or with none selected everything from the first slice's start to
    // the last one's end. The maximum keeps that end from falling before the start.
    playSliceKey.onClick = [this]
    {
        const auto slices = currentSlices();
        if (selectedSlice >= 0 && selectedSlice < (int)slices.size())
            playRange (slices[(size_t)selectedSlice].first, slices[(size_t)selectedSlice].second);
        else if (!slices.empty())
            playRange (slices.front().first, std::max (slices.front().first, slices.back().second));
    };

    // MODE and GRID write the set and propose again when a proposal is shown or on its way.
    auto choice = [this] (int SliceSet::*field)
    {
        return [this, field] (int index)
        {
            if (shownAsset == nullptr)
                return;
            {
                const juce::ScopedLock sl (services.processor().sliceStore.getLock());
                sliceSet().*field = index;
            }
            settingChanged (true);
            updateControls();
            updateWaveMarkers();
        };
    };
    modeStepper.onChange = choice (&SliceSet::mode);
    gridStepper.onChange = choice (&SliceSet::grid);
    auto& dial = sensKnob.getSlider();
    dial.onDragStart = [this]
    {
        sensDragging = true;
        takeHold();
    };
    dial.onDragEnd = [this]
    {
        sensDragging = false;
        letGoOfHold();
    };
    // A hand on the knob sets the sensitivity of the sample it took hold on, and only while its
    // hold stands.
    dial.onValueChange = [this]
    {
        const float sens = (float)sensKnob.getSlider().getValue();
        // The percentage follows the knob even when no sample is shown; only the writing below
        // needs one.
        sensKnob.setValueText (juce::String (juce::roundToInt (sens * 100.0f)) + "%");
        if (shownAsset == nullptr)
            return;
        handHold.move (shownTarget(),
                       [this, sens]
                       {
                           {
                               const juce::ScopedLock sl (services.processor().sliceStore.getLock());
                               sliceSet().sens = sens;
                           }
                           // Only a drag starts a search, so a value set by other means just
                           // stores the sensitivity. In grid mode no search is started.
                           if (sliceSet().mode != SliceSet::gridMode && sensDragging)
                               detect();
                       });
    };
    detectedStepper.onChange = [this] (int index) { setDetectedChoice (index); };

    bpmField.display = [this] { return bpmFieldText(); };
    bpmField.onTextEntered = [this] (const juce::String& text) { return typeBpmText (text); };
    bpmField.onNudge = [this] (int direction, bool fine) { nudgeBpm (direction, fine); };
    slicesField.display = [this] { return slicesFieldText(); };
    markerField.field().display = [this] { return markerFieldText(); };
    markerField.field().onTextEntered = [this] (const juce::String& text) { return typeMarkerText (text); };
    // The field counts direction 0 as a step back, so a nudge always moves by exactly one marker;
    // the handler below passes its direction on unchanged.
    markerField.field().onNudge = [this] (int direction, bool) { stepMarker (direction <= 0 ? -1 : 1); };
    markerField.onNudge = [this] (int direction, bool) { stepMarker (direction); };

    wireTrimControls();
}

} // namespace tsr::ui
