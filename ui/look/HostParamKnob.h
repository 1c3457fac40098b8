#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** A knob bound to one of the host parameters, refreshed by the editor's timer. For now a
    plain rotary slider without its binding. */
class HostParamKnob : public juce::Component, public Refreshable
{
public:
    HostParamKnob (EditorServices& services, const juce::String& paramId, const juce::String& label);
    ~HostParamKnob() override;

    void refresh() override {}
    void resized() override;

    const juce::String& getParamId() const noexcept { return paramId; }
    const juce::String& getLabel() const noexcept { return label; }

    /** The knob's rotary slider. */
    juce::Slider& getSlider() noexcept { return slider; }

private:
    EditorServices& services;
    juce::String paramId;
    juce::String label;
    juce::Slider slider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostParamKnob)
};

} // namespace tsr::ui
