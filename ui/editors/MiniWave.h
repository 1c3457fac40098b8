#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tsr
{
class SampleAsset;
}

namespace tsr::ui
{

/** Samples start … end of an asset as one-pixel peak bars across a box, one bar per pixel
    column and at least one pixel high on the centre line. Columns wide enough read the
    coarsest fitting overview level, narrower ones the full-rate samples of channel 0, so the
    cost per column is bounded at any zoom. */
void drawMiniWave (juce::Graphics& g, const SampleAsset& asset, int start, int end, float x, float y,
                   float width, float height, juce::Colour colour);

} // namespace tsr::ui
