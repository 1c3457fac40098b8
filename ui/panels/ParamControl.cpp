/*
 * Maps a parameter's unit to the kind and width of its control. makeParamControl() picks the class
 * through isSwitchParam(), and paramIndexOfControl() goes the other way by testing for those same
 * two classes, so a new control class has to be added to both.
 */
#include "ParamControl.h"

#include "ui/look/PadParamKnob.h"
#include "ui/look/PadParamSwitch.h"

namespace tsr::ui
{
bool isSwitchParam (int paramIndex) noexcept
{
    const int unit = padParamInfo (paramIndex).unit;
    return unit == ParamUnit::choice || unit == ParamUnit::onOff;
}

int paramControlNaturalWidth (int paramIndex) noexcept
{
    switch (padParamInfo (paramIndex).unit)
    {
        case ParamUnit::choice: return 84;
        case ParamUnit::onOff: return 72;
        default: return 62;
    }
}

std::unique_ptr<juce::Component> makeParamControl (EditorServices& services, int paramIndex, bool compact)
{
    // The clamp comes before the unit lookup, so the class chosen and the index stored in the
    // control belong to the same parameter.
    const int index = juce::jlimit (0, numPadParams - 1, paramIndex);
    if (isSwitchParam (index))
    {
        auto control = std::make_unique<PadParamSwitch> (services, index);
        control->compact = compact;
        return control;
    }
    auto control = std::make_unique<PadParamKnob> (services, index);
    control->compact = compact;
    return control;
}

int paramIndexOfControl (const juce::Component& control) noexcept
{
    if (auto* knob = dynamic_cast<const PadParamKnob*> (&control))
        return knob->getParamIndex();
    if (auto* sw = dynamic_cast<const PadParamSwitch*> (&control))
        return sw->getParamIndex();
    return -1;
}

} // namespace tsr::ui
