#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** A numeric readout on a screen-coloured inset: it shows what display gives, opens its editor
    on a double-click only, hands typed text to onTextEntered and shows display again whatever
    the owner decided; the wheel nudges through onNudge. */
class ValueField : public juce::Label
{
public:
    ValueField();

    std::function<juce::String()> display;
    std::function<bool (const juce::String&)> onTextEntered;
    std::function<void (int direction, bool fine)> onNudge;

    /** Shows display's text now, unless the editor is open. */
    void refreshText();

    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

protected:
    void textWasEdited() override;
    juce::TextEditor* createEditorComponent() override;
    void editorShown (juce::TextEditor* editor) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueField)
};

} // namespace tsr::ui
