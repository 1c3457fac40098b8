#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr
{

/** A jog wheel: onTurn is called once per detent with +1 or -1 and whether SHIFT was held.
    For now without its drawing and drag. */
class DataWheel : public juce::Component, public juce::SettableTooltipClient
{
public:
    DataWheel();

    std::function<void (int direction, bool fine)> onTurn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DataWheel)
};

} // namespace tsr
