#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** A numeric readout that can be typed into: it shows what display gives, hands typed text to
    onTextEntered and shows display again whatever the owner decided. */
class ValueField : public juce::Label
{
public:
    ValueField();

    std::function<juce::String()> display;
    std::function<bool (const juce::String&)> onTextEntered;
    std::function<void (int direction, bool fine)> onNudge;

    /** Shows display's text now. */
    void updateText();

protected:
    void textWasEdited() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueField)
};

} // namespace tsr::ui
