#pragma once

#include "ui/editor/EditorServices.h"
#include "ui/look/Knob.h"

namespace tsr::ui
{

/** A knob on one of the 116 pad parameters of the pad or chain being edited. It polls the row
    on the editor's tick and never moves a dial the mouse holds. A hand on the dial writes only
    to the row it took hold of (EditorServices::moveParamHold). TUNE and FINE travel over the
    range the "UI" settings "tuneRange" and "fineRange" choose, centred on 0. */
class PadParamKnob : public Knob, public Refreshable
{
public:
    /** An empty label takes the table's short label. */
    PadParamKnob (EditorServices& services, int paramIndex, const juce::String& label = {});
    ~PadParamKnob() override;

    void refresh() override;

    int getParamIndex() const noexcept { return paramIndex; }
    /** The plus/minus range shown by a TUNE or FINE knob; 0 for every other knob. */
    float getSpan() const noexcept { return span; }

    /** The travel of TUNE (2) or FINE (3) for a value: the "UI" setting (table maximum when
        absent) clamped to 1..maximum, or the table maximum while the value lies outside it;
        0 for other parameters. */
    static float travelFor (int paramIndex, const juce::ValueTree& uiSettings, float value);

private:
    void dialMoved();
    /** Writes the dial's position to the row's parameter. */
    void write();
    int row() const;

    EditorServices& services;
    const int paramIndex;
    float span = 0.0f;
    bool held = false; // a hand is on the dial: the refresh leaves its position alone

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadParamKnob)
};

} // namespace tsr::ui
