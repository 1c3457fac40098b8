#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** A flat rectangular key printed on paper: primary ones are ink with paper text, secondary
    ones paper framed in ink. Pointing-hand cursor. */
class PaperButton : public juce::Button
{
public:
    PaperButton (const juce::String& text, bool primary);

    bool isPrimary() const noexcept { return primary; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    bool primary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaperButton)
};

} // namespace tsr::ui
