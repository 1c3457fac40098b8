#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tsr::ui
{

/** A software image whose pixels live in memory from platform::allocatePixelMemory: for the
    large pictures made when an editor opens (the relief, the grain), which would otherwise
    spend much of their making on fresh memory being backed page by page. It draws and is
    drawn like any software image; its pixels start cleared, as juce::Image's do when asked. */
juce::Image makeLargeImage (juce::Image::PixelFormat format, int width, int height);

} // namespace tsr::ui
