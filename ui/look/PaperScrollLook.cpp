/*
 * Draws a scroll bar in either direction as a centred line one unit thick with the thumb filled
 * over it.
 */
#include "ui/look/PaperScrollLook.h"

#include "ui/look/PaperStyle.h"

namespace tsr::ui
{

PaperScrollLook::~PaperScrollLook() = default;

void PaperScrollLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                     bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    const auto fx = (float)x, fy = (float)y, fw = (float)width, fh = (float)height;

    g.setColour (paper::ink.withAlpha (0.25f));
    if (vertical)
        g.fillRect (juce::Rectangle<float> (fx + fw / 2.0f - 0.5f, fy, 1.0f, fh));
    else
        g.fillRect (juce::Rectangle<float> (fx, fy + fh / 2.0f - 0.5f, fw, 1.0f));

    // The lighter thumb is translucent ink, so the track shows faintly through it.
    g.setColour ((mouseOver || mouseDown) ? paper::ink.withAlpha (0.65f) : paper::ink);
    // thumbStart is already a position in the bar's coordinates, so neither x nor y is added to
    // it.
    if (vertical)
        g.fillRect (juce::Rectangle<float> (fx + 1.0f, (float)thumbStart, fw - 2.0f, (float)thumbSize));
    else
        g.fillRect (juce::Rectangle<float> ((float)thumbStart, fy + 1.0f, (float)thumbSize, fh - 2.0f));
}

} // namespace tsr::ui
