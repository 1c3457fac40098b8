#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** A horizontal fader with its own precise drag. For now the framework's linear slider. */
class FineFader : public juce::Slider
{
public:
    FineFader();

    float widthsPerRange = 4.0f; // widths of drag for the full range

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FineFader)
};

} // namespace tsr::ui
