// The waveform's mouse: flags, markers, slices, pan, zoom, the context menus and the drag of
// the pad's sound. Every position is taken relative to the waveform view; the modifier state
// comes with the event, or, for ALT on the flags, from the editor environment at that moment.
#include "SampleEditor.h"
#include "SliceEditRules.h"

#include "processor/TSRProcessor.h"
#include "ui/look/DragDescriptions.h"
#include "ui/look/EditorEnvironment.h"

#include <utility>

namespace tsr::ui
{
namespace
{
constexpr float handleReach = 7.0f;    // pixels to a flag that still grab it
constexpr int markerReach = 6;         // pixels to a marker that still grab it
constexpr float loopFlagShare = 0.35f; // the upper part of the view where loop flags win
constexpr float panSlop = 3.0f;        // pixels of sideways motion that still count as a click
constexpr float padDragRise = 18.0f;   // pixels up or down that start a drag of the pad's sound
constexpr int sliceDragSlop = 6;       // pixels a slice press moves before it drags the slice

// Either source is enough, so ALT also counts when the event's own modifiers don't carry it.
bool altHeld (const juce::MouseEvent& e)
{
    return e.mods.isAltDown() || EditorEnvironment::current().currentModifiers().isAltDown();
}
} // namespace

// Maps a pixel linearly onto the visible samples and drops the fraction: with 1000 to 5000 shown
// across 800 pixels, x = 200 gives 1000 + 200 / 800 * 4000 = 2000. The result isn't clamped, so an
// x outside the view gives a sample outside the visible range.
int SampleEditor::sampleAt (float x) const
{
    const double a = waveform.getVisibleStart(), b = waveform.getVisibleEnd();
    return (int)(a + x / std::max (1, waveform.getWidth()) * (b - a));
}

// The marker reach converted to samples at the current zoom: 48000 samples across 800 pixels give
// 6 * 48000 / 800 = 360.
int SampleEditor::tolerance() const
{
    // Never below one sample, so a marker stays grabbable at the deepest zoom.
    const double a = waveform.getVisibleStart(), b = waveform.getVisibleEnd();
    return std::max (1, (int)(markerReach * (b - a) / std::max (1, waveform.getWidth())));
}

// The order of the tests decides which flag wins where several overlap. In the upper 35 percent (y
// below 70 in a view 200 high) loop flags go first; lower down the trim flags do, and a loop flag
// is still found if no trim flag is near. A start is tested before its end, so the start is taken
// when both stand on the same pixel.
int SampleEditor::handleAt (float x, float y) const
{
    if (shownAsset == nullptr)
        return dragNone;
    auto near = [this, x] (int position)
    { return std::abs (x - waveform.frameToX (position)) < handleReach; };
    if (mode == chop)
    {
        if (near (waveform.regionStart))
            return dragRangeStart;
        if (near (waveform.regionEnd))
            return dragRangeEnd;
        return dragNone;
    }
    const bool loops = loopFlagsShown();
    if (loops && y < loopFlagShare * (float)waveform.getHeight())
    {
        if (near (waveform.loopStart))
            return dragLoopStart;
        if (near (waveform.loopEnd))
            return dragLoopEnd;
    }
    if (near (waveform.regionStart))
        return dragTrimStart;
    if (near (waveform.regionEnd))
        return dragTrimEnd;
    if (loops && near (waveform.loopStart))
        return dragLoopStart;
    if (loops && near (waveform.loopEnd))
        return dragLoopEnd;
    return dragNone;
}

// Works from the press, not from the last event, so rounding doesn't add up over a long drag. At 5
// samples per pixel, 40 pixels to the right move the origin by 200 samples, or by 25 with SHIFT.
// The current value is used only when SHIFT changes. Needs a shown asset, whose length is the
// upper limit.
int SampleEditor::dragPosition (int current, const juce::MouseEvent& e)
{
    const bool fine = e.mods.isShiftDown();
    if (fine != dragFine)
    {
        // SHIFT pressed or let go mid-drag: continue from here at the new speed, no jump.
        dragFine = fine;
        dragOrigin = current;
        dragDownX = e.position.x;
    }
    const double a = waveform.getVisibleStart(), b = waveform.getVisibleEnd();
    const double perPixel = (b - a) / std::max (1, waveform.getWidth());
    const int moved = (int)std::lround (perPixel * (e.position.x - dragDownX) * (fine ? 0.125 : 1.0));
    return juce::jlimit (0, shownAsset->length, dragOrigin + moved);
}

// Decides once, in dragKind, what the whole press means; waveDrag and waveUp then follow it. The
// tests run from the most specific target to the least: menu, flag, marker, and then pan or slice.
void SampleEditor::waveDown (const juce::MouseEvent& e)
{
    // Cleared before the asset test, so a press without a sound can't carry on an earlier drag.
    dragKind = dragNone;
    dragMoved = false;
    if (shownAsset == nullptr)
        return;
    const int t = sampleAt (e.position.x);

    if (e.mods.isPopupMenu())
    {
        // A right click within reach of a marker deletes it at once and opens no menu.
        if (mode == chop && !hasProposal())
            if (const int i = sliceSet().nearestMarker (t, tolerance()); i >= 0)
            {
                selectMarker (i);
                deleteMarker();
                return;
            }
        // The menu answers later through the callback, when the editor may already be gone; the
        // safe pointer is null then. The sample t is captured, so the choice applies to the
        // pressed point even if the view has moved since.
        juce::Component::SafePointer<SampleEditor> safe (this);
        if (showMenu != nullptr)
            showMenu (buildWaveMenu (t),
                      [safe, t] (int result)
                      {
                          if (safe != nullptr)
                              safe->handleWaveMenuResult (result, t);
                      });
        return;
    }

    dragViewStart = waveform.getVisibleStart();
    // Kept for handEnded, which compares it with the history's later value.
    handEndsAtPress = EditHistory::handEnds (services.processor().getUndoManager());
    dragDownX = e.position.x;
    dragDownY = e.position.y;
    dragFine = e.mods.isShiftDown();

    if (const int k = handleAt (e.position.x, e.position.y); k != dragNone)
    {
        dragKind = k;
        if (mode == chop)
        {
            // Comes before the copy, so dragBefore holds the set as this call leaves it.
            endMarkerWheel();
            dragBefore = sliceSet();
            sliceDragEdit.opened();
            // The end is taken from range() for this asset's length, the same value waveDrag
            // continues from.
            dragOrigin =
                k == dragRangeStart ? dragBefore.start : dragBefore.range (shownAsset->length).second;
        }
        else
        {
            // The flag is in hand until the button comes up, however long it rests.
            beginTrim (true);
            services.processor().regionGesture.hold();
            // Relies on the four flag kinds being consecutive, in the order trim start, trim end,
            // loop start, loop end, matching region values 0 to 3. waveDrag does the same
            // subtraction.
            dragOrigin = regionValue (k - dragTrimStart);
        }
        return;
    }

    if (mode == chop && !hasProposal())
    {
        endMarkerWheel();
        dragBefore = sliceSet();
        if (const int i = dragBefore.nearestMarker (t, tolerance()); i >= 0)
        {
            selectMarker (i);
            dragKind = dragMarker;
            sliceDragEdit.opened();
            dragOrigin = dragBefore.markers[(size_t)i];
            return;
        }
    }

    // In CHOP, SHIFT pans even over a slice; without it, only a press outside the slices does.
    if (mode == trim || e.mods.isShiftDown())
    {
        dragKind = dragPan;
        return;
    }
    pressedSlice = sliceIndexAt (t);
    if (pressedSlice < 0)
        dragKind = dragPan;
    else
    {
        selectSlice (pressedSlice, true);
        dragKind = dragSlice_;
    }
}

void SampleEditor::waveDrag (const juce::MouseEvent& e)
{
    if (shownAsset == nullptr || dragKind == dragNone)
        return;
    auto& store = services.processor().sliceStore;
    const int length = shownAsset->length;
    switch (dragKind)
    {
        case dragMarker:
        {
            auto& set = sliceSet();
            // The selection and the set can change between the press and this event, so the index
            // is tested again each time.
            if (selectedMarker < 0 || selectedMarker >= (int)set.markers.size())
                return;
            // Must come before the move: if the edit was closed meanwhile, this takes the new
            // "before" copy.
            goOnSliceDrag();
            int c = dragPosition (set.markers[(size_t)selectedMarker], e);
            if (!altHeld (e))
                c = set.snapPosition (*shownAsset, c);
            {
                // The snapping is worked out beforehand, so the lock is held only for the write.
                const juce::ScopedLock sl (store.getLock());
                set.moveMarker (selectedMarker, c, length);
            }
            dragMoved = true;
            updateWaveMarkers();
            return;
        }
        case dragRangeStart:
        case dragRangeEnd:
        {
            auto& set = sliceSet();
            goOnSliceDrag();
            const int effectiveEnd = set.range (length).second;
            int c = dragPosition (dragKind == dragRangeStart ? set.start : effectiveEnd, e);
            if (!altHeld (e))
                c = set.snapPosition (*shownAsset, c);
            placeRangeEdge (set, dragKind == dragRangeEnd, c);
            dragMoved = true;
            updateWaveMarkers();
            return;
        }
        case dragTrimStart:
        case dragTrimEnd:
        case dragLoopStart:
        case dragLoopEnd:
        {
            // The flag's gesture ended by an undo, a redo or a loaded project ends the drag: the
            // hand writes nothing more until it presses again. Ended by a step made elsewhere, the
            // flag goes on in a gesture of its own.
            if (!trimPending())
            {
                if (handEnded())
                {
                    dragKind = dragNone;
                    return;
                }
                // dragOrigin and dragDownX stay as they were, so the flag keeps following the
                // pointer without a jump.
                beginTrim (true);
                services.processor().regionGesture.hold();
            }
            const int which = dragKind - dragTrimStart;
            setRegionValue (which, dragPosition (regionValue (which), e), true);
            dragMoved = true;
            return;
        }
        case dragPan:
        {
            const float dx = e.position.x - dragDownX, dy = e.position.y - dragDownY;
            // The pad drag must win before any pan has begun: once one event lies more than 3
            // pixels sideways, dragMoved is set and the press stays a pan. A first move of 30 up
            // and 10 across starts the pad drag; 30 up and 20 across pans, as 30 isn't more than
            // 40.
            if (mode == trim && !dragMoved && std::abs (dy) > padDragRise &&
                std::abs (dy) > 2.0f * std::abs (dx))
            {
                // Cleared first, so further events of this press do nothing here.
                dragKind = dragNone;
                startPadDrag (&waveform, shownPad, shownAsset->name);
                setStatusText ("Drop the sound of " + padCode (shownPad) +
                               " on a pad (sample, region and settings are copied).");
                return;
            }
            // Stays set once reached, so returning to the starting point still pans and the
            // release isn't taken for a click.
            if (std::abs (dx) > panSlop)
                dragMoved = true;
            if (dragMoved)
            {
                const double a = waveform.getVisibleStart(), b = waveform.getVisibleEnd();
                // Measured from the view start at the press: with 5 samples per pixel, 100 pixels
                // to the right show the sound from 500 samples earlier.
                const double start = dragViewStart - (b - a) / std::max (1, waveform.getWidth()) * dx;
                waveform.setVisibleRange (start, start + (b - a));
                updateWaveMarkers();
            }
            return;
        }
        case dragSlice_:
            // The distance is rounded first: 6.4 pixels still count as a press, 7 drag the slice.
            if (juce::roundToInt (e.position.getDistanceFrom ({dragDownX, dragDownY})) > sliceDragSlop)
            {
                dragKind = dragNone;
                dragSlice (pressedSlice, waveform);
            }
            return;
        default:
            return;
    }
}

void SampleEditor::waveUp (const juce::MouseEvent& e)
{
    if (shownAsset == nullptr)
        return;
    switch (dragKind)
    {
        case dragMarker:
        case dragRangeStart:
        case dragRangeEnd:
            endSliceDrag();
            break;
        case dragTrimStart:
        case dragTrimEnd:
        case dragLoopStart:
        case dragLoopEnd:
            endTrim ("Trim");
            focusRegionValue (focusedRegionValue);
            break;
        case dragPan:
            if (!dragMoved && mode == trim)
            {
                const int start = regionValue (0), end = regionValue (1);
                // A click outside the region is pulled into it: with 1000 to 5000, a click at 200
                // plays from 1000 and one at 6000 from 4999. The inner max keeps the limits in
                // order when the region is empty.
                const int f = juce::jlimit (start, std::max (start, end - 1), sampleAt (e.position.x));
                playRange (f, std::max (f, end));
            }
            break;
        default:
            break;
    }
    dragKind = dragNone;
}

// Closes the edit and commits it as one step, but only if something moved, so a mere press on a
// marker leaves no step. dragKind is cleared before the commit, so a call back into here during it
// finds no drag and commits nothing twice.
void SampleEditor::endSliceDrag()
{
    sliceDragEdit.closed();
    const int kind = std::exchange (dragKind, (int)dragNone);
    const bool sliceDrag = kind == dragMarker || kind == dragRangeStart || kind == dragRangeEnd;
    if (sliceDrag && dragMoved && shownAsset != nullptr)
        commit (dragBefore, sliceDragName (kind));
}

bool SampleEditor::handEnded() const
{
    return EditHistory::handEnds (services.processor().getUndoManager()) != handEndsAtPress;
}

// Commits what has been dragged so far while the button may still be down. If the hand hasn't been
// ended since the press, the kind is put back and the next waveDrag opens a new edit through
// goOnSliceDrag; dragMoved is cleared, so releasing without further motion adds no second step.
// Otherwise dragKind stays at none and the rest of the press is ignored.
void SampleEditor::sliceDragClosed()
{
    const int kind = dragKind;
    endSliceDrag();
    if (!handEnded())
    {
        dragKind = kind;
        dragMoved = false;
    }
}

// Does nothing while the edit is open. After a close in mid-drag it takes a fresh copy, so the
// next step covers only what moves from here on.
void SampleEditor::goOnSliceDrag()
{
    if (sliceDragEdit.isOpen())
        return;
    dragBefore = sliceSet();
    sliceDragEdit.opened();
}

juce::String SampleEditor::sliceDragName (int kind)
{
    return kind == dragMarker ? "Move marker" : "Change range";
}

// Empty unless a slice drag is open and has moved something.
juce::String SampleEditor::sliceDragStep()
{
    return sliceDragEdit.isOpen() && dragMoved ? sliceStep (dragBefore, sliceDragName (dragKind))
                                               : juce::String();
}

void SampleEditor::waveDoubleClick (const juce::MouseEvent& e)
{
    if (shownAsset == nullptr || mode != chop || !e.mods.isLeftButtonDown())
        return;
    addMarker (sampleAt (e.position.x));
}

void SampleEditor::waveWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (shownAsset == nullptr)
        return;
    const double a = waveform.getVisibleStart(), b = waveform.getVisibleEnd();
    const float dx = wheel.deltaX, dy = wheel.deltaY;
    if (!e.mods.isShiftDown() && std::abs (dx) <= std::abs (dy))
    {
        // A purely zero event must not zoom, since the choice below would treat it as a turn
        // downwards. The factors are reciprocal: 0.8 * 1.25 = 1.
        if (dy != 0.0f)
            waveform.zoomAround (a + e.position.x / std::max (1, waveform.getWidth()) * (b - a),
                                 dy > 0.0f ? 0.8 : 1.25);
    }
    else
    {
        // Takes the larger axis, so SHIFT pans whichever axis the wheel reports. With 4000 samples
        // visible, a delta of 0.2 gives -200, which shows earlier sound; both ends shift alike, so
        // the zoom stays.
        const double g = -(std::abs (dx) > std::abs (dy) ? dx : dy) * (b - a) * 0.25;
        waveform.setVisibleRange (a + g, b + g);
    }
    updateWaveMarkers();
}

void SampleEditor::waveMove (const juce::MouseEvent& e)
{
    if (shownAsset == nullptr)
        return;
    // Markers get the resize cursor only when a press could grab them, which a pending proposal
    // prevents.
    const bool chopFree = mode == chop && !hasProposal();
    bool overHandle = handleAt (e.position.x, e.position.y) != dragNone;
    if (!overHandle && chopFree)
    {
        const int t = sampleAt (e.position.x);
        const int reach = tolerance();
        for (const int m : sliceSet().markers)
            overHandle = overHandle || std::abs (m - t) < reach;
    }
    if (overHandle)
        waveform.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (chopFree && e.mods.isShiftDown())
        waveform.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else
        waveform.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

//==============================================================================
juce::PopupMenu SampleEditor::buildWaveMenu (int t)
{
    // The numbers are the contract with handleWaveMenuResult and mean different things in each
    // mode. In TRIM, 1 to 4 must keep this order, because the handler uses the number less one as
    // the region value's index.
    juce::PopupMenu menu;
    if (mode == chop)
    {
        const int w = sliceIndexAt (t);
        menu.addItem (1, "Add marker here", !hasProposal());
        menu.addItem (2, "Play from here");
        menu.addItem (3, "Zoom to this slice");
        menu.addItem (6, "Put this slice on the selected pad (" + padCode (services.selectedPad()) + ")",
                      w >= 0);
        menu.addSeparator();
        menu.addItem (4, "Set range start here");
        menu.addItem (5, "Set range end here");
        return menu;
    }
    const bool loops = loopFlagsShown();
    menu.addItem (1, "Set START here");
    menu.addItem (2, "Set END here");
    menu.addItem (3, "Set LOOP START here", loops);
    menu.addItem (4, "Set LOOP END here", loops);
    menu.addSeparator();
    menu.addItem (5, "Play from here");
    return menu;
}

void SampleEditor::handleWaveMenuResult (int result, int t)
{
    // A menu closed without a choice gives 0. The asset is tested again because the answer comes
    // after the press.
    if (shownAsset == nullptr || result <= 0)
        return;
    if (mode == chop)
    {
        switch (result)
        {
            case 1:
                addMarker (t);
                break;
            case 2:
                // A point past the range end gives an empty range, not a reversed one.
                playRange (t, std::max (t, sliceSet().range (shownAsset->length).second));
                break;
            case 3:
            {
                const auto slices = currentSlices();
                // Looked up again, as the slices may have changed while the menu was open. A
                // margin of 64 samples is left on each side: 1000 to 3000 shows 936 to 3064.
                if (const int w = sliceIndexAt (t); w >= 0)
                {
                    waveform.setVisibleRange (slices[(size_t)w].first - 64, slices[(size_t)w].second + 64);
                    updateWaveMarkers();
                }
                break;
            }
            case 4:
                setRangeStart (t);
                break;
            case 5:
                setRangeEnd (t);
                break;
            case 6:
                if (const int w = sliceIndexAt (t); w >= 0)
                    assignSlice (w, services.selectedPad());
                break;
            default:
                break;
        }
        return;
    }
    if (result >= 1 && result <= 4)
    {
        // Opens, sets and closes in one go, so the choice ends as a "Trim" just as a flag drag
        // does. No hold is needed, since no button keeps the flag in hand.
        beginTrim (true);
        setRegionValue (result - 1, t, true);
        endTrim ("Trim");
    }
    else if (result == 5)
        playRange (t, std::max (t, regionValue (1)));
}

} // namespace tsr::ui
