#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tsr::ui
{

/** What a control hands to the DATA wheel and the CURSOR keys when it is touched: they then
    act on that control until another one is touched. Copied by value; the hooks capture the
    services and the parameter, never the control, so the target outlives the control safely. */
struct FocusTarget
{
    juce::String label;                 // shown by the display for the focused control
    std::function<float()> get;         // current value, normalised 0..1
    std::function<void (float)> set;    // sets the value from a normalised 0..1 figure
    std::function<juce::String()> text; // current value as display text
    float step = 0.01f;                 // normalised increment of one wheel or CURSOR step
    /** The value moves in whole units of step (a semitone, a choice, on/off): a fine nudge
        moves it a whole step too, since a quarter of a unit would round straight back. */
    bool wholeSteps = false;
};

/** Where a nudge of the target by direction steps (fine: a quarter step, except for whole
    steps) puts its normalised value, clamped to 0..1. The target must have a get hook. */
float nudgedFocusValue (const FocusTarget& target, int direction, bool fine);

/** Sets the target to nudgedFocusValue; false (and nothing done) without get or set. */
bool nudgeFocusTarget (const FocusTarget& target, int direction, bool fine);

} // namespace tsr::ui
