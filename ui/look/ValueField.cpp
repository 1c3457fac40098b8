#include "ValueField.h"

namespace tsr::ui
{

ValueField::ValueField()
{
    setEditable (false, true, false);
    setJustificationType (juce::Justification::centred);
}

void ValueField::updateText()
{
    if (display != nullptr)
        setText (display(), juce::dontSendNotification);
}

void ValueField::textWasEdited()
{
    if (onTextEntered != nullptr)
        onTextEntered (getText());
    updateText();
}

} // namespace tsr::ui
