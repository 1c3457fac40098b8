#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** The dial of a knob: the framework's rotary slider with a press hook, a right-click hook that
    replaces any drag, a double-click hook that replaces the slider's own double-click, and a
    drag of 300 px for the full range (2000 px when SHIFT is held at the press). */
class FineSlider : public juce::Slider
{
public:
    FineSlider();

    static constexpr int dragPixels = 300;
    static constexpr int fineDragPixels = 2000;

    std::function<void()> onPress;
    std::function<void()> onRightClick;
    std::function<void()> onDoubleClick;

    /** The hand (handOf) that pressed the dial last. */
    int hand() const noexcept { return pressHand; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    bool rightPress = false;
    int pressHand = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FineSlider)
};

} // namespace tsr::ui
