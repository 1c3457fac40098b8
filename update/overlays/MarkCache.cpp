/*
 * Parses the mark's SVG and draws it through a cached raster, which draw renews when the needed
 * pixel height changes. get shares one instance among its holders.
 */
#include "MarkCache.h"

#include "TsrResources.h"

#include <cmath>

namespace tsr::ui
{

std::shared_ptr<MarkCache> MarkCache::get()
{
    // juce::SpinLock tries 19 times, then yields until it is free.
    static juce::SpinLock lock;
    // A weak reference does not keep the artwork alive; it goes with its last holder, and the next
    // get parses it again.
    static std::weak_ptr<MarkCache> live;

    const juce::SpinLock::ScopedLockType guard (lock);
    if (auto existing = live.lock())
        return existing;
    auto made = std::make_shared<MarkCache> (embeddedSvg());
    live = made;
    return made;
}

juce::String MarkCache::embeddedSvg()
{
    return juce::String::fromUTF8 (TsrResources::ovrixmark_svg, TsrResources::ovrixmark_svgSize);
}

MarkCache::MarkCache (const juce::String& svg)
{
    // Text that is not an SVG leaves artwork null, and draw then returns at once.
    if (auto xml = juce::parseXML (svg); xml != nullptr && xml->hasTagName ("svg"))
        artwork = juce::Drawable::createFromSVG (*xml);
}

void MarkCache::draw (juce::Graphics& g, juce::Rectangle<float> box)
{
    if (artwork == nullptr || box.isEmpty())
        return;

    // A box of 112 by 118 gives 112 by 116.9, so the mark keeps its proportions.
    const float height = std::min (box.getHeight(), box.getWidth() * artworkHeight / artworkWidth);
    const float width = std::min (box.getWidth(), box.getHeight() * artworkWidth / artworkHeight);
    const auto target = juce::Rectangle<float> (width, height).withCentre (box.getCentre());

    const float pixelScale = juce::jlimit (0.5f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int pixels = std::max (8, (int)std::ceil (height * pixelScale));

    // Height alone is compared because the raster's width follows from it.
    if (!raster.isValid() || raster.getHeight() != pixels)
    {
        raster = juce::Image (juce::Image::ARGB, (int)std::ceil (pixels * artworkWidth / artworkHeight), pixels, true,
                              juce::SoftwareImageType());
        juce::Graphics painter (raster);
        artwork->draw (painter, 1.0f, juce::AffineTransform::scale ((float)pixels / artworkHeight));
        ++rasters;
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (raster, target);
}

} // namespace tsr::ui
