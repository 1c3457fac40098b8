/*
 * Shows the active bank's sixteen pads as lanes over time and handles the state behind editing
 * their notes: view, selection and open edit. Notes live in the pattern store as packed words,
 * which are read again for each drawing and hit test. An edit runs from beginEdit, which captures
 * the bank, through the write helpers, which record the lanes they touch, to endEdit, which
 * commits those lanes as one undo step. refresh notices changes made elsewhere, closes edits that
 * can't go on and decides how much to repaint. The view is kept in beats, and the pixel
 * conversions all start from noteArea.
 */
#include "NoteGrid.h"

#include "processor/TSRProcessor.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/FontSet.h"
#include "ui/look/Painters.h"
#include "ui/look/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace tsr::ui
{

// The callbacks give the undo history three ways to deal with an edit still open here: ask for the
// name of the step it would record, close it with its step, or drop it unrecorded.
NoteGrid::NoteGrid (EditorServices& s)
    : services (s), openEdit (
                        s.processor().getUndoManager(), [this] { return openEditStep(); },
                        [this] { closedByHistory(); }, [this] { dropOpenEdit(); }),
      keyHold (s.processor().getUndoManager(), nullptr)
{
    setWantsKeyboardFocus (true);
    setTooltip (
        "Click: a new note (SNAP on: on the grid, ALT: exactly there). Drag a note: move it in time or "
        "onto another pad, its right edge: length, SHIFT+drag: copy, double-click / Del: delete. Wheel on "
        "a note: velocity. Ctrl+drag: select several, Ctrl+A: all, Ctrl+D: duplicate. Wheel: scroll, "
        "Ctrl+wheel: zoom. Right-click: more.\nClick a pad name to select and hear it.");
    services.addRefreshable (this);
}

NoteGrid::~NoteGrid()
{
    services.removeRefreshable (this);
}

//==============================================================================
SequencerModel& NoteGrid::model() const
{
    return services.processor().sequencerModel;
}

PatternStore* NoteGrid::pattern() const
{
    return model().currentPattern();
}

// Reading goes through pattern(), which can give null and is checked for it. Writing needs a
// store, so this asks for the current pattern by number and gets a reference.
PatternStore& NoteGrid::patternForWriting() const
{
    return model().getPattern (model().current.load());
}

int NoteGrid::bank() const
{
    return services.processor().padTable.getActiveBank();
}

int NoteGrid::patternLength() const
{
    return model().patternLengthTicks (model().beatsPerBar.load());
}

double NoteGrid::patternBeats() const
{
    // The cast keeps the fraction: a length of two and a half beats must not become two.
    return patternLength() / (double)ticksPerBeat;
}

double NoteGrid::beatsPerBar() const
{
    const double bpb = model().beatsPerBar.load();
    // The painting loops step from bar to bar by this value, so a zero or negative one would keep
    // them from ever ending.
    return bpb > 0.0 ? bpb : 4.0;
}

int NoteGrid::division() const
{
    return juce::jlimit (0, 5, (int)model().division.load());
}

int NoteGrid::gridStep() const
{
    return gridStepTicks (division());
}

// Gives 0 for a missing pattern or an index out of range, the same word clearSlot leaves behind,
// so callers can treat all of these as an empty slot.
PatternWord NoteGrid::wordAt (int pad, int slot) const
{
    auto* store = pattern();
    if (store == nullptr || pad < 0 || pad >= numPatternLanes || slot < 0 || slot >= patternLaneSlots)
        return 0;
    return store->laneSlots (pad)[(size_t)slot].load();
}

// Like the three write helpers below, this notes the lane as written. A write to the store that
// skips wroteLane is left out of the step that commitWrittenLanes records.
void NoteGrid::writeWord (int pad, int slot, const NoteEvent& note)
{
    wroteLane (pad);
    auto& store = patternForWriting();
    store.exchangeWord (pad, slot, packEvent (note));
    store.markSlotUsed (pad, slot);
}

void NoteGrid::clearSlot (int pad, int slot)
{
    wroteLane (pad);
    patternForWriting().exchangeWord (pad, slot, 0);
}

int NoteGrid::addNote (int pad, const NoteEvent& note)
{
    wroteLane (pad);
    return patternForWriting().addEvent (pad, note);
}

void NoteGrid::clearLane (int pad)
{
    wroteLane (pad);
    patternForWriting().clearLane (pad);
}

// Keeps writtenPads sorted and free of duplicates: writes to pads 18, 3 and 18 again leave 3, 18.
void NoteGrid::wroteLane (int pad)
{
    const auto at = std::lower_bound (writtenPads.begin(), writtenPads.end(), pad);
    if (at == writtenPads.end() || *at != pad)
        writtenPads.insert (at, pad);
}

void NoteGrid::commitWrittenLanes()
{
    // The edit took the whole bank, but while a drag or a velocity run is open the engine may
    // record notes on the bank's other lanes (OVERDUB, playing). Those are the take's: a step
    // holding them would wipe them on undo. So the step covers the lanes the grid wrote.
    const auto before = writtenLanesBefore();
    writtenPads.clear();
    // Nothing written, nothing to record (and no lanes at all would take the whole pattern).
    if (!before.lanes.empty())
        services.processor().sequenceEdits.commitSequenceEdit (before, editName, true);
}

std::vector<int> NoteGrid::bankPads() const
{
    std::vector<int> pads;
    // Pads are numbered through all banks, sixteen to a bank, so bank 2 gives pads 32 to 47.
    for (int lane = 0; lane < 16; ++lane)
        pads.push_back (bank() * 16 + lane);
    return pads;
}

bool NoteGrid::currentLaneHasNotes (int pad) const
{
    auto* store = pattern();
    if (store == nullptr)
        return false;
    // The lane count is a number of slots to look through, not of notes: a slot within it may have
    // been cleared to 0, so each word has to be tested.
    const int count = store->laneCount (pad);
    const auto slots = store->laneSlots (pad);
    for (int i = 0; i < count; ++i)
        if (isValidWord (slots[(size_t)i].load()))
            return true;
    return false;
}

bool NoteGrid::bankHasNotes() const
{
    for (int pad : bankPads())
        if (currentLaneHasNotes (pad))
            return true;
    return false;
}

juce::StringArray NoteGrid::bankNames() const
{
    auto& pads = services.processor().padTable;
    juce::StringArray names;
    // One lock spans all sixteen reads, so the list can't mix names from before and after a change
    // made under the same lock.
    const juce::ScopedLock held (pads.getLock());
    for (int pad : bankPads())
        names.add (pads.pad (pad).displayName());
    return names;
}

double NoteGrid::now() const
{
    return EditorEnvironment::current().highResolutionMillis();
}

void NoteGrid::setStatus (const juce::String& text, int level)
{
    services.processor().setStatus (text, (std::uint8_t)level);
}

void NoteGrid::showNoteStatus (int pad, const NoteEvent& note)
{
    setStatus (noteStatusText (pad, note, beatsPerBar(), division()));
}

//==============================================================================
juce::Rectangle<float> NoteGrid::noteArea() const
{
    auto r = getLocalBounds().toFloat().reduced (3.0f);
    // The border of 3 is already gone from r, hence the label width less 3. Each cut is limited to
    // what is left, so a very small component ends with an empty area rather than a negative one.
    r.removeFromLeft (std::min (r.getWidth(), labelWidth() - 3.0f));
    r.removeFromTop (std::min (r.getHeight(), large ? 22.0f : 15.0f));
    // isScrollable looks only at beats, never at pixels, so calling it from here can't loop back
    // into noteArea.
    if (isScrollable())
        r.removeFromBottom (std::min (r.getHeight(), large ? 13.0f : 10.0f));
    return r;
}

bool NoteGrid::isScrollable() const
{
    // The small margin keeps a rounding difference from bringing up a scroll bar when the whole
    // pattern is in view.
    return patternBeats() - 1.0e-6 > viewLength;
}

float NoteGrid::laneHeight() const
{
    return noteArea().getHeight() / 16.0f;
}

// Positions above or below the area give the nearest lane, so callers that care must test the area
// themselves, as hitTestNote does. With the area at 20 and lanes 15 high, y = 70 gives lane 3.
int NoteGrid::yToLane (float y) const
{
    const auto area = noteArea();
    return juce::jlimit (0, 15, (int)std::floor ((y - area.getY()) / std::max (laneHeight(), 1.0f)));
}

// The inverse of beatToX. In an area 800 wide showing 8 beats from beat 4, a point 200 pixels in
// is beat 6. The result is not limited to the view or to the pattern.
double NoteGrid::xToBeat (float x) const
{
    const auto area = noteArea();
    return (double)(x - area.getX()) / std::max (area.getWidth(), 1.0f) * viewLength + viewStart;
}

float NoteGrid::beatToX (double beat) const
{
    const auto area = noteArea();
    return area.getX() + (float)((beat - viewStart) / viewLength) * area.getWidth();
}

juce::Rectangle<float> NoteGrid::noteBounds (int lane, const NoteEvent& note) const
{
    const auto area = noteArea();
    const float x = beatToX (note.start / (double)ticksPerBeat);
    const float right = beatToX ((note.start + note.length) / (double)ticksPerBeat);
    const float h = laneHeight();
    // The minimum sizes keep very short notes, or notes in a squeezed lane, visible and possible
    // to hit. The 1.5 above and below leaves a gap between lanes.
    return {x, area.getY() + (float)lane * h + 1.5f, std::max (right - x, 3.0f), std::max (h - 3.0f, 2.0f)};
}

juce::Rectangle<float> NoteGrid::trackBounds() const
{
    const auto area = noteArea();
    return {area.getX(), area.getBottom() + 3.0f, area.getWidth(), large ? 8.0f : 6.0f};
}

juce::Rectangle<float> NoteGrid::thumbBounds() const
{
    const auto track = trackBounds();
    const double total = std::max (patternBeats(), 1.0e-6);
    // With a 16 beat pattern and a view of 4 beats from beat 8, the thumb begins halfway along the
    // track and covers a quarter of it. The minimum of 12 pixels keeps it large enough to grab at
    // high zoom.
    return {track.getX() + (float)(viewStart / total) * track.getWidth(), track.getY(),
            std::max ((float)(viewLength / total) * track.getWidth(), 12.0f), track.getHeight()};
}

NoteGrid::Hit NoteGrid::hitTestNote (juce::Point<float> p) const
{
    Hit hit;
    auto* store = pattern();
    if (store == nullptr || !noteArea().contains (p))
        return hit;
    const int lane = yToLane (p.y);
    const int pad = bank() * 16 + lane;
    const auto events = store->laneEvents (pad);
    // Goes backwards because paintNoteArea draws the same list forwards: where notes overlap, the
    // one drawn last lies on top and is the one hit.
    for (auto it = events.rbegin(); it != events.rend(); ++it)
    {
        const auto box = noteBounds (lane, it->second).expanded (1.5f, 0.0f);
        if (!box.contains (p))
            continue;
        hit.found = true;
        hit.pad = pad;
        hit.slot = it->first;
        hit.note = it->second;
        // The edge zone is 7 pixels, or 35 percent of a narrower box: 3.5 pixels for a box 10
        // wide. Boxes of 8 pixels or less have no edge zone, so they can always be grabbed to
        // move.
        hit.rightEdge =
            box.getWidth() > 8.0f && p.x >= box.getRight() - std::min (7.0f, 0.35f * box.getWidth());
        break;
    }
    return hit;
}

// On a grid of 240 ticks, 600 is 2.5 steps: rounding gives 720 and floor gives 480. The step count
// becomes a whole number before it is multiplied, so the result lies exactly on the grid.
int NoteGrid::snapTicks (double ticks, bool floor) const
{
    const double steps = ticks / gridStep();
    return (int)(floor ? std::floor (steps) : std::round (steps)) * gridStep();
}

//==============================================================================
void NoteGrid::resetView()
{
    viewStart = 0.0;
    // Four bars in the large layout and two otherwise, or the whole pattern if that is shorter.
    // Both callers here run clampView afterwards, which supplies the lower limit.
    viewLength = std::min (patternBeats(), (large ? 4.0 : 2.0) * beatsPerBar());
}

// The length is settled first because the latest allowed start depends on it. In a 16 beat
// pattern, a view of 20 beats from beat 4 becomes 16 beats from 0. The view never gets shorter
// than a quarter beat, so the divisions by viewLength are sound once this has run.
void NoteGrid::clampView()
{
    const double maxLength = std::max (patternBeats(), 0.25);
    viewLength = viewLength < 0.25 ? 0.25 : std::min (maxLength, viewLength);
    viewStart = viewStart < 0.0 ? 0.0 : std::min (viewStart, std::max (maxLength - viewLength, 0.0));
}

void NoteGrid::showDefaultView()
{
    followDefaultView = true;
    resetView();
    clampView();
    repaint();
}

void NoteGrid::fitPattern()
{
    // Without this, refresh would go back to the default view at the next change of pattern
    // length.
    followDefaultView = false;
    viewStart = 0.0;
    viewLength = patternBeats();
    clampView();
    repaint();
}

void NoteGrid::zoom (double factor)
{
    followDefaultView = false;
    const double centre = viewStart + viewLength / 2.0;
    double length = viewLength * factor;
    // Limited before the start is worked out, so the centre stays put when zooming hits a limit.
    // Halving a view of beats 4 to 12 keeps centre 8 and gives 6 to 10; clampView then shifts it
    // only at the pattern's ends.
    length = length < 0.25 ? 0.25 : std::min (length, std::max (patternBeats(), 0.25));
    viewStart = centre - length / 2.0;
    viewLength = length;
    clampView();
    repaint();
}

//==============================================================================
bool NoteGrid::isSelected (int pad, int slot) const
{
    return std::any_of (selection.begin(), selection.end(),
                        [pad, slot] (const SelectedNote& n) { return n.pad == pad && n.slot == slot; });
}

void NoteGrid::addToSelection (int pad, int slot)
{
    if (slot < 0 || isSelected (pad, slot))
        return;
    // The word is stored with the slot so that refresh can tell when the slot has come to hold
    // something else.
    selection.push_back ({pad, slot, wordAt (pad, slot)});
}

// Takes the notes' present words as the known ones. Without this after an edit, refresh would see
// the grid's own changes as foreign and drop the selection.
void NoteGrid::rereadSelection()
{
    for (auto& note : selection)
        note.word = wordAt (note.pad, note.slot);
}

// Must come before the first write of an edit, since the snapshot taken here is what undo returns
// to. An edit still open is committed first, so the two become separate steps.
void NoteGrid::beginEdit (const juce::String& name)
{
    endEdit();
    writtenPads.clear();
    editBefore = services.processor().sequenceEdits.captureSequence (bankPads(), -1);
    handBank = bank();
    editName = name;
    editOpen = true;
    // Kept for closedByHistory, which compares it to tell a step that merely closes the edit from
    // an event that also ends the hand.
    handEndsAtEdit = EditHistory::handEnds (services.processor().getUndoManager());
    openEdit.opened();
}

void NoteGrid::endEdit()
{
    if (!editOpen)
        return;
    // Lowered before the commit, so a call that comes back here while the step is being recorded
    // finds nothing open and returns.
    editOpen = false;
    openEdit.closed();
    lastVelocityEditTime = 0.0;
    commitWrittenLanes();
    // Comes after the commit, so the selection follows the notes as the finished edit left them.
    rereadSelection();
}

// Ends the drag and silences the preview note, but writes nothing to the pattern and leaves the
// edit open. endGesture and dropOpenEdit differ in what they then do with that edit.
void NoteGrid::releaseHand()
{
    if (previewPad >= 0)
    {
        services.processor().padEdits.padNoteOff (previewPad, 0);
        previewPad = -1;
    }
    dragMode = dragNone;
    dragItems.clear();
    rubberBand = {};
}

void NoteGrid::endGesture()
{
    releaseHand();
    endEdit();
}

void NoteGrid::closeOpenEdit()
{
    // The name must be settled first: it depends on dragMode, which endGesture resets before it
    // commits. stopWheelRun also has to come earlier, while the velocity run still counts as open.
    editName = closingStepName();
    stopWheelRun();
    endGesture();
    repaint();
}

void NoteGrid::closedByHistory()
{
    // If the bank shown is another one, or the history's hand count has moved since beginEdit, the
    // drag or run can't go on, so everything is let go and not just the edit.
    if (handOnOtherBank() || EditHistory::handEnds (services.processor().getUndoManager()) != handEndsAtEdit)
    {
        closeOpenEdit();
        return;
    }
    // A step made elsewhere records what was open and leaves the hand on the grid: a drag or a
    // velocity run goes on in an edit of its own at its next move.
    editName = closingStepName();
    endEdit();
    repaint();
}

// A move or length drag is named by what it has turned into by now, for instance a copy; other
// edits keep the name given to beginEdit.
juce::String NoteGrid::closingStepName() const
{
    return dragMode == dragMove || dragMode == dragLength ? dragStepName() : editName;
}

juce::String NoteGrid::openEditStep() const
{
    if (!editOpen)
        return {};
    // Nothing written, or written back as it was: the close records nothing.
    const auto before = writtenLanesBefore();
    if (before.lanes.empty() || !services.processor().sequenceEdits.changedSince (before))
        return {};
    return closingStepName();
}

void NoteGrid::stopWheelRun()
{
    if (velocityRunOpen())
        stoppedWheelTime = wheelTime;
}

// Unlike endEdit this commits nothing: the snapshot and the list of written lanes are thrown away,
// so no step about the old notes reaches the history.
void NoteGrid::dropOpenEdit()
{
    stopWheelRun();
    editOpen = false;
    openEdit.closed();
    lastVelocityEditTime = 0.0;
    editBefore = {};
    writtenPads.clear();
    // The drag's notes and slots were the old project's: the hand writes no more of them.
    releaseHand();
    repaint();
}

// The order of the tests matters: a newly added note stays "Add note" while its length is dragged,
// and a copy stays "Copy notes" however it is moved.
juce::String NoteGrid::dragStepName() const
{
    return newNoteAdded             ? "Add note"
           : copied                 ? "Copy notes"
           : dragMode == dragLength ? "Note length"
                                    : "Move notes";
}

bool NoteGrid::patternChangedSinceEdit() const
{
    return editOpen && editBefore.pattern != model().current.load();
}

bool NoteGrid::handOnOtherBank() const
{
    const bool held = dragMode == dragMove || dragMode == dragLength || dragMode == dragRubberBand ||
                      velocityRunOpen();
    // handBank keeps its value after an edit ends, so it means something only while a drag or a
    // velocity run is going on.
    return held && handBank != bank();
}

//==============================================================================
juce::uint64 NoteGrid::changeHash() const
{
    // Each value is mixed in by xor and then multiplied, so the result depends on the order as
    // well as on the values. The playhead is left out on purpose: refresh handles it apart, and
    // including it would force a full repaint at each movement.
    juce::uint64 h = 1469598103934665603ull;
    const auto mix = [&h] (juce::uint64 v)
    {
        h ^= v;
        h *= 1099511628211ull;
    };
    mix ((juce::uint64)services.selectedPad());
    mix (snap ? 1u : 0u);
    mix ((juce::uint64)division());
    mix ((juce::uint64)model().current.load());
    mix ((juce::uint64)patternLength());
    for (const auto& name : bankNames())
        mix ((juce::uint64)name.hashCode64());
    if (auto* store = pattern())
        for (int pad : bankPads())
        {
            const int count = store->laneCount (pad);
            const auto slots = store->laneSlots (pad);
            for (int i = 0; i < count; ++i)
                mix (slots[(size_t)i].load());
        }
    // The selection is drawn too, so selecting a note must change the hash even though no stored
    // word changes.
    for (const auto& note : selection)
    {
        mix ((juce::uint64)note.slot);
        mix (note.word);
    }
    return h;
}

void NoteGrid::refresh()
{
    bool dirty = false;
    const int length = patternLength();
    if (length != lastPatternLength)
    {
        lastPatternLength = length;
        // A view the user has zoomed or fitted is only clamped to the new length; the default view
        // is worked out anew.
        if (followDefaultView)
            resetView();
        clampView();
        dirty = true;
    }
    // Another bank shown (a key, MIDI, the menu) ends what the hand holds on the one it took.
    if (handOnOtherBank())
        closeOpenEdit();
    const int b = bank();
    if (b != lastBank)
    {
        // Selected notes belong to pads of the bank just left, so they go with it. A negative
        // lastBank means none was shown before, and there is nothing to drop.
        if (lastBank >= 0)
            selection.clear();
        lastBank = b;
        dirty = true;
    }
    const int current = model().current.load();
    if (current != lastPattern)
    {
        // Slots and drags refer to the pattern just left, so the gesture is ended before the
        // selection is cleared. The view returns to the start but keeps its zoom.
        if (lastPattern >= 0)
        {
            endGesture();
            selection.clear();
            viewStart = 0.0;
            clampView();
        }
        lastPattern = current;
        dirty = true;
    }
    const double t = now();
    // The wheel has no release, so a pause ends the run and makes its notches one undo step.
    // During a drag the open edit is the drag's and must not be closed by this timer.
    if (velocityRunOpen() && dragMode == dragNone &&
        t - lastVelocityEditTime > velocityRunPauseMs)
        endEdit();
    // Takes the velocity bubble away 1.5 seconds after the last notch; paintBubble reads a
    // wheelTime of 0 as nothing to show.
    if (wheelTime > 0.0 && t - wheelTime > 1500.0)
    {
        wheelTime = 0.0;
        dirty = true;
    }
    if (dragMode == dragNone)
    {
        const auto before = selection.size();
        // Deselects notes that were changed or removed from elsewhere, such as by undo, since
        // their slots may now hold other notes. This waits while a drag is on, when the words
        // change under the hand itself.
        selection.erase (std::remove_if (selection.begin(), selection.end(),
                                         [this] (const SelectedNote& n)
                                         { return wordAt (n.pad, n.slot) != n.word; }),
                         selection.end());
        if (selection.size() != before)
            dirty = true;
    }
    // Taken after the steps above, so a selection they trimmed or an edit they closed is already
    // counted and doesn't cause a second repaint next time.
    const auto hash = changeHash();
    const double p = services.processor().samplerEngine.playing.load() ? model().loopPosition.load() : -1.0;
    const double viewEnd = viewStart + viewLength;
    // Turns the page only if the playhead was in view at the last pass, so a user who has scrolled
    // elsewhere is not pulled back. With 8 beats shown from 0, a playhead at 8.1 moves the view to
    // start at 8.
    if (p >= 0.0 && dragMode == dragNone && lastPlayhead >= viewStart && lastPlayhead < viewEnd &&
        (p < viewStart || p > viewEnd))
    {
        viewStart = std::floor (p / viewLength) * viewLength;
        clampView();
        dirty = true;
    }
    if (hash != lastHash || dirty)
    {
        lastHash = hash;
        lastPlayhead = p;
        repaint();
    }
    else if (p != lastPlayhead)
    {
        // When only the playhead moved, two strips 14 pixels wide are repainted, one to erase the
        // old position and one for the new. They must stay wider than the marker, which reaches 5
        // pixels to each side. Negative positions mean stopped and have no strip.
        for (double at : {lastPlayhead, p})
            if (at >= 0.0)
                repaint (juce::Rectangle<int> ((int)std::floor (beatToX (at)) - 7, 0, 14, getHeight()));
        lastPlayhead = p;
    }
}

//==============================================================================
void NoteGrid::paint (juce::Graphics& g)
{
    const auto& screen = ThemePalette::screen();
    drawInsetField (g, getLocalBounds().toFloat(), 4.0f, screen[0], false);
    const auto area = noteArea();
    paintLabels (g, area, bankNames());
    paintRuler (g, area);
    paintNoteArea (g, area);
    paintBubble (g, area);

    const double viewEnd = viewStart + viewLength;
    const float rulerTop = area.getY() - (large ? 22.0f : 15.0f);
    // Draws the position refresh stored rather than the live one, so the marker appears where
    // refresh asked for a repaint and can be erased there later.
    if (lastPlayhead >= 0.0 && lastPlayhead >= viewStart && lastPlayhead <= viewEnd)
    {
        const float x = beatToX (lastPlayhead);
        g.setColour (screen[11]);
        g.fillRect (x - 1.0f, rulerTop + 2.0f, 2.0f, area.getBottom() - rulerTop - 2.0f);
        juce::Path head;
        head.addTriangle (x - 5.0f, rulerTop + 1.0f, x + 5.0f, rulerTop + 1.0f, x, rulerTop + 7.0f);
        g.fillPath (head);
    }
    if (isScrollable())
    {
        const auto track = screen[2];
        g.setColour (juce::Colour::fromFloatRGBA (track.getFloatRed() / 1.3f, track.getFloatGreen() / 1.3f,
                                                  track.getFloatBlue() / 1.3f, track.getFloatAlpha()));
        g.fillRoundedRectangle (trackBounds(), 1.6f);
        g.setColour (screen[4]);
        g.fillRoundedRectangle (thumbBounds(), 1.6f);
    }
}

void NoteGrid::paintLabels (juce::Graphics& g, juce::Rectangle<float> area, const juce::StringArray& names)
{
    const auto& screen = ThemePalette::screen();
    const float h = laneHeight();
    auto* store = pattern();
    for (int lane = 0; lane < 16; ++lane)
    {
        const int pad = bank() * 16 + lane;
        const juce::Rectangle<float> box (7.0f, area.getY() + (float)lane * h, labelWidth() - 12.0f, h);
        const bool selected = pad == services.selectedPad();
        const auto& name = names[lane];
        if (selected)
        {
            g.setColour (screen[5].withAlpha (0.15f));
            g.fillRect (juce::Rectangle<float> (3.0f, box.getY(), area.getRight() - 3.0f, h));
            g.setColour (screen[5]);
        }
        else
            g.setColour (name.isEmpty() ? screen[4].withAlpha (0.6f) : screen[3]);
        const bool bold = selected || (store != nullptr && store->laneHasEvents (pad));
        g.setFont (FontSet::font (bold ? 1 : 0, std::min (large ? 14.5f : 12.5f, 0.84f * h)));
        g.drawText (laneLabelText (lane, name), box, juce::Justification::centredLeft, true);
    }
}

void NoteGrid::paintRuler (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& screen = ThemePalette::screen();
    const float rulerHeight = large ? 22.0f : 15.0f;
    const juce::Rectangle<float> ruler (area.getX(), area.getY() - rulerHeight, area.getWidth(), rulerHeight);
    g.setColour (screen[4]);
    g.setFont (FontSet::font (1, large ? 12.0f : 10.5f));
    g.drawText ("PAD / BAR", juce::Rectangle<float> (7.0f, ruler.getY(), labelWidth() - 12.0f, rulerHeight),
                juce::Justification::centredLeft, true);

    juce::Graphics::ScopedSaveState saved (g);
    // The loops below begin at the beat or bar at or before the view's start, so their first lines
    // may fall over the labels without this clip.
    g.reduceClipRegion (ruler.toNearestInt());
    const double viewEnd = viewStart + viewLength;
    g.setColour (screen[4].withAlpha (0.7f));
    for (double beat = std::floor (viewStart); beat <= std::ceil (viewEnd); beat += 1.0)
        g.fillRect (beatToX (beat), ruler.getBottom() - 4.0f, 1.0f, 4.0f);
    const double bpb = beatsPerBar();
    g.setFont (FontSet::font (3, large ? 12.5f : 10.5f));
    // With the view starting at beat 5 in 4/4, the first bar drawn is the one at beat 4, labelled
    // 2. The small margin keeps a bar line exactly at the right end from being lost to rounding.
    for (double bar = std::floor (viewStart / bpb) * bpb; bar <= viewEnd + 1.0e-9; bar += bpb)
    {
        const float x = beatToX (bar);
        g.setColour (bar < patternBeats() - 1.0e-9 ? screen[3] : screen[4]);
        g.fillRect (x, ruler.getY() + 2.0f, 1.0f, rulerHeight - 2.0f);
        g.drawText (juce::String (std::llrint (bar / bpb) + 1),
                    juce::Rectangle<float> (x + 3.0f, ruler.getY(), 40.0f, rulerHeight - 1.0f),
                    juce::Justification::centredLeft, false);
    }
}

void NoteGrid::paintNoteArea (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& screen = ThemePalette::screen();
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    const double viewEnd = viewStart + viewLength;
    const float h = laneHeight();

    g.setColour (screen[2]);
    g.fillRect (area);
    g.setColour (screen[2].interpolatedWith (screen[0], 0.4f));
    // Shades the beats with odd numbers, counted from 0 at the pattern's start, so the stripes
    // stay with the music while scrolling.
    for (double beat = std::floor (viewStart); beat < std::ceil (viewEnd); beat += 1.0)
        if (((long long)beat & 1) == 1)
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (beatToX (beat), area.getY(),
                                                                    beatToX (beat + 1.0), area.getBottom()));
    const int selectedPad = services.selectedPad();
    if (selectedPad / 16 == bank())
    {
        g.setColour (screen[5].withAlpha (0.1f));
        g.fillRect (area.getX(), area.getY() + (float)(selectedPad % 16) * h, area.getWidth(), h);
    }
    const double step = gridStep() / (double)ticksPerBeat;
    // Grid lines less than 5 pixels apart would merge into a grey surface, so they are left out
    // when zoomed far out.
    if (beatToX (viewStart + step) - beatToX (viewStart) >= 5.0f)
    {
        g.setColour (screen[4].withAlpha (0.16f));
        for (double beat = std::floor (viewStart / step) * step; beat < viewEnd; beat += step)
            g.fillRect (beatToX (beat), area.getY(), 1.0f, area.getHeight());
    }
    g.setColour (screen[4].withAlpha (0.34f));
    for (double beat = std::floor (viewStart); beat <= std::ceil (viewEnd); beat += 1.0)
        g.fillRect (beatToX (beat), area.getY(), 1.0f, area.getHeight());
    // Bars go over the beat and grid lines, as each bar line shares its place with finer ones and
    // must stand out.
    const double bpb = beatsPerBar();
    g.setColour (screen[4].withAlpha (0.75f));
    for (double bar = std::floor (viewStart / bpb) * bpb; bar <= viewEnd + 1.0e-9; bar += bpb)
        g.fillRect (beatToX (bar) - 1.0f, area.getY(), 2.0f, area.getHeight());
    g.setColour (screen[4].withAlpha (0.14f));
    for (int lane = 1; lane < 16; ++lane)
        g.fillRect (area.getX(), area.getY() + (float)lane * h, area.getWidth(), 1.0f);
    const float end = beatToX (patternBeats());
    if (end < area.getRight())
    {
        g.setColour (screen[0].withAlpha (0.7f));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (std::max (end, area.getX()), area.getY(),
                                                                area.getRight(), area.getBottom()));
    }

    if (auto* store = pattern())
        for (int lane = 0; lane < 16; ++lane)
        {
            const int pad = bank() * 16 + lane;
            if (store->laneCount (pad) == 0)
                continue;
            for (const auto& [slot, note] : store->laneEvents (pad))
            {
                const auto box = noteBounds (lane, note);
                if (box.getRight() < area.getX() || box.getX() > area.getRight())
                    continue;
                const bool selected = isSelected (pad, slot);
                if (note.muted)
                {
                    g.setColour (screen[4].withAlpha (0.85f));
                    g.drawRect (box, 1.0f);
                    juce::Graphics::ScopedSaveState hatch (g);
                    g.reduceClipRegion (box.getSmallestIntegerContainer());
                    // The diagonals start one box height to the left, so the first ones reach the
                    // box's upper left corner; the clip cuts off what lies outside.
                    for (float x0 = box.getX() - box.getHeight(); x0 < box.getRight(); x0 += 5.0f)
                        g.drawLine (x0, box.getBottom(), x0 + box.getHeight(), box.getY(), 1.0f);
                }
                else
                {
                    g.setColour (screen[6].withAlpha (selected ? 0.6f : 0.4f));
                    g.fillRect (box);
                    // Even the lowest velocity fills a little over a fifth of the box, so the note
                    // stays readable: velocity 64 fills about 60 percent and 127 all of it.
                    const float barHeight = (0.2f + 0.8f * (float)note.velocity / 127.0f) * box.getHeight();
                    g.setColour (selected ? screen[8] : screen[7]);
                    g.fillRect (box.withTop (box.getBottom() - barHeight));
                    g.setColour (screen[3].withAlpha (0.85f));
                    g.fillRect (box.withWidth (std::min (2.0f, box.getWidth())));
                    const float textHeight = std::min (11.0f, box.getHeight() - 3.0f);
                    if (box.getWidth() >= 30.0f && textHeight >= 9.0f)
                    {
                        g.setColour (screen[0].withAlpha (0.85f));
                        g.setFont (FontSet::font (3, textHeight));
                        g.drawText (juce::String (note.velocity), box.reduced (4.0f, 0.0f),
                                    juce::Justification::centredRight, false);
                    }
                }
                if (selected)
                {
                    g.setColour (screen[5]);
                    g.drawRect (box.expanded (1.0f), 1.6f);
                    // The dark inner line sets the outline off from the note's fill; in a smaller
                    // box it would cover the note.
                    if (box.getWidth() > 6.0f && box.getHeight() > 6.0f)
                    {
                        g.setColour (screen[0].withAlpha (0.9f));
                        g.drawRect (box.reduced (1.5f), 1.0f);
                    }
                }
            }
        }
    if (dragMode == dragRubberBand && !rubberBand.isEmpty())
    {
        g.setColour (screen[5].withAlpha (0.14f));
        g.fillRect (rubberBand);
        g.setColour (screen[5]);
        g.drawRect (rubberBand, 1.0f);
    }
}

void NoteGrid::paintBubble (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The wheel may have turned a note in a bank no longer shown, where the lane number alone
    // would place the bubble on the wrong pad.
    if (wheelTime <= 0.0 || wheelPad / 16 != bank())
        return;
    const auto word = wordAt (wheelPad, wheelSlot);
    // The note can be deleted while its bubble is still due, which leaves an empty word.
    if (!isValidWord (word))
        return;
    const auto& screen = ThemePalette::screen();
    const auto note = unpackEvent (word);
    const auto box = noteBounds (wheelPad % 16, note);
    const auto font = FontSet::font (4, large ? 13.0f : 11.5f);
    const auto text = "VEL " + juce::String (note.velocity);
    const float w = (float)font.getStringWidthFloat (text) + 12.0f, h = large ? 20.0f : 17.0f;
    float y = box.getY() - 2.0f - h;
    // On the top lanes there is no room above the note, so the bubble goes below it.
    if (y < area.getY())
        y = box.getBottom() + 2.0f;
    // The right limit is applied first and the left one last, so a bubble wider than the area
    // starts at the left edge.
    const float x = std::max (area.getX(), std::min (box.getX(), area.getRight() - w));
    const juce::Rectangle<float> bubble (x, y, w, h);
    g.setColour (screen[0].withAlpha (0.94f));
    g.fillRoundedRectangle (bubble, 1.6f);
    g.setColour (screen[5]);
    g.drawRoundedRectangle (bubble, 1.6f, 1.2f);
    g.setColour (screen[3]);
    g.setFont (font);
    g.drawText (text, bubble, juce::Justification::centred, false);
}

} // namespace tsr::ui
