#pragma once

#include "ui/look/EditorEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tsr::ui
{

/** The four-way CURSOR key: directions 0 up, 1 right, 2 down, 3 left. A press calls onPress at
    once, and while it is held again after 380 ms and then every 65 ms, on the editor
    environment's one-shot timers. */
class CursorPad : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int firstRepeatMs = 380;
    static constexpr int repeatMs = 65;

    CursorPad();

    std::function<void (int direction)> onPress;
    /** A hand pressed an arm, before its first onPress, and let go of it: the steps between are
        the movement of one hand. */
    std::function<void (int direction)> onHold;
    std::function<void()> onRelease;

    /** The direction a press at this point means, or -1: the point must lie in the pad's square
        grown by 3 px and at least 0.09 of the side from the centre in x or y. */
    int directionAt (juce::Point<float> position) const noexcept;

    int getPressedDirection() const noexcept { return pressedDirection; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::Rectangle<float> square() const noexcept;
    void repeat();

    int pressedDirection = -1;
    bool held = false;
    std::unique_ptr<EditorEnvironment::Ticker> repeatCall;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CursorPad)
};

} // namespace tsr::ui
