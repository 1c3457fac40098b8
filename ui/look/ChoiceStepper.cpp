#include "ChoiceStepper.h"

namespace tsr::ui
{

ChoiceStepper::ChoiceStepper (const juce::String& labelText, const juce::StringArray& choiceList)
    : label (labelText), choices (choiceList)
{
}

void ChoiceStepper::setChoices (const juce::StringArray& newChoices)
{
    choices = newChoices;
    index = juce::jlimit (0, juce::jmax (0, choices.size() - 1), index);
    repaint();
}

void ChoiceStepper::setIndex (int newIndex, juce::NotificationType notification)
{
    const int clamped = juce::jlimit (0, juce::jmax (0, choices.size() - 1), newIndex);
    if (clamped == index)
        return;
    index = clamped;
    repaint();
    if (notification != juce::dontSendNotification && onChange != nullptr)
        onChange (index);
}

} // namespace tsr::ui
