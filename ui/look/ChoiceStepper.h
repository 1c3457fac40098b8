#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** A labelled selector that steps through a list of choices. For now without its drawing. */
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

    bool compact = false;
    std::function<void (int index)> onChange;

private:
    juce::String label;
    juce::StringArray choices;
    int index = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceStepper)
};

} // namespace tsr::ui
