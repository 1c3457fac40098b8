/*
 * Ties a knob's dial to one pad parameter, in both directions. The slider's hooks carry gestures
 * out: a press sets the focus, a drag takes and releases a hold on the parameter, and movement
 * reaches the pad table through write. refresh brings the table's value back to the dial and
 * readout. Both use span: above 0 the dial runs from -span to +span with zero in the middle, and
 * at 0 it follows the parameter's normalised scale.
 */
#include "ui/look/PadParamKnob.h"

#include "engine/model/PadParamRules.h"
#include "processor/TSRProcessor.h"
#include "ui/look/PadParamFocus.h"

#include <cmath>

namespace tsr::ui
{
namespace
{

juce::String labelFor (int index, const juce::String& given)
{
    return given.isNotEmpty() ? given : juce::String (padParamInfo (index).label);
}
} // namespace

// The index is clamped twice because the base class is built before paramIndex exists.
PadParamKnob::PadParamKnob (EditorServices& s, int index, const juce::String& labelText)
    : Knob (labelFor (juce::jlimit (0, numPadParams - 1, index), labelText)), services (s),
      paramIndex (juce::jlimit (0, numPadParams - 1, index))
{
    const auto& info = padParamInfo (paramIndex);
    if (isSteppedParam (paramIndex))
        slider.setRange (0.0, 1.0, 1.0 / std::max (info.max - info.min, 1.0f));
    if (info.min < 0.0f && info.max > 0.0f)
        slider.getProperties().set ("bipolar", true);
    slider.setTooltip (juce::String (info.name) + "\n" + info.help +
                       "\nDrag (SHIFT = fine), double-click = default, right-click = MIDI learn / macro.");

    slider.onValueChange = [this] { dialMoved(); };
    slider.onDragStart = [this]
    {
        held = true;
        services.takeParamHold (row(), slider.hand());
    };
    slider.onDragEnd = [this]
    {
        held = false;
        services.letGoParamHold (slider.hand());
    };
    slider.onPress = [this] { services.setFocus (padParamFocus (services, paramIndex)); };
    slider.onRightClick = [this] { services.showPadParamMenu (paramIndex, *this); };
    slider.onDoubleClick = [this]
    {
        services.processor().padTable.setParam (row(), paramIndex, padParamInfo (paramIndex).defaultValue);
        refresh();
    };

    services.addRefreshable (this);
    refresh();
}

PadParamKnob::~PadParamKnob()
{
    services.removeRefreshable (this);
}

int PadParamKnob::row() const
{
    return PadTable::clampRow (services.paramRow (paramIndex));
}

// Gives half the dial's range for the tune and fine parameters, and 0 for others. The range chosen
// in the settings holds while the value fits it; a value beyond it widens the dial to the
// parameter's maximum, so that it can still be shown. With a maximum of 24 and a choice of 12, a
// value of 7 gives 12 and 15 gives 24.
float PadParamKnob::travelFor (int index, const juce::ValueTree& uiSettings, float value)
{
    if (index != tuneParam && index != fineParam)
        return 0.0f;
    const float maximum = padParamInfo (index).max;
    const auto key = index == tuneParam ? "tuneRange" : "fineRange";
    const int chosen = (int)uiSettings.getProperty (key, (int)maximum);
    const float r = (float)juce::jlimit (1, (int)maximum, chosen);
    return std::abs (value) > r + 0.001f ? maximum : r;
}

void PadParamKnob::refresh()
{
    const float v = services.processor().padTable.param (row(), paramIndex);
    // Neither scale nor position may change under the user's hand; the readout below still follows
    // the table.
    if (!held && !slider.isMouseButtonDown())
    {
        const float r = travelFor (paramIndex, services.processor().getUiState(), v);
        if (r != span)
        {
            span = r;
            // The dial covers 2 x span units, so one unit is 0.5 / span of its travel: a span of
            // 12 gives 24 steps.
            if (span > 0.0f)
                slider.setRange (0.0, 1.0, isSteppedParam (paramIndex) ? 0.5 / span : 0.0);
        }
        // With a span of 12, a value of 6 sits at 0.75; write turns 0.75 back into 6.
        const double position = span > 0.0f ? v / span * 0.5 + 0.5 : paramValueToNormalised (paramIndex, v);
        // Without notification, or showing a value would call dialMoved and write it back.
        slider.setValue (position, juce::dontSendNotification);
    }
    setValueText (paramValueToText (paramIndex, v));

    // While learning lasts, each refresh repaints so that the ring can pulse; setLearnPulse alone
    // repaints just on a change.
    const bool learn = services.isMidiLearnTarget (paramIndex);
    if (learn != getLearnPulse())
        setLearnPulse (learn);
    else if (learn)
        repaint();
}

void PadParamKnob::dialMoved()
{
    services.moveParamHold (
        row(), [this] { write(); }, slider.hand());
}

void PadParamKnob::write()
{
    const double p = slider.getValue();
    float v;
    if (span > 0.0f)
    {
        v = (float)(2.0 * p - 1.0) * span;
        // Restores a whole number after the trip through the dial's fractional position.
        if (isSteppedParam (paramIndex))
            v = std::round (v);
    }
    else
        v = paramNormalisedToValue (paramIndex, (float)p);
    auto& pads = services.processor().padTable;
    pads.setParam (row(), paramIndex, v);
    // Read back from the table, so the readout shows what was stored rather than what was asked
    // for.
    setValueText (paramValueToText (paramIndex, pads.param (row(), paramIndex)));
}

} // namespace tsr::ui
