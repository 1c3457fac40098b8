#include "ui/look/PanelCache.h"

#include "ui/look/CachedLayer.h"
#include "ui/look/DirectPixels.h"
#include "ui/look/ReliefRenderer.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace tsr::ui
{

namespace
{
/** True when two transforms place an image alike, as the same place reached through another
    paint of the window may differ in its last bits: its scale to a millionth, its position to
    well within a 256th of a pixel, the finest the renderer places an image at. */
bool placedAlike (const juce::AffineTransform& a, const juce::AffineTransform& b)
{
    const auto near = [] (float u, float v, float by) { return std::abs (u - v) < by; };
    return near (a.mat00, b.mat00, 1.0e-6f) && near (a.mat01, b.mat01, 1.0e-6f) &&
           near (a.mat10, b.mat10, 1.0e-6f) && near (a.mat11, b.mat11, 1.0e-6f) &&
           near (a.mat02, b.mat02, 1.0f / 1024.0f) && near (a.mat12, b.mat12, 1.0f / 1024.0f);
}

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
    // A stale image is stretched over a size that changes with every frame of a live resize:
    // a copy resampled for one frame would serve no other, and would push out the kept ones.
    if (const auto onPixels = stale ? std::nullopt : placedFor (g, bounds))
    {
        // A copy of the relief as the framework resampled it there: the same in every paint,
        // whichever part of the window it repaints, and far cheaper than resampling each time.
        drawImageInClip (g, *onPixels->first,
                         juce::AffineTransform::translation (onPixels->second.toFloat())
                             .followedBy (DirectPixels::deviceTransform (g)->inverted()));
        return;
    }
    drawImageInClip (g, cached,
                     juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                         .getTransformToFit (cached.getBounds().toFloat(), bounds.toFloat()));
}

std::optional<std::pair<const juce::Image*, juce::Point<int>>>
    PanelCache::placedFor (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto direct = DirectPixels::of (g);
    const auto device = DirectPixels::deviceTransform (g);
    if (!direct || !device || !cached.isValid())
        return {};
    const auto toLocal = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                             .getTransformToFit (cached.getBounds().toFloat(), bounds.toFloat());
    if (direct->copiedAt (toLocal, false))
        return {}; // its pixels are the target's: copied as it is
    const auto toDevice = toLocal.followedBy (*device);
    // Where it lands, in whole pixels; drawn into a picture whose first pixel is the first of those.
    const auto area = cached.getBounds().toFloat().transformedBy (toDevice).getSmallestIntegerContainer();
    const auto inPicture = toDevice.translated (-area.getPosition().toFloat());
    for (size_t i = 0; i < placed.size(); ++i)
        if (placed[i].image.isValid() && placed[i].from == cached &&
            placedAlike (placed[i].transform, inPicture) && placed[i].image.getBounds() == area.withZeroOrigin())
        {
            lastPlaced = i;
            return std::pair{&placed[i].image, area.getPosition()};
        }
    // Two places kept: the window's, and a picture's of a part of the face that holds the relief.
    auto& made = placed[lastPlaced = (lastPlaced + 1) % placed.size()];
    made.image =
        juce::Image (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    made.from = cached;
    made.transform = inPicture;
    juce::Graphics picture (made.image);
    picture.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    picture.drawImageTransformed (cached, inPicture);
    return std::pair{&made.image, area.getPosition()};
}

} // namespace tsr::ui
