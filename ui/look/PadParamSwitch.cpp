/*
 * Shows one pad parameter as a stepper face and changes it by click or wheel. The pad table owns
 * the value; the switch keeps copies of its text, number and learn state for paint to use. refresh
 * compares those copies with the table and repaints on a difference, while step writes to the
 * table and then calls refresh itself, so a change shows at once.
 */
#include "ui/look/PadParamSwitch.h"

#include "engine/model/PadParamRules.h"
#include "processor/TSRProcessor.h"
#include "ui/look/Knob.h"
#include "ui/look/MouseInput.h"
#include "ui/look/PadParamFocus.h"
#include "ui/look/ScreenFaces.h"

namespace tsr::ui
{

PadParamSwitch::PadParamSwitch (EditorServices& s, int index, const juce::String& labelText)
    : paramIndex (juce::jlimit (0, numPadParams - 1, index)), services (s)
{
    const auto& info = padParamInfo (paramIndex);
    label = labelText.isNotEmpty() ? labelText : juce::String (info.label);
    setTooltip (juce::String (info.name) + "\n" + info.help +
                "\nClick: change (left third = back), wheel: step, right-click: list / MIDI learn.");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Paired with the removal in the destructor, so the services never refresh a destroyed switch.
    services.addRefreshable (this);
    refresh();
}

PadParamSwitch::~PadParamSwitch()
{
    services.removeRefreshable (this);
}

int PadParamSwitch::row() const
{
    return PadTable::clampRow (services.paramRow (paramIndex));
}

void PadParamSwitch::refresh()
{
    const float v = services.processor().padTable.param (row(), paramIndex);
    const auto text = paramValueToText (paramIndex, v);
    const bool learn = services.isMidiLearnTarget (paramIndex);
    // The last term repaints a learning switch on every refresh, even when nothing changed. The
    // number is compared as well as the text, because paint derives the on state from it.
    if (text != valueText || v != value || learn != learning || learn)
    {
        valueText = text;
        value = v;
        learning = learn;
        repaint();
    }
}

void PadParamSwitch::step (int delta)
{
    services.setFocus (padParamFocus (services, paramIndex));
    const auto& info = padParamInfo (paramIndex);
    auto& pads = services.processor().padTable;
    const float v = pads.param (row(), paramIndex);
    float w;
    if (info.unit == ParamUnit::onOff)
        w = delta == 0 ? (v >= 0.5f ? 0.0f : 1.0f) : (delta < 0 ? 0.0f : 1.0f);
    else
    {
        // A step past an end lands on the opposite end: with a range of 0 to 3, 3 + 1 gives 0 and
        // 0 - 1 gives 3.
        w = v + (float)delta;
        if (w > info.max)
            w = info.min;
        else if (w < info.min)
            w = info.max;
    }
    // Turning on a switch that is already on, as repeated wheel steps do, writes nothing.
    if (w != v)
        pads.setParam (row(), paramIndex, w);
    refresh();
}

void PadParamSwitch::paint (juce::Graphics& g)
{
    const int strip = controlStripHeight (getHeight(), compact);
    drawControlLabel (g, label, getLocalBounds().toFloat().withHeight ((float)strip), compact, isEnabled());
    const bool isOnOff = padParamInfo (paramIndex).unit == ParamUnit::onOff;
    drawStepperFace (g, controlFaceArea (getLocalBounds(), strip), valueText, isOnOff, value >= 0.5f,
                     isEnabled(), learning);
}

void PadParamSwitch::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        services.showPadParamMenu (paramIndex, *this);
        return;
    }
    if (padParamInfo (paramIndex).unit == ParamUnit::onOff)
        step (0);
    else
        step (e.position.x < 0.34f * (float)getWidth() ? -1 : 1);
}

void PadParamSwitch::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (const int direction = wheelDirection (wheel); direction != 0)
        step (direction);
}

} // namespace tsr::ui
