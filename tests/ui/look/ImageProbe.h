#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <functional>

namespace tsr::test
{

/** Paints into a new transparent ARGB image of a logical size at a pixel scale: the painter
    draws in logical units, as a component would. */
inline juce::Image paintImage (int width, int height, float scale,
                               const std::function<void (juce::Graphics&)>& painter,
                               juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float)width * scale)),
                       juce::jmax (1, juce::roundToInt ((float)height * scale)), true);
    juce::Graphics g (image);
    if (!background.isTransparent())
        g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    painter (g);
    return image;
}

/** True when both images have the same size and format and every pixel byte is the same. */
inline bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                         (size_t)(a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

/** The perceived lightness of a pixel, 0..255 (alpha ignored). */
inline int lightness (juce::Colour c)
{
    return (c.getRed() * 3 + c.getGreen() * 6 + c.getBlue()) / 10;
}

} // namespace tsr::test
