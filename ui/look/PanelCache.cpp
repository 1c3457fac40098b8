#include "ui/look/PanelCache.h"

#include "ui/look/CachedLayer.h"
#include "ui/look/ReliefRenderer.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace tsr::ui
{

namespace
{
// Everything the relief is made from, exactly: the bits of every number.
juce::String reliefKey (juce::Rectangle<int> bounds, const std::vector<MouldFeature>& features, float s)
{
    const auto bits = [] (float v)
    { return juce::String::toHexString ((juce::int64)std::bit_cast<std::uint32_t> (v)); };
    auto key = "relief " + bounds.toString() + " @" + bits (s);
    for (const auto& f : features)
        key << " " << f.kind << ":" << bits (f.corner) << ":" << bits (f.bounds.getX()) << ","
            << bits (f.bounds.getY()) << "," << bits (f.bounds.getWidth()) << ","
            << bits (f.bounds.getHeight());
    return key;
}
} // namespace

PanelCache::~PanelCache()
{
    if (textures != nullptr)
        textures->letGo (cached);
}

void PanelCache::draw (juce::Graphics& g, juce::Rectangle<int> bounds,
                       const std::vector<MouldFeature>& features, bool defer)
{
    const float s = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const bool haveImage = cached.isValid();

    if (haveImage && cachedBounds == bounds && std::abs (cachedScale - s) <= 0.001f)
        stale = false;
    else if (defer && haveImage)
        stale = true;
    else
    {
        if (textures == nullptr)
            textures = MouldTextures::shared();
        textures->letGo (cached);
        cached = textures->sharedImage (reliefKey (bounds, features, s),
                                        [&] { return renderRelief (bounds, features, s); });
        cachedScale = s;
        cachedBounds = bounds;
        stale = false;
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.setOpacity (1.0f);
    drawImageInClip (g, cached,
                     juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                         .getTransformToFit (cached.getBounds().toFloat(), bounds.toFloat()));
}

} // namespace tsr::ui
