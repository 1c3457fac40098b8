#pragma once

#include "PadContent.h"
#include "UndoHistory.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace tsr
{

class TSRProcessor;

/** The gesture that moves a pad's region or loop live (a drag, a burst of jog turns, wheel steps
    or nudges, a typed value), so the engine hears every move, recorded as one undo step: the
    pad's region and loop as the gesture's first move found them, against those at its end.
    Nothing is recorded when they did not change or the pad plays another sample by then.

    There is one for the whole editor, so two gestures never overlap: a move from another
    source (the panel or control group it comes from) or on another pad ends the open gesture
    first. It is an open edit of the processor's history, so every other step that begins there
    and every undo and redo (EditHistory) ends it first, and a project replacement drops it. A
    step recorded inside a gesture would otherwise be undone after the gesture's own and leave
    the region halfway. A burst ends after its pause; a gesture a hand holds (a drag, a wheel
    turned with its button down) only when the hand lets go. A hand whose gesture another step
    ended opens the next at its move; one whose gesture an undo, a redo or a load ended writes
    nothing more (ControlHold).

    Message thread only. */
class RegionGesture
{
public:
    explicit RegionGesture (TSRProcessor& processor);

    /** A gesture pauses this long before it counts as ended. */
    static constexpr double pauseMs = 700.0;

    /** Before each move of the pad's region or loop from this source, at this time
        (milliseconds): the first move of a gesture takes the pad as it is; a move from another
        source or on another pad ends the open gesture first. */
    void touch (const void* source, int pad, double nowMs);

    /** A gesture of its own begins here (a press on a flag): the open gesture ends first, even
        one from the same source. */
    void open (const void* source, int pad, double nowMs);

    /** A hand holds the open gesture: no pause ends it until letGo. */
    void hold() noexcept { held = pending; }

    /** The hand let go: ends the gesture it held as "Trim"; a burst it did not hold goes on. */
    void letGo();

    /** Ends the open gesture, recording its step under the name. */
    void end (const juce::String& name);

    /** Ends the open gesture as end does, only when it is this source's (a hand let go of it). */
    void endFrom (const void* source, const juce::String& name);

    /** Ends the open gesture as "Trim" once no move has come for the pause, unless a hand
        holds it. */
    void endIfPaused (double nowMs);

    /** Forgets the open gesture without a step (its project is going). */
    void drop();

    bool isPending() const noexcept { return pending; }

    /** How many moves have touched a gesture so far: a control holds only a gesture its own
        move touched, not a burst another control left open. */
    std::uint64_t moveCount() const noexcept { return moves; }

    /** The name of the step ending the open gesture now would record, empty when it would
        record none. */
    juce::String pendingStep() const;
    /** The open gesture is this source's. */
    bool isOpenFrom (const void* source) const noexcept { return pending && owner == source; }

private:
    /** The pad's content after the open gesture as its step holds it (the region and the loop
        as they are now, the rest as the first move found them), or nothing when there is no
        step to record: the region and loop did not change, or the pad plays another sample. */
    std::optional<PadContent> stepAfter() const;

    TSRProcessor& processor;
    PadContent before;
    SampleAsset::Ptr sample; // the sample the pad played at the first move
    const void* owner = nullptr;
    int pad = 0;
    bool pending = false;
    bool held = false;
    double lastMove = 0.0;
    std::uint64_t moves = 0;
    UndoHistory::OpenEdit edit;
};

} // namespace tsr
