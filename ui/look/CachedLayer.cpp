#include "ui/look/CachedLayer.h"

#include "ui/look/DirectPixels.h"

#include <cmath>
#include <cstring>

namespace tsr::ui
{
juce::Point<float> pixelOrigin (juce::Graphics& g, const juce::Component& component)
{
    if (const auto origin = DirectPixels::deviceOrigin (g))
        return *origin;
    const auto* root = component.getTopLevelComponent();
    const auto origin = root->getLocalPoint (&component, juce::Point<float>());
    const float chain = root->getLocalPoint (&component, juce::Point<float> (1.0f, 0.0f)).getDistanceFrom (origin);
    // The context's scale is the root's own times the transforms between it and the component.
    const float physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float rootScale = chain > 0.0f ? physicalScale / chain : physicalScale;
    return origin * rootScale;
}

bool CachedLayer::prepare (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<float> area,
                           std::uint64_t key, bool opaque)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto at = pixelOrigin (g, owner);
    const auto device = area * s + at;
    const auto pixels = device.getSmallestIntegerContainer();
    const auto inPicture = at - pixels.getPosition().toFloat();
    // An opaque part whose edges fall between pixels covers its edge pixels only in part: its
    // picture keeps alpha there, so those pixels still show what lies under them.
    const auto onWholePixels = [] (float v) { return std::abs (v - std::round (v)) < 0.001f; };
    opaque = opaque && onWholePixels (device.getX()) && onWholePixels (device.getY()) &&
             onWholePixels (device.getRight()) && onWholePixels (device.getBottom());
    if (image.isValid() && key == cachedKey && s == scale && opaque == cachedOpaque &&
        image.getBounds() == pixels.withZeroOrigin() && std::abs (inPicture.x - origin.x) < 0.001f &&
        std::abs (inPicture.y - origin.y) < 0.001f)
    {
        ++hits;
        return true;
    }

    ++renders;
    opaqueOver.reset();
    cachedKey = key;
    scale = s;
    origin = inPicture;
    cachedOpaque = opaque;
    image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, std::max (1, pixels.getWidth()),
                         std::max (1, pixels.getHeight()), !opaque);
    return false;
}

juce::AffineTransform CachedLayer::pictureTransform() const noexcept
{
    return juce::AffineTransform::scale (scale).translated (origin);
}

void CachedLayer::blit (juce::Graphics& g) const
{
    // Its pixels sit on the target's own, so it is drawn without resampling.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, pictureToOwner());
}

bool CachedLayer::isOpaqueOver (juce::Rectangle<int> area) const
{
    if (opaqueOver && opaqueOver->first == area)
        return opaqueOver->second;
    bool opaque = image.isValid() && image.getBounds().contains (area);
    if (opaque && image.getFormat() == juce::Image::ARGB)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = area.getY(); opaque && y < area.getBottom(); ++y)
        {
            const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (area.getX(), y));
            for (int x = 0; opaque && x < area.getWidth(); ++x)
                opaque = row[x].getAlpha() == 255;
        }
    }
    opaqueOver.emplace (area, opaque);
    return opaque;
}

juce::AffineTransform CachedLayer::pictureToOwner() const noexcept
{
    return juce::AffineTransform::translation (-origin).scaled (1.0f / scale);
}

void drawImageInClip (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    if (!image.isValid() || transform.isSingularity())
        return;
    const auto clip = g.getClipBounds();
    if (clip.isEmpty())
        return;
    // A copy pixel for pixel at full opacity: an opaque picture goes straight into the pixels;
    // into a clip of several rectangles, one with alpha goes in one part per rectangle: given the
    // whole, the framework would cut the gaps between them out of its coverage row by row. (At
    // less than full opacity the first pixel of each run the framework copies is blended apart,
    // so the parts would have to start where its runs start.)
    if (const auto direct = DirectPixels::of (g); direct && direct->fillIsOpaque())
        if (const auto at = direct->copiedAt (transform, false);
            at && (image.getFormat() == juce::Image::RGB || direct->clipRectangles().getNumRectangles() > 1))
        {
            if (image.getFormat() == juce::Image::RGB)
            {
                if (direct->copyOpaque ({image, *at}))
                    return;
            }
            else
            {
                for (const auto& area : direct->clipRectangles())
                {
                    const auto part = (area - *at).getIntersection (image.getBounds());
                    if (!part.isEmpty())
                        g.drawImageTransformed (image.getClippedImage (part),
                                                juce::AffineTransform::translation (part.getPosition().toFloat())
                                                    .followedBy (transform));
                }
                return;
            }
        }
    // Two pixels more on every side: what a resampled pixel at the clip's edge reads.
    const auto part = clip.toFloat()
                          .transformedBy (transform.inverted())
                          .getSmallestIntegerContainer()
                          .expanded (2)
                          .getIntersection (image.getBounds());
    if (part.isEmpty())
        return;
    if (part == image.getBounds())
        g.drawImageTransformed (image, transform);
    else
        g.drawImageTransformed (image.getClippedImage (part),
                                juce::AffineTransform::translation (part.getPosition().toFloat()).followedBy (transform));
}

std::uint64_t layerKey (std::uint64_t key, const juce::String& text) noexcept
{
    return layerKey (key, (std::uint64_t)text.hashCode64());
}

std::uint64_t layerKey (std::uint64_t key, float value) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return layerKey (key, (std::uint64_t)bits);
}

} // namespace tsr::ui
