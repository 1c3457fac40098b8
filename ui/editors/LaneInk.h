#pragma once

#include "ui/look/ThemePalette.h"

#include <juce_graphics/juce_graphics.h>

namespace tsr::ui
{

/** The ink of a lane label whose pad has no sample: the screen's dim colour, faded on the dark
    colour screen only as far as it still stands out at 3 : 1 from the screen's ground. On the
    light LCD, faded ink sinks into the green; it is drawn solid there. */
juce::Colour emptyLaneInk (const ScreenPalette& screen);

} // namespace tsr::ui
