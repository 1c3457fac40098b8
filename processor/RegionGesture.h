#pragma once

#include "PadContent.h"

#include <juce_core/juce_core.h>

namespace tsr
{

class TSRProcessor;

/** A gesture that moves a pad's region or loop live (a drag, a burst of jog turns, wheel steps
    or nudges, a typed value), so the engine hears every move, recorded as one undo step: the
    pad's region and loop as the gesture's first move found them, against those at its end.
    Nothing is recorded when they did not change or the pad plays another sample by then.

    Message thread only. */
class RegionGesture
{
public:
    explicit RegionGesture (TSRProcessor& processor) : processor (processor) {}

    /** A gesture pauses this long before it counts as ended. */
    static constexpr double pauseMs = 700.0;

    /** Before each move of the pad's region or loop, at this time (milliseconds): the first
        move of a gesture takes the pad as it is; one on another pad ends the pending gesture
        first. */
    void touch (int pad, double nowMs);

    /** Ends the pending gesture, recording its step under the name. */
    void end (const juce::String& name);

    /** Ends the pending gesture as "Trim" once no move has come for the pause. */
    void endIfPaused (double nowMs);

    bool isPending() const noexcept { return pending; }

private:
    TSRProcessor& processor;
    PadContent before;
    SampleAsset::Ptr sample; // the sample the pad played at the first move
    int pad = 0;
    bool pending = false;
    double lastMove = 0.0;
};

} // namespace tsr
