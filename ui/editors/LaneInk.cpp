/*
 * Derives the lane label ink for sampleless pads from the palette.
 */
#include "LaneInk.h"

namespace tsr::ui
{

juce::Colour emptyLaneInk (const ScreenPalette& screen)
{
    return screen[4].withAlpha (screen.isLcd ? 1.0f : 0.65f);
}

} // namespace tsr::ui
