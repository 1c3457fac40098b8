#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** Opens the colour picker in a call-out box pointing at target, within target's window, and
    returns at once. Every change of the picker calls onChange with the colour made opaque;
    there is no confirm step, so the caller applies each colour as it comes. A click outside
    the box or Escape closes it, and nothing is sent after that. Message thread only. */
void showColourPicker (juce::Component& target, juce::Colour initial,
                       std::function<void (juce::Colour)> onChange);

} // namespace tsr::ui
