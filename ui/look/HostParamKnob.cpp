/*
 * Joins a knob to one host parameter in three ways: the attachment carries drags, a press makes
 * the parameter the editor's focus, and refresh copies its current text to the readout. The
 * parameter is looked up once, in the constructor, and its uses are guarded for null.
 */
#include "ui/look/HostParamKnob.h"

#include "processor/TSRProcessor.h"

namespace tsr::ui
{

// The closures keep a bare pointer, so the target must not be used once the parameter is gone.
FocusTarget hostParamFocus (juce::RangedAudioParameter& parameter)
{
    auto* p = &parameter;
    FocusTarget target;
    target.label = p->getName (64);
    target.get = [p] { return p->getValue(); };
    target.set = [p] (float x)
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, x));
        p->endChangeGesture();
    };
    target.text = [p] { return p->getCurrentValueAsText(); };
    target.step = 0.005f;
    return target;
}

HostParamKnob::HostParamKnob (EditorServices& s, const juce::String& id, const juce::String& labelText)
    : Knob (labelText), services (s), paramId (id)
{
    parameter = services.processor().getParamState().getParameter (paramId);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (
            *parameter, slider, services.processor().getParamState().undoManager);
    slider.setTooltip ((parameter != nullptr ? parameter->getName (64) : paramId) +
                       "\nHost-automatable. Right-click: MIDI learn.");

    slider.onPress = [this]
    {
        if (parameter != nullptr)
            services.setFocus (hostParamFocus (*parameter));
    };
    slider.onRightClick = [this] { services.showHostParamMenu (paramId, *this); };
    slider.onDoubleClick = [this]
    {
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    };

    services.addRefreshable (this);
    refresh();
}

HostParamKnob::~HostParamKnob()
{
    // Unregistering comes first, so no refresh is sent to a knob that is being torn down.
    services.removeRefreshable (this);
    attachment.reset();
}

void HostParamKnob::refresh()
{
    setValueText (parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String());
}

} // namespace tsr::ui
