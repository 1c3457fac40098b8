#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** A switch on an on/off or choice pad parameter: a click changes it (in the left third of a
    choice switch it steps back), the wheel steps it, right-click opens its parameter menu. */
class PadParamSwitch : public juce::Component, public juce::SettableTooltipClient, public Refreshable
{
public:
    /** An empty label takes the table's short label. */
    PadParamSwitch (EditorServices& services, int paramIndex, const juce::String& label = {});
    ~PadParamSwitch() override;

    void refresh() override;

    /** Hands the focus over, then 0 toggles an on/off switch and -1 / +1 turn it off / on; a
        choice moves by delta, wrapping at both ends. */
    void step (int delta);

    int getParamIndex() const noexcept { return paramIndex; }
    const juce::String& getValueText() const noexcept { return valueText; }

    void paint (juce::Graphics& g) override;
    /** Its face shows whether it is enabled, which the framework does not repaint for. */
    void enablementChanged() override { repaint(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    bool compact = false;

private:
    int row() const;

    const int paramIndex;
    EditorServices& services;
    juce::String label;
    juce::String valueText;
    float value = 0.0f;
    bool learning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadParamSwitch)
};

} // namespace tsr::ui
