#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** A horizontal fader with its own precise drag: a press anchors at the current value (no jump
    to the pointer), the full range takes widthsPerRange widths of drag, ten times that with
    SHIFT, and SHIFT pressed or released mid-drag re-anchors so the value never jumps. The
    owner sets the range and the slider's onDragStart, onDragEnd and onValueChange hooks. */
class FineFader : public juce::Slider
{
public:
    FineFader();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    /** True from a press that starts a drag to its release. */
    bool isDragging() const noexcept { return dragging; }
    /** The hand (handOf) that pressed the fader last. */
    int hand() const noexcept { return pressHand; }

    float widthsPerRange = 4.0f; // widths of drag for the full range

private:
    void anchor (const juce::MouseEvent& e, bool fine);

    double dragStartValue = 0.0;
    float dragStartX = 0.0f;
    bool fineDrag = false;
    bool dragging = false;
    int pressHand = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FineFader)
};

} // namespace tsr::ui
