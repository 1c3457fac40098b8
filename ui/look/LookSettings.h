#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tsr::ui
{

// The process-wide look settings. Two editors open in one process show the same theme and the
// same pad lights. Only the message thread reads or writes them, so they need no lock.

/** True: the display is drawn with the LCD screen set; false: with the COLOR set. Written by
    the editor's theme switch. */
inline bool screenThemeIsLcd = false;

/** The colour of pad lights in the CUSTOM mode. */
inline juce::Colour customPadColour{0xffff5a3cu};

/** The colour in which hit pads light up. */
enum PadLightMode
{
    padLightBlue = 0,
    padLightOrange = 1,
    padLightRainbow = 2,
    padLightCustom = 3
};

/** Stores the pad-light mode, clamped to 0..3. */
void setPadLightMode (int mode) noexcept;

int padLightMode() noexcept;

/** The hue of a pad in the RAINBOW mode: consecutive pads step 0.026 round the colour wheel. */
float rainbowHue (int pad) noexcept;

/** The colour of a lit pad under the current pad-light mode. */
juce::Colour padLightColour (int pad);

} // namespace tsr::ui
