/*
 * Paints a flat key from the state the framework hands to paintButton. The fade factor and the
 * hover and press flags are settled first, so the two styles and the shared caption work from the
 * same corrected values.
 */
#include "ui/look/PaperButton.h"

#include "ui/look/PaperStyle.h"

namespace tsr::ui
{

PaperButton::PaperButton (const juce::String& text, bool isPrimaryKey) : juce::Button (text), primary (isPrimaryKey)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PaperButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalBounds().reduced (1).toFloat();
    // isEnabled is false too when a parent is disabled; a disabled key shows no hover or press.
    const bool enabled = isEnabled();
    const float f = enabled ? 1.0f : 0.35f;
    highlighted = highlighted && enabled;
    down = down && enabled;
    juce::Colour text;

    if (primary)
    {
        // The press is tested first, because a pressed button reports itself as highlighted too.
        const auto face = down ? paper::ink.brighter (0.35f) : highlighted ? paper::ink.brighter (0.2f) : paper::ink;
        g.setColour (face.withMultipliedAlpha (f));
        g.fillRect (area);
        text = paper::sheet;
    }
    else
    {
        // Hover and press replace the paper fill by a thin wash of ink, through which the
        // background shows.
        g.setColour ((down || highlighted) ? paper::ink.withAlpha (0.08f * f) : paper::sheet.withMultipliedAlpha (f));
        g.fillRect (area);
        g.setColour (paper::ink.withMultipliedAlpha (f));
        g.drawRect (area, 2.0f);
        text = paper::ink;
    }

    g.setColour (text.withMultipliedAlpha (f));
    g.setFont (paperHeadingFont (12.0f));
    g.drawText (getButtonText(), area, juce::Justification::centred, true);
}

} // namespace tsr::ui
