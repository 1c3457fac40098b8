/*
 * Paints a knob's label in a strip at the top and its value in an equal strip at the bottom, with
 * the slider as a square between them. The setters repaint only on a change, so they can be called
 * at every tick. The free functions give the strip height, label and face area that other controls
 * can share.
 */
#include "ui/look/Knob.h"

#include "ui/look/EditorEnvironment.h"
#include "ui/look/FontSet.h"
#include "ui/look/Painters.h"
#include "ui/look/ThemePalette.h"

#include <cmath>

namespace tsr::ui
{

int controlStripHeight (int height, bool compact) noexcept
{
    return compact ? std::min (13, height) : std::min (15, height);
}

void drawControlLabel (juce::Graphics& g, const juce::String& label, juce::Rectangle<float> strip,
                       bool compact, bool enabled)
{
    const auto& palette = ThemePalette::get();
    drawPrintedText (g, label, strip, juce::Justification::centred, compact ? 10.5f : 11.5f,
                     enabled ? palette[6] : palette[8]);
}

// The face is at most 26 px high and centred in what is left below the strip. With 60 px of height
// and a 15 px strip, 17 to 58 remain, and the face runs from 24.5 to 50.5.
juce::Rectangle<float> controlFaceArea (juce::Rectangle<int> bounds, int stripHeight) noexcept
{
    auto area = bounds.toFloat().withTrimmedTop ((float)stripHeight + 2.0f).reduced (2.0f, 0.0f);
    area.removeFromBottom (2.0f);
    const float h = std::min (26.0f, std::max (0.0f, area.getHeight()));
    return area.withSizeKeepingCentre (area.getWidth(), h);
}

Knob::Knob (const juce::String& labelText) : label (labelText)
{
    addAndMakeVisible (slider);
}

void Knob::setValueText (const juce::String& text)
{
    if (text == valueText)
        return;
    valueText = text;
    repaint();
}

void Knob::setLearnPulse (bool on)
{
    if (on == learnPulse)
        return;
    learnPulse = on;
    repaint();
}

// Reads compact at each call, but the slider moves only in resized, so a change of compact needs a
// new layout.
int Knob::stripHeight() const noexcept
{
    return controlStripHeight (getHeight(), compact);
}

void Knob::resized()
{
    const int strip = stripHeight();
    auto area = getLocalBounds();
    area.removeFromTop (strip);
    area.removeFromBottom (strip);
    // A 60 by 80 px knob with 15 px strips leaves 60 by 50, so the slider is 50 px square.
    const int side = std::max (0, std::min (area.getWidth(), area.getHeight()));
    slider.setBounds (area.withSizeKeepingCentre (side, side));
}

void Knob::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::get();
    const bool enabled = isEnabled();
    const float strip = (float)stripHeight();
    const auto bounds = getLocalBounds().toFloat();
    drawControlLabel (g, label, bounds.withHeight (strip), compact, enabled);

    g.setColour (enabled ? palette[7] : palette[8]);
    g.setFont (FontSet::font (1, compact ? 12.0f : 13.5f));
    g.drawFittedText (valueText, bounds.withTop (bounds.getBottom() - strip).toNearestInt(),
                      juce::Justification::centred, 1, 0.8f);
}

void Knob::paintOverChildren (juce::Graphics& g)
{
    if (!learnPulse)
        return;
    const double t = (double)EditorEnvironment::current().systemMillis();
    // Alpha swings between 0.35 and 0.95 about every 524 ms. It follows the clock, so uneven
    // repaints do not change the pulse's speed.
    const float alpha = juce::jlimit (0.0f, 1.0f, 0.65f + 0.3f * (float)std::sin (0.012 * t));
    g.setColour (ThemePalette::get()[39].withAlpha (alpha));
    g.drawEllipse (slider.getBounds().toFloat().reduced (1.0f), 2.0f);
}

} // namespace tsr::ui
