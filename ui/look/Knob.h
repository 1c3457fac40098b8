#pragma once

#include "ui/look/FineSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** A rotary knob with its printed label above and its value readout below. The dial is a
    FineSlider drawn by the look and feel; the knob knows no parameter: its bound forms set the
    dial's hooks and the readout. */
class Knob : public juce::Component
{
public:
    explicit Knob (const juce::String& label);

    /** Stores the readout, repainting only when it changed. */
    void setValueText (const juce::String& text);
    const juce::String& getValueText() const noexcept { return valueText; }
    const juce::String& getLabel() const noexcept { return label; }

    /** The pulsing ring of a pending MIDI learn; repaints when it changes. */
    void setLearnPulse (bool on);
    bool getLearnPulse() const noexcept { return learnPulse; }

    FineSlider& getSlider() noexcept { return slider; }

    /** The label and value strips' height: min(15, height), 13 when compact. */
    int stripHeight() const noexcept;

    void paint (juce::Graphics& g) override;
    /** Its face shows whether it is enabled, which the framework does not repaint for. */
    void enablementChanged() override { repaint(); }
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool compact = false;

protected:
    FineSlider slider;

private:
    juce::String label;
    juce::String valueText;
    bool learnPulse = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

/** The printed label of a knob, switch or stepper in its top strip of a given height. */
void drawControlLabel (juce::Graphics& g, const juce::String& label, juce::Rectangle<float> strip,
                       bool compact, bool enabled);

/** The label strip height of a control: min(15, height), 13 when compact. */
int controlStripHeight (int height, bool compact) noexcept;

/** The screen face of a switch or stepper below its label strip: inset 2 px left, right and
    below and 2 px under the strip, at most 26 px high, vertically centred. */
juce::Rectangle<float> controlFaceArea (juce::Rectangle<int> bounds, int stripHeight) noexcept;

} // namespace tsr::ui
