/*
 * Holds the process's pad-light mode and turns it, together with a pad's number, into the colour
 * of a lit pad.
 */
#include "ui/look/LookSettings.h"

#include "ui/look/ThemePalette.h"

#include <cmath>

namespace tsr::ui
{

namespace
{
int currentPadLightMode = padLightBlue;
}

void setPadLightMode (int mode) noexcept
{
    currentPadLightMode = juce::jlimit (0, 3, mode);
}

int padLightMode() noexcept
{
    return currentPadLightMode;
}

float rainbowHue (int pad) noexcept
{
    // Dropping the whole part wraps the hue into one turn: pad 0 gives 0.56, while pad 17 reaches
    // 1.002 and wraps to 0.002.
    const double h = pad * 0.026 + 0.56;
    return (float)(h - std::floor (h));
}

juce::Colour padLightColour (int pad)
{
    switch (currentPadLightMode)
    {
        case padLightOrange:
            return ThemePalette::get()[23];
        case padLightRainbow:
            return juce::Colour::fromHSV (rainbowHue (pad), 0.72f, 1.0f, 1.0f);
        case padLightCustom:
            return customPadColour;
        default:
            return ThemePalette::get()[22];
    }
}

} // namespace tsr::ui
