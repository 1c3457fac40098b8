#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** The four-way CURSOR key: directions 0 up, 1 right, 2 down, 3 left. For now without its
    drawing and repeat. */
class CursorPad : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    CursorPad();

    std::function<void (int direction)> onPress;

private:
    void timerCallback() override {}

    int pressedDirection = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CursorPad)
};

} // namespace tsr::ui
