#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** A small labelled stepper of the sequencer panel (PATTERN, BARS): a printed label over a
    stepper face. It knows nothing of what it steps: the owner supplies the text, the highlight
    and the actions through hooks. A press in the left 34 % steps -1, elsewhere +1; one wheel
    event is one step; a right press opens the owner's menu. */
class SeqStepper : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit SeqStepper (const juce::String& label);

    std::function<juce::String()> valueText;
    std::function<bool()> isLit;
    std::function<void (int)> onStep;
    std::function<void()> onMenu;

    /** Fetches text and highlight; repaints only when either changed. */
    void refreshValue();

    const juce::String& getShownValue() const noexcept { return shownValue; }
    bool isShownLit() const noexcept { return shownLit; }
    const juce::String& getLabel() const noexcept { return label; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    /** Its face shows whether it is enabled, which the framework does not repaint for. */
    void enablementChanged() override { repaint(); }

private:
    void step (int direction);

    juce::String label;
    juce::String shownValue;
    bool shownLit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqStepper)
};

} // namespace tsr::ui
