#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** A labelled selector that steps through a list of choices: a click steps (back in the left
    34 %, else forward) and wraps at both ends, the wheel steps and stops at the ends, the right
    button lists every choice. */
class ChoiceStepper : public juce::Component, public juce::SettableTooltipClient
{
public:
    ChoiceStepper (const juce::String& label, const juce::StringArray& choices);

    void setChoices (const juce::StringArray& newChoices);
    const juce::StringArray& getChoices() const noexcept { return choices; }

    /** Clamped to the choices; onChange hears of it only with sendNotification. */
    void setIndex (int newIndex, juce::NotificationType notification);
    int getIndex() const noexcept { return index; }

    const juce::String& getLabel() const noexcept { return label; }

    /** The list of every choice, item i + 1 for choice i, the current one ticked. */
    juce::PopupMenu buildChoiceMenu() const;
    /** What choosing item result of that list does: 0 (dismissed) nothing. */
    void handleChoiceMenuResult (int result);

    void paint (juce::Graphics& g) override;
    /** Its face shows whether it is enabled, which the framework does not repaint for. */
    void enablementChanged() override { repaint(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    bool compact = false;
    std::function<void (int index)> onChange;

private:
    juce::String label;
    juce::StringArray choices;
    int index = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceStepper)
};

} // namespace tsr::ui
