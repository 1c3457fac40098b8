// The label of a lane whose pad is empty is dimmed, yet must stay legible on both screens and at
// the editor's smallest scale: drawn over the screen's ground it keeps a contrast of at least
// 3 : 1 by the WCAG relative-luminance measure, worked out here from the sRGB values.
#include "ui/editors/LaneInk.h"
#include "ui/look/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
double channel (double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
}

double luminance (double r, double g, double b)
{
    return 0.2126 * channel (r) + 0.7152 * channel (g) + 0.0722 * channel (b);
}

/** The ink laid over the ground with its alpha, as the renderer blends it. */
double contrastOver (juce::Colour ink, juce::Colour ground)
{
    const double a = ink.getFloatAlpha();
    const auto mix = [a] (int top, int bottom) { return a * top + (1.0 - a) * bottom; };
    const double inkLum =
        luminance (mix (ink.getRed(), ground.getRed()), mix (ink.getGreen(), ground.getGreen()),
                   mix (ink.getBlue(), ground.getBlue()));
    const double groundLum = luminance (ground.getRed(), ground.getGreen(), ground.getBlue());
    return (std::max (inkLum, groundLum) + 0.05) / (std::min (inkLum, groundLum) + 0.05);
}

TEST (LaneInkContrast, EmptyLaneLabelStaysLegibleOnBothScreens)
{
    const auto& palette = tsr::ui::ThemePalette::get();
    for (const auto* screen : {&palette.colourScreen(), &palette.lcdScreen()})
    {
        const auto ink = tsr::ui::emptyLaneInk (*screen);
        EXPECT_GE (contrastOver (ink, (*screen)[0]), 3.0) << (screen->isLcd ? "LCD" : "COLOR");
        // Still dimmer than a named lane's label, so the two read apart.
        EXPECT_LT (contrastOver (ink, (*screen)[0]), contrastOver ((*screen)[3], (*screen)[0]))
            << (screen->isLcd ? "LCD" : "COLOR");
    }
}

} // namespace
