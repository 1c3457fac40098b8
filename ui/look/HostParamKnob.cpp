#include "HostParamKnob.h"

namespace tsr::ui
{

HostParamKnob::HostParamKnob (EditorServices& s, const juce::String& id, const juce::String& labelText)
    : services (s), paramId (id), label (labelText)
{
    addAndMakeVisible (slider);
    services.addRefreshable (this);
}

HostParamKnob::~HostParamKnob()
{
    services.removeRefreshable (this);
}

void HostParamKnob::resized()
{
    slider.setBounds (getLocalBounds());
}

} // namespace tsr::ui
