/*
 * Builds the callbacks through which a focused pad parameter is read, changed and shown as text,
 * with normalised values towards the focus and real ones in the pad table.
 */
#include "ui/look/PadParamFocus.h"

#include "engine/model/PadParamRules.h"
#include "processor/TSRProcessor.h"

namespace tsr::ui
{

bool isSteppedParam (int paramIndex) noexcept
{
    const auto& info = padParamInfo (paramIndex);
    return info.unit == ParamUnit::choice || info.unit == ParamUnit::onOff || info.step >= 1.0f;
}

float padParamFocusStep (int paramIndex) noexcept
{
    if (!isSteppedParam (paramIndex))
        return 0.004f;
    const auto& info = padParamInfo (paramIndex);
    // A choice from 0 to 4 steps by 0.25. The lower bound of 1 keeps a narrow or empty range from
    // giving a step above 1 or a division by zero.
    return 1.0f / std::max (info.max - info.min, 1.0f);
}

FocusTarget padParamFocus (EditorServices& services, int paramIndex)
{
    const int index = juce::jlimit (0, numPadParams - 1, paramIndex);
    // The callbacks keep this pointer, so the services must outlive the target.
    auto* s = &services;
    FocusTarget target;
    target.label = padParamInfo (index).name;
    target.get = [s, index]
    { return paramValueToNormalised (index, s->processor().padTable.param (s->paramRow (index), index)); };
    target.set = [s, index] (float x)
    {
        // Clamped before conversion, so a step past either end stops at that end.
        s->processor().padTable.setParam (s->paramRow (index), index,
                                          paramNormalisedToValue (index, juce::jlimit (0.0f, 1.0f, x)));
    };
    target.text = [s, index]
    { return paramValueToText (index, s->processor().padTable.param (s->paramRow (index), index)); };
    target.step = padParamFocusStep (index);
    target.wholeSteps = isSteppedParam (index);
    return target;
}

} // namespace tsr::ui
