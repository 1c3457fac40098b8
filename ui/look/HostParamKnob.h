#pragma once

#include "ui/editor/EditorServices.h"
#include "ui/look/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tsr::ui
{

/** A knob on one of the host parameters. The framework's slider attachment binds the dial, so a
    drag is one host gesture; the readout is polled on the editor's tick. For an id the
    processor lacks the knob shows nothing and only its right-click menu works. */
class HostParamKnob : public Knob, public Refreshable
{
public:
    HostParamKnob (EditorServices& services, const juce::String& paramId, const juce::String& label);
    ~HostParamKnob() override;

    void refresh() override;

    const juce::String& getParamId() const noexcept { return paramId; }
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

private:
    EditorServices& services;
    const juce::String paramId;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostParamKnob)
};

/** The focus of a host parameter: each set is a whole host gesture; step 0.005. */
FocusTarget hostParamFocus (juce::RangedAudioParameter& parameter);

} // namespace tsr::ui
