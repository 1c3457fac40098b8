// The note grid's pointer gestures, wheel and keys.

#include "NoteGrid.h"

#include "platform/TouchpadSetting.h"
#include "processor/TSRProcessor.h"
#include "ui/look/EditorEnvironment.h"

#include <cmath>

namespace tsr::ui
{
namespace
{
// Turns presses, drags, wheel turns and keys into note edits, selections and view moves. A press
// chooses the gesture, keeps it in dragMode and copies the notes it works on; each drag move is
// then computed from that press state, and the release names and closes the edit. Drag and release
// first check that the bank and pattern are still the ones the hand took hold on. Wheel turns over
// a note share one open velocity edit until a pause, while arrow keys pass through a hold and
// nudge the selection.
constexpr int dragThreshold = 3;
constexpr int minimumFreeLength = 60;

// Alt suspends snapping. It is read from each event, so it can be pressed or let go in the middle
// of a drag.
bool snapping (const NoteGrid& grid, const juce::ModifierKeys& mods)
{
    return grid.snap && !mods.isAltDown();
}

// One memory for every grid of the process: the setting is the user's, not a grid's.
TouchpadDirection& touchpadDirection()
{
    static TouchpadDirection direction;
    return direction;
}
} // namespace

// Shows what a press at this point would do, testing the labels before the notes and the empty
// area last, much as mouseDown does.
void NoteGrid::mouseMove (const juce::MouseEvent& e)
{
    const auto area = noteArea();
    auto cursor = juce::MouseCursor::NormalCursor;
    if (e.position.x < labelWidth() && e.position.y >= area.getY())
        cursor = juce::MouseCursor::PointingHandCursor;
    else if (const auto hit = hitTestNote (e.position); hit.found)
        cursor =
            hit.rightEdge ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::DraggingHandCursor;
    else if (area.contains (e.position))
        cursor = juce::MouseCursor::CrosshairCursor;
    setMouseCursor (cursor);
}

void NoteGrid::mouseDown (const juce::MouseEvent& e)
{
    if (isShowing())
        grabKeyboardFocus();
    // Several branches below return early. With the mode already reset, the moves that follow such
    // a press write no notes.
    dragMode = dragNone;
    copyMode = copied = moved = newNoteAdded = wasSelected = false;
    dragItems.clear();
    pressPosition = e.position;

    const auto area = noteArea();
    const auto p = e.position;
    if (p.x < labelWidth() && p.y >= area.getY())
    {
        const int pad = bank() * 16 + yToLane (p.y);
        services.selectPad (pad);
        // The note is switched off at once, so a press on a label needs nothing from the release.
        services.processor().padEdits.padNoteOn (pad, 0.8f, 0);
        services.processor().padEdits.padNoteOff (pad, 0);
        repaint();
        return;
    }
    if (isScrollable() && p.y >= area.getBottom() && p.x >= area.getX())
    {
        dragMode = dragScrollbar;
        const auto track = trackBounds();
        // The thumb is widened by 4 pixels above and below to make it easier to catch.
        if (!thumbBounds().expanded (0.0f, 4.0f).contains (p))
        {
            // A press beside the thumb centres the view on that point. In a pattern of 16 beats
            // with a view of 4, a press halfway along the track gives 8 - 2 = 6.
            viewStart =
                patternBeats() * (p.x - track.getX()) / std::max (track.getWidth(), 1.0f) - viewLength / 2.0;
            followDefaultView = false;
            clampView();
            repaint();
        }
        // Taken after the jump and its clamp, so a drag goes on from where the view now stands.
        dragStartView = viewStart;
        return;
    }
    if (p.y < area.getY())
    {
        dragMode = dragRuler;
        dragStartView = viewStart;
        return;
    }
    if (!area.contains (p))
        return;

    const auto hit = hitTestNote (p);
    // Handled before beginEdit, so opening a menu leaves no edit open behind it.
    if (e.mods.isPopupMenu())
    {
        if (hit.found)
            showNoteMenu (hit.pad, hit.slot);
        else
            showEmptyMenu (bank() * 16 + yToLane (p.y));
        repaint();
        return;
    }
    pressBeat = xToBeat (p.x);
    pressLane = yToLane (p.y);
    // Ctrl on empty ground draws a rubber band; on a note it falls through to an ordinary press.
    if (e.mods.isCommandDown() && !hit.found)
    {
        services.markCtrlUsed();
        dragMode = dragRubberBand;
        // The rubber band opens no edit, so its bank is noted here for the checks in mouseDrag and
        // mouseUp.
        handBank = bank();
        rubberBand = {};
        if (!e.mods.isShiftDown())
            selection.clear();
        // With Shift the earlier selection stays as the base to which the band adds.
        rubberBandBase = selection;
        repaint();
        return;
    }

    // Opened before a new note is added, so that the snapshot lacks the note and undo can take it
    // away. The name is provisional; mouseUp sets the final one.
    beginEdit ("Edit notes");
    int pad = hit.pad, slot = hit.slot;
    if (hit.found)
    {
        // Shift on a note means copy if a drag follows and toggle if none does. wasSelected lets
        // the release tell whether the click should deselect the note.
        if (e.mods.isShiftDown())
        {
            copyMode = true;
            wasSelected = isSelected (pad, slot);
        }
        else if (!isSelected (pad, slot))
            selection.clear();
        addToSelection (pad, slot);
    }
    else
    {
        const int length = patternLength();
        const double ticks = juce::jlimit (0.0, patternBeats(), pressBeat) * ticksPerBeat;
        // Floored rather than rounded, so the note begins in the cell under the pointer: with a
        // step of 240, a press at 410 starts at 240, where rounding would give 480.
        int start = snapping (*this, e.mods) ? snapTicks (ticks, true) : (int)ticks;
        // A press at the far right can yield the pattern length itself, which is one tick too late
        // for a start.
        start = juce::jlimit (0, std::max (length - 1, 0), start);
        const NoteEvent note{start, newNoteLength > 0 ? newNoteLength : model().ticksPerStep(), newVelocity,
                             false};
        pad = bank() * 16 + pressLane;
        slot = addNote (pad, note);
        // Nothing was written, and dragMode is still dragNone, so the rest of this press does
        // nothing to the notes.
        if (slot < 0)
        {
            setStatus ("This pad's lane is full (" + juce::String (patternLaneSlots) + " notes).", 1);
            endEdit();
            return;
        }
        selection.clear();
        newNoteAdded = true;
        addToSelection (pad, slot);
    }

    anchorItem = 0;
    for (const auto& selected : selection)
    {
        const auto word = wordAt (selected.pad, selected.slot);
        if (!isValidWord (word))
            continue;
        // The index counts dragItems, not the selection, because entries without a valid word are
        // skipped.
        if (selected.pad == pad && selected.slot == slot)
            anchorItem = (int)dragItems.size();
        dragItems.push_back ({selected.pad, unpackEvent (word), selected.pad, selected.slot});
    }
    dragMode = hit.found && hit.rightEdge && !newNoteAdded ? dragLength : dragMove;
    const auto anchorNote = unpackEvent (wordAt (pad, slot));
    // The pad sounds while the button is held; the release switches off whichever pad is noted
    // here.
    previewPad = pad;
    services.processor().padEdits.padNoteOn (pad, (float)anchorNote.velocity / 127.0f, 0);
    showNoteStatus (pad, anchorNote);
    repaint();
}

void NoteGrid::mouseDrag (const juce::MouseEvent& e)
{
    // View drags write no notes, so they come before the checks on bank and pattern. The ruler
    // pulls the content along, hence the minus: 200 of 800 pixels to the right moves a view of 4
    // beats back by 1. The scrollbar moves the window over the whole pattern, so the same drag on
    // an 800 pixel track moves 16 beats forward by 4.
    if (dragMode == dragRuler || dragMode == dragScrollbar)
    {
        followDefaultView = false;
        const float dx = e.position.x - pressPosition.x;
        if (dragMode == dragRuler)
            viewStart = dragStartView - dx / std::max (noteArea().getWidth(), 1.0f) * viewLength;
        else
            viewStart = dragStartView + dx / std::max (trackBounds().getWidth(), 1.0f) * patternBeats();
        clampView();
        repaint();
        return;
    }
    // The dragged items name pads of the bank that was pressed, so the edit is closed rather than
    // carried on under another bank.
    if (handOnOtherBank())
    {
        closeOpenEdit();
        return;
    }
    if (patternChangedSinceEdit())
    {
        endGesture();
        repaint();
        return;
    }
    if (dragMode == dragRubberBand)
    {
        rubberBand = juce::Rectangle<float> (pressPosition, e.position).getIntersection (noteArea());
        // Rebuilt from the base at each move, so notes the band no longer touches drop out again.
        selection = rubberBandBase;
        if (auto* store = pattern();
            store != nullptr && rubberBand.getWidth() > 0 && rubberBand.getHeight() > 0)
            for (int lane = 0; lane < 16; ++lane)
                for (const auto& [slot, note] : store->laneEvents (handBank * 16 + lane))
                    if (noteBounds (lane, note).intersects (rubberBand))
                        addToSelection (handBank * 16 + lane, slot);
        repaint();
        return;
    }
    if ((dragMode == dragMove || dragMode == dragLength) && !dragItems.empty())
    {
        // Once set, moved stays set for the gesture, so dragging back to the press point still
        // writes and returns the notes to where they were.
        if (!moved && juce::roundToInt (e.position.getDistanceFrom (pressPosition)) >= dragThreshold)
            moved = true;
        // A step made elsewhere recorded the drag so far: the rest is an edit of its own.
        if (moved && !editOpen)
            beginEdit ("Edit notes");
        if (moved)
            dragNotes (e);
    }
    repaint();
}

void NoteGrid::dragNotes (const juce::MouseEvent& e)
{
    const bool snapOn = snapping (*this, e.mods);
    const double d = (xToBeat (e.position.x) - pressBeat) * ticksPerBeat;
    const int length = patternLength();
    auto& anchor = dragItems[(size_t)anchorItem];
    if (dragMode == dragMove)
    {
        // The copies are put at the press positions and the originals travel on in their own
        // slots. This waits for the first real move, so a plain Shift+click copies nothing.
        if (copyMode && !copied)
        {
            copied = true;
            for (const auto& item : dragItems)
                addNote (item.pressPad, item.pressNote);
        }
        // Only the anchor is snapped and the others take the same shift. With a step of 240, an
        // anchor at 100 dragged by 130 lands on 240, a shift of 140, and a note at 340 goes to
        // 480.
        int v = (int)std::llrint (anchor.pressNote.start + d);
        if (snapOn)
            v = snapTicks (v, false);
        // The limits come from the press positions, as the shift does, and keep the whole group
        // inside the pattern and the bank.
        int minS = INT_MAX, maxS = INT_MIN, minL = INT_MAX, maxL = INT_MIN;
        for (const auto& item : dragItems)
        {
            minS = std::min (minS, item.pressNote.start);
            maxS = std::max (maxS, item.pressNote.start);
            minL = std::min (minL, item.pressPad - handBank * 16);
            maxL = std::max (maxL, item.pressPad - handBank * 16);
        }
        const int timeShift =
            juce::jlimit (-minS, std::max (-minS, length - maxS - 1), v - anchor.pressNote.start);
        const int laneShift = juce::jlimit (-minL, 15 - maxL, yToLane (e.position.y) - pressLane);
        for (auto& item : dragItems)
        {
            // Starts from the note as pressed and applies the whole shift, so rounding does not
            // add up from move to move.
            auto note = item.pressNote;
            note.start += timeShift;
            const int target = item.pressPad + laneShift;
            if (target == item.pad)
                writeWord (item.pad, item.slot, note);
            else
            {
                // Clearing first leaves room to return if the target lane is full. The item then
                // keeps its present pad, so a later move tries the target again.
                clearSlot (item.pad, item.slot);
                int slot = addNote (target, note);
                if (slot >= 0)
                    item.pad = target;
                else
                    slot = addNote (item.pad, note);
                item.slot = slot;
            }
        }
        // The sounding pad follows the anchor from lane to lane, the old one being switched off
        // first.
        if (anchor.pad != previewPad && previewPad >= 0)
        {
            services.processor().padEdits.padNoteOff (previewPad, 0);
            previewPad = anchor.pad;
            services.processor().padEdits.padNoteOn (previewPad, (float)anchor.pressNote.velocity / 127.0f,
                                                     0);
        }
    }
    else
    {
        // Here v is the anchor's end, so snapping puts the end on the grid and not the length. An
        // anchor at 100 with length 200, pulled by 150, ends at 450; a step of 240 makes that 480
        // and the length 380.
        int v = (int)std::llrint (anchor.pressNote.start + anchor.pressNote.length + d);
        int minimum = minimumFreeLength;
        if (snapOn)
        {
            v = snapTicks (v, false);
            minimum = gridStep();
        }
        int l = v - anchor.pressNote.start;
        l = l < minimum ? minimum : std::min (l, std::max (minimum, length));
        for (auto& item : dragItems)
        {
            auto note = item.pressNote;
            // Every note changes by the same amount as the anchor, +180 in that case, and is
            // limited on its own, so lengths that differ stay different until one meets a limit.
            note.length = juce::jlimit (minimumFreeLength, std::max (minimumFreeLength, length),
                                        item.pressNote.length + (l - anchor.pressNote.length));
            writeWord (item.pad, item.slot, note);
        }
        // The next note added by a press takes the length just drawn.
        newNoteLength = l;
    }
    // Words have changed and slots may have too, so the selection is built anew from the items.
    selection.clear();
    for (const auto& item : dragItems)
        addToSelection (item.pad, item.slot);
    showNoteStatus (anchor.pad, unpackEvent (wordAt (anchor.pad, anchor.slot)));
}

void NoteGrid::mouseUp (const juce::MouseEvent&)
{
    if (handOnOtherBank())
    {
        closeOpenEdit();
        return;
    }
    if (patternChangedSinceEdit())
    {
        endGesture();
        repaint();
        return;
    }
    if (previewPad >= 0)
    {
        services.processor().padEdits.padNoteOff (previewPad, 0);
        previewPad = -1;
    }
    if (dragMode == dragRubberBand)
    {
        // The band only selects, so there is no edit to end.
        dragMode = dragNone;
        rubberBand = {};
        if (!selection.empty())
            setStatus (
                juce::String ((int)selection.size()) +
                " notes selected: drag one to move them all, Del deletes, Ctrl+D duplicates, the wheel on "
                "one sets their velocity.");
    }
    else if (dragMode == dragMove || dragMode == dragLength)
    {
        if (!dragItems.empty())
        {
            const auto& anchor = dragItems[(size_t)anchorItem];
            // A Shift+click without a drag takes an already selected note out of the selection; an
            // unselected one was added at the press and stays.
            if (copyMode && !moved && wasSelected)
                selection.erase (std::remove_if (selection.begin(), selection.end(),
                                                 [&anchor] (const SelectedNote& n)
                                                 { return n.pad == anchor.pad && n.slot == anchor.slot; }),
                                 selection.end());
            // Remembered for mouseDoubleClick, which must not delete a note that its own first
            // press has just added.
            if (newNoteAdded)
            {
                lastAddedPad = anchor.pad;
                lastAddedSlot = anchor.slot;
                lastAddedTime = now();
            }
        }
        // The final name must be in place before endEdit records the step.
        editName = dragStepName();
        endEdit();
        dragMode = dragNone;
    }
    else
        dragMode = dragNone;
    dragItems.clear();
    repaint();
}

void NoteGrid::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto area = noteArea();
    if (e.position.y < area.getY() && e.position.x >= labelWidth())
    {
        fitPattern();
        return;
    }
    const auto hit = hitTestNote (e.position);
    if (!hit.found)
        return;
    // A double-click on empty ground adds a note with its first press and finds it under the
    // second; within 700 ms it is left alone.
    if (hit.pad == lastAddedPad && hit.slot == lastAddedSlot && now() - lastAddedTime < 700.0)
        return;
    if (!isSelected (hit.pad, hit.slot))
    {
        selection.clear();
        addToSelection (hit.pad, hit.slot);
    }
    deleteSelected();
}

void NoteGrid::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The stronger axis wins, so a slanted touchpad stroke is not counted twice.
    const float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (delta == 0.0f)
        return;
    if (e.mods.isCommandDown())
    {
        services.markCtrlUsed();
        const double anchor = juce::jlimit (0.0, patternBeats(), xToBeat (e.position.x));
        double length = (delta > 0.0f ? 0.8 : 1.25) * viewLength;
        length = length < 0.25 ? 0.25 : std::min (length, std::max (patternBeats(), 0.25));
        // Keeps the beat under the pointer in place. From start 4 and length 8 with the pointer at
        // beat 6, zooming in gives length 6.4 and start 4.4, still a quarter of the way across.
        // The old viewLength is needed here, so it is replaced only afterwards.
        viewStart = anchor - (anchor - viewStart) * length / viewLength;
        viewLength = length;
        followDefaultView = false;
        clampView();
        repaint();
        return;
    }
    // Shift always scrolls, even over a note, where the wheel would otherwise change velocity.
    if (!e.mods.isShiftDown())
        if (const auto hit = hitTestNote (e.position); hit.found)
        {
            wheelVelocity (hit, wheel, delta, e.mods.isAltDown());
            return;
        }
    followDefaultView = false;
    viewStart -= delta * viewLength * (e.mods.isShiftDown() ? 1.0 : 0.25);
    clampView();
    repaint();
}

void NoteGrid::wheelVelocity (const Hit& hit, const juce::MouseWheelDetails& wheel, float delta, bool fine)
{
    const double t = now();
    // The note under the wheel is of the bank shown: a run open on another ends here. A run
    // ended under the turning wheel (this, an undo, a redo, a load) leaves the wheel writing
    // nothing until it rests as long as a run's pause.
    if (handOnOtherBank())
        closeOpenEdit();
    if (stoppedWheelTime > 0.0)
    {
        if (t - stoppedWheelTime <= velocityRunPauseMs)
        {
            // Each turn renews the time, so the pause is measured from the last turn and not from
            // the moment the run was stopped.
            stoppedWheelTime = t;
            return;
        }
        stoppedWheelTime = 0.0;
    }
    // A fraction left from another note, or from more than 1.5 seconds ago, must not count towards
    // this one.
    if (hit.pad != wheelPad || hit.slot != wheelSlot || t - wheelTime > 1500.0)
        wheelRemainder = 0.0f;
    wheelPad = hit.pad;
    wheelSlot = hit.slot;
    wheelTime = t;

    delta = touchpadDirection().apply (wheel, delta, t, [] { return platform::touchpadScrollDirection(); });
    // Small turns are saved up until they make a whole velocity step. With Alt, turns of 0.1 add
    // 0.43 each: the third reaches 1.29, which gives one step and leaves 0.29. The cast drops the
    // fraction towards zero, so both directions behave alike.
    const float acc = (fine ? 4.3f : 21.0f) * delta + wheelRemainder;
    const int n = (int)acc;
    if (n == 0)
    {
        wheelRemainder = acc;
        repaint();
        return;
    }
    wheelRemainder = acc - (float)n;
    // The same test as in setSelectedVelocity, so wheel turns and calls there can join one run.
    if (!editOpen || lastVelocityEditTime == 0.0)
        beginEdit ("Note velocity");
    lastVelocityEditTime = t;

    std::vector<SelectedNote> targets;
    // An unselected note is changed alone and does not become selected; its word is left 0 because
    // only pad and slot are read below.
    if (isSelected (hit.pad, hit.slot))
        targets = selection;
    else
        targets.push_back ({hit.pad, hit.slot, 0});
    for (const auto& target : targets)
    {
        const auto word = wordAt (target.pad, target.slot);
        if (!isValidWord (word))
            continue;
        auto note = unpackEvent (word);
        // Each note is limited by itself, so differences can shrink at the ends: 120 and 60 raised
        // by 10 become 127 and 70, and lowering by 10 gives 117 and 60.
        note.velocity = juce::jlimit (1, 127, note.velocity + n);
        writeWord (target.pad, target.slot, note);
    }
    rereadSelection();
    showNoteStatus (hit.pad, unpackEvent (wordAt (hit.pad, hit.slot)));
    repaint();
}

bool NoteGrid::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        // The key counts as handled even with nothing selected, so it is not passed on and the
        // user gets a hint.
        if (selection.empty())
            setStatus ("Del deletes the selected notes - click a note first, or Ctrl+drag around several.");
        else
            deleteSelected();
        return true;
    }
    if (mods.isCommandDown() && (code == 'A' || code == 'a'))
    {
        services.markCtrlUsed();
        selectAll();
        return true;
    }
    if (mods.isCommandDown() && (code == 'D' || code == 'd'))
    {
        services.markCtrlUsed();
        duplicateSelected();
        return true;
    }
    // The keys below act on a selection; without one they are left to others by returning false.
    if (selection.empty())
        return false;
    if (code == juce::KeyPress::escapeKey)
    {
        selection.clear();
        repaint();
        return true;
    }
    if (mods.isCommandDown())
        return false;
    // Alt nudges by 60 ticks instead of a grid step, the same value that limits the length of
    // unsnapped notes.
    const int step = mods.isAltDown() ? minimumFreeLength : gridStep();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        pressHeldKey (code, [this, code, step]
                      { nudgeSelection (code == juce::KeyPress::leftKey ? -step : step, 0); });
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        pressHeldKey (code, [this, code] { nudgeSelection (0, code == juce::KeyPress::upKey ? -1 : 1); });
        return true;
    }
    return false;
}

// The hold is taken only when heldKey.press reports true, but each call writes through
// keyHold.move, aimed at the bank shown at that moment.
void NoteGrid::pressHeldKey (int keyCode, const std::function<void()>& write)
{
    const auto shown = HeldTarget::shownBank (services.processor());
    if (heldKey.press (keyCode))
        keyHold.take (shown);
    keyHold.move (shown, write);
}

void NoteGrid::releaseHeldKey()
{
    // The hold taken in pressHeldKey ends only once heldKey reports the key as up.
    if (heldKey.released())
        keyHold.letGo();
}

} // namespace tsr::ui
