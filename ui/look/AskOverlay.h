#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The question overlay: one key per choice over the chassis, hidden while nothing is asked.
    For now an empty layer. */
class AskOverlay : public juce::Component
{
public:
    AskOverlay();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskOverlay)
};

} // namespace tsr::ui
