#include "ui/look/GrainOverlay.h"

#include "engine/model/Xorshift.h"

#include <array>
#include <cmath>

namespace tsr::ui
{

GrainOverlay::GrainOverlay()
{
    setInterceptsMouseClicks (false, false);
}

void GrainOverlay::setOpacity (float newOpacity)
{
    opacity = newOpacity;
    repaint();
}

juce::Image GrainOverlay::makeGrain (int width, int height)
{
    // The pixel of every low byte b, worked out once: the loop below only steps the generator.
    std::array<juce::PixelARGB, 256> pixelOf;
    for (int b = 0; b < 256; ++b)
    {
        const auto a = (juce::uint8) (((b - 128) * (b - 128)) >> 10);
        const auto v = b >= 128 ? a : (juce::uint8)0;
        pixelOf[(size_t)b].setARGB (a, v, v, v);
    }

    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    std::uint32_t state = 27153;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        auto* line = pixels.getLinePointer (y);
        for (int x = 0; x < image.getWidth(); ++x)
            *reinterpret_cast<juce::PixelARGB*> (line + x * pixels.pixelStride) =
                pixelOf[dsp::xorshiftNext (state) & 0xffu];
    }
    return image;
}

void GrainOverlay::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = juce::jmax (1, (int)std::ceil ((float)getWidth() * scale));
    const int height = juce::jmax (1, (int)std::ceil ((float)getHeight() * scale));
    if (!grain.isValid() || grain.getWidth() != width || grain.getHeight() != height)
    {
        if (textures == nullptr)
            textures = MouldTextures::shared();
        grain = textures->sharedImage ("grain " + juce::String (width) + "x" + juce::String (height),
                                       [width, height] { return makeGrain (width, height); });
    }
    g.setOpacity (opacity);
    g.drawImage (grain, getLocalBounds().toFloat());
}

void GrainOverlay::resized()
{
    grain = {};
}

} // namespace tsr::ui
