#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** A column of LED segments showing a peak level. For now without its drawing. */
class LedMeter : public juce::Component
{
public:
    LedMeter();

    std::function<float()> level; // linear peak level
    std::function<bool()> clip;   // clip indicator
    int segments = 12;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedMeter)
};

} // namespace tsr::ui
