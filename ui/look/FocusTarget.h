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
};

} // namespace tsr::ui
