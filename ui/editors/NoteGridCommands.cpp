// The note grid's commands and its two context menus.

#include "NoteGrid.h"

#include "processor/TSRProcessor.h"

namespace tsr::ui
{
namespace
{
// Runs the note grid's commands and builds the two context menus that call them. A command that
// writes reads the words back from the pattern, opens an edit with beginEdit, writes through the
// lane writers and closes with endEdit, so it makes one undo step; a velocity change instead stays
// open for the next one. Commands that put notes into new slots rebuild the selection as they go.
// The menu builders and their handlers share bare item numbers, so the two must change together.
constexpr int velocityItems[] = {127, 110, 100, 90, 80, 64, 48, 32};
// Keeps the velocity items (1032 to 1127) apart from the plain commands 1 to 4 in one menu; the
// handler subtracts it again.
constexpr int velocityBase = 1000;
} // namespace

// Moves the selected notes as one block. The shift is limited once for all of them rather than
// note by note, so their spacing survives at the edges of the pattern and the bank.
void NoteGrid::nudgeSelection (int ticks, int lanes)
{
    // The notes are copied out with their contents because the selection is emptied and refilled
    // while they are written.
    std::vector<std::pair<SelectedNote, NoteEvent>> notes;
    for (const auto& n : selection)
        if (const auto word = wordAt (n.pad, n.slot); isValidWord (word))
            notes.push_back ({n, unpackEvent (word)});
    if (notes.empty())
        return;
    int minS = INT_MAX, maxS = INT_MIN, minL = INT_MAX, maxL = INT_MIN;
    for (const auto& [n, note] : notes)
    {
        minS = std::min (minS, note.start);
        maxS = std::max (maxS, note.start);
        minL = std::min (minL, n.pad - bank() * 16);
        maxL = std::max (maxL, n.pad - bank() * 16);
    }
    // With starts at 100 and 500 in a pattern of 960 ticks the shift may run from -100 to 459. If
    // the starts span more than the pattern, the upper limit would fall below the lower one; the
    // inner max then leaves -minS as the only shift.
    const int timeShift = juce::jlimit (-minS, std::max (-minS, patternLength() - maxS - 1), ticks);
    // Notes on lanes 3 and 14 can move up by 3 at most and down by 1.
    const int laneShift = juce::jlimit (-minL, 15 - maxL, lanes);
    // A block already against the edge stops here, before an edit is opened.
    if (timeShift == 0 && laneShift == 0)
        return;
    beginEdit ("Nudge notes");
    selection.clear();
    for (auto [n, note] : notes)
    {
        note.start += timeShift;
        int pad = n.pad, slot = n.slot;
        if (laneShift != 0)
        {
            // A slot belongs to one pad's lane, so a change of lane needs a new slot. The old one
            // is cleared first, which leaves room for the note to go back when the target lane is
            // full; it then keeps its pad but still takes the time shift.
            clearSlot (n.pad, n.slot);
            slot = addNote (n.pad + laneShift, note);
            if (slot >= 0)
                pad = n.pad + laneShift;
            else
                slot = addNote (n.pad, note);
        }
        else
            writeWord (pad, slot, note);
        addToSelection (pad, slot);
    }
    endEdit();
    if (!selection.empty())
        showNoteStatus (selection.front().pad, unpackEvent (selection.front().word));
    repaint();
}

// Only reads the pattern, so no edit is opened. Without a pattern the selection stays empty and
// the status says that there are no notes.
void NoteGrid::selectAll()
{
    selection.clear();
    if (auto* store = pattern())
        for (int pad : bankPads())
            for (const auto& event : store->laneEvents (pad))
                addToSelection (pad, event.first);
    setStatus (selection.empty() ? juce::String ("This bank has no notes yet.")
                                 : juce::String ((int)selection.size()) + " notes selected.");
    repaint();
}

void NoteGrid::deleteSelected()
{
    if (selection.empty())
        return;
    beginEdit ("Delete notes");
    // Counted now, because the status text needs the number after the selection is emptied.
    const int n = (int)selection.size();
    for (const auto& note : selection)
        clearSlot (note.pad, note.slot);
    selection.clear();
    endEdit();
    setStatus (juce::String (n) + (n == 1 ? " note" : " notes") + " deleted (Ctrl+Z brings them back).");
    repaint();
}

// Moves note starts to the nearest grid step and leaves lengths alone. An empty selection means
// every note of the bank, which the empty-area menu relies on.
void NoteGrid::quantize()
{
    std::vector<std::pair<int, int>> targets;
    for (const auto& n : selection)
        targets.push_back ({n.pad, n.slot});
    if (targets.empty())
        if (auto* store = pattern())
            for (int pad : bankPads())
                for (const auto& event : store->laneEvents (pad))
                    targets.push_back ({pad, event.first});
    if (targets.empty())
    {
        setStatus ("No notes to quantize in this bank.");
        return;
    }
    beginEdit ("Quantize");
    const int length = patternLength();
    int movedCount = 0;
    for (const auto& [pad, slot] : targets)
    {
        const auto word = wordAt (pad, slot);
        if (!isValidWord (word))
            continue;
        auto note = unpackEvent (word);
        int q = snapTicks (note.start, false);
        // Rounding can reach the pattern's end, where no note may start. With a step of 240 and a
        // length of 3840, a start of 3750 rounds to 3840, so the last step inside, 3600, is taken
        // instead.
        if (q >= length)
            q = snapTicks (length - 1, true);
        // Notes already on the grid are neither written nor counted as moved.
        if (q != note.start)
        {
            note.start = q;
            writeWord (pad, slot, note);
            ++movedCount;
        }
    }
    endEdit();
    setStatus ("QUANTIZE: " + juce::String (movedCount) + " of " + juce::String ((int)targets.size()) +
               " notes moved onto the " + gridDivisionNames()[division()] + " grid (Ctrl+Z undoes).");
    repaint();
}

// Gives all selected notes the same velocity, unlike the wheel, which shifts each from its own
// value. The edit is left open on purpose; the caller or the run's pause ends it.
void NoteGrid::setSelectedVelocity (int velocity)
{
    if (selection.empty())
        return;
    // A time of zero marks an open edit that is no velocity run. The time is set after beginEdit,
    // so the next call finds the run open and joins it.
    if (!editOpen || lastVelocityEditTime == 0.0)
        beginEdit ("Note velocity");
    lastVelocityEditTime = now();
    for (const auto& n : selection)
    {
        const auto word = wordAt (n.pad, n.slot);
        if (!isValidWord (word))
            continue;
        auto note = unpackEvent (word);
        note.velocity = juce::jlimit (1, 127, velocity);
        writeWord (n.pad, n.slot, note);
    }
    // A note stays selected only while its slot holds the remembered word, and the words have just
    // been changed.
    rereadSelection();
    repaint();
}

// Copies the selected notes behind themselves and selects the copies, so that repeating the
// command carries the phrase on.
void NoteGrid::duplicateSelected()
{
    if (selection.empty())
    {
        setStatus ("Select the notes to duplicate first (click, Ctrl+drag or Ctrl+A).");
        return;
    }
    std::vector<std::pair<int, NoteEvent>> notes;
    int first = INT_MAX, last = INT_MIN;
    for (const auto& n : selection)
        if (const auto word = wordAt (n.pad, n.slot); isValidWord (word))
        {
            const auto note = unpackEvent (word);
            notes.push_back ({n.pad, note});
            first = std::min (first, note.start);
            last = std::max (last, note.start + note.length);
        }
    // With no valid note, first and last still hold their extreme start values and must not be
    // subtracted. A span of at least 1 also keeps the offset from being zero.
    const int span = notes.empty() ? 1 : std::max (last - first, 1);
    const int unit = span >= ticksPerBeat ? ticksPerBeat : gridStep();
    // Rounds the span up to whole beats, or to whole grid steps when it is shorter than a beat.
    // With a unit of 240, a span of 500 gives 720.
    const int offset = (span + unit - 1) / unit * unit;
    beginEdit ("Duplicate notes");
    selection.clear();
    const int length = patternLength();
    int duplicated = 0, skipped = 0;
    for (auto [pad, note] : notes)
    {
        note.start += offset;
        // Only the start counts: a copy that begins inside the pattern is added even if its length
        // runs past the end.
        if (note.start >= length)
        {
            ++skipped;
            continue;
        }
        const int slot = addNote (pad, note);
        if (slot >= 0)
        {
            addToSelection (pad, slot);
            ++duplicated;
        }
    }
    endEdit();
    auto text = juce::String (duplicated) + " notes duplicated " +
                positionText (offset, beatsPerBar()).upToFirstOccurrenceOf (" ", false, false) + " later";
    if (skipped > 0)
        text << " (" << skipped << " would start after the end of the pattern)";
    setStatus (text + ".");
    repaint();
}

void NoteGrid::toggleMuteSelected()
{
    if (selection.empty())
        return;
    // One sounding note is enough to mute them all; they are unmuted only when every one is muted.
    // A mixed selection therefore becomes uniform at the first toggle.
    bool mute = false;
    for (const auto& n : selection)
        if (const auto word = wordAt (n.pad, n.slot); isValidWord (word) && !unpackEvent (word).muted)
            mute = true;
    beginEdit (mute ? "Mute notes" : "Unmute notes");
    for (const auto& n : selection)
        if (const auto word = wordAt (n.pad, n.slot); isValidWord (word))
        {
            auto note = unpackEvent (word);
            note.muted = mute;
            writeWord (n.pad, n.slot, note);
        }
    endEdit();
    setStatus (juce::String ((int)selection.size()) +
               (mute ? " notes muted (they stay, silent)." : " notes play again."));
    repaint();
}

void NoteGrid::clearPadNotes (int pad)
{
    beginEdit ("Clear pad notes");
    clearLane (pad);
    endEdit();
    repaint();
}

//==============================================================================
juce::PopupMenu NoteGrid::buildNoteMenu (int pad, int slot)
{
    const auto note = unpackEvent (wordAt (pad, slot));
    // With several notes selected the menu speaks for the whole selection, so it names no position
    // and ticks no velocity.
    const bool several = selection.size() > 1;
    juce::PopupMenu menu;
    menu.addSectionHeader (several ? juce::String ((int)selection.size()) + " NOTES"
                                   : "NOTE " + padCode (pad) + "  AT " +
                                         positionText (note.start, beatsPerBar()));
    menu.addItem (1, several ? "Mute / unmute them" : note.muted ? "Unmute" : "Mute");
    juce::PopupMenu velocities;
    for (int v : velocityItems)
        velocities.addItem (velocityBase + v, juce::String (v), true, !several && note.velocity == v);
    menu.addSubMenu ("Velocity", velocities);
    menu.addItem (2, "Quantize (onto the " + gridDivisionNames()[division()] + " grid)");
    menu.addItem (3, "Duplicate after it (Ctrl+D)");
    menu.addSeparator();
    menu.addItem (4, several ? "Delete them (Del)" : "Delete (Del, or a double-click)");
    return menu;
}

void NoteGrid::handleNoteMenuResult (int result)
{
    if (result > velocityBase)
    {
        setSelectedVelocity (result - velocityBase);
        // Closes the run that setSelectedVelocity leaves open, so each choice from the menu is an
        // undo step of its own.
        endEdit();
    }
    else if (result == 1)
        toggleMuteSelected();
    else if (result == 2)
        quantize();
    else if (result == 3)
        duplicateSelected();
    else if (result == 4)
        deleteSelected();
}

juce::PopupMenu NoteGrid::buildEmptyMenu (int pad)
{
    const bool any = bankHasNotes();
    juce::PopupMenu menu;
    menu.addItem (1, "Select every note of this bank (Ctrl+A)", any);
    menu.addItem (2, "Quantize every note of this bank", any);
    menu.addItem (3, "Show the whole pattern");
    menu.addSeparator();
    menu.addItem (4, "Clear the notes of " + padCode (pad), currentLaneHasNotes (pad));
    return menu;
}

void NoteGrid::handleEmptyMenuResult (int pad, int result)
{
    if (result == 1)
        selectAll();
    else if (result == 2)
    {
        // quantize takes the whole bank only when nothing is selected.
        selection.clear();
        quantize();
    }
    else if (result == 3)
        fitPattern();
    else if (result == 4)
        clearPadNotes (pad);
}

void NoteGrid::showNoteMenu (int pad, int slot)
{
    // The menu's commands act on the selection. A press on an unselected note makes it the only
    // one, while a press on a selected note keeps the group.
    if (!isSelected (pad, slot))
    {
        selection.clear();
        addToSelection (pad, slot);
    }
    // The menu answers later, when the grid may already be deleted; the safe pointer is null then.
    // A result of 0 means the menu was dismissed.
    juce::Component::SafePointer<NoteGrid> self (this);
    buildNoteMenu (pad, slot).showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
        [self] (int result)
        {
            if (self != nullptr && result > 0)
                self->handleNoteMenuResult (result);
        });
}

void NoteGrid::showEmptyMenu (int pad)
{
    // The pressed pad travels with the callback, since the clear item works on that lane and not
    // on the selection.
    juce::Component::SafePointer<NoteGrid> self (this);
    buildEmptyMenu (pad).showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
        [self, pad] (int result)
        {
            if (self != nullptr && result > 0)
                self->handleEmptyMenuResult (pad, result);
        });
}

} // namespace tsr::ui
