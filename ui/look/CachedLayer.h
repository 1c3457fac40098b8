#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace tsr::ui
{

/** Where the origin of component, which g paints, lands in the pixels g paints into: between
    them where a transform (the chassis scale) or the display's scale puts it there (an editor
    held at (4, 30) units is at (5, 37.5) pixels at 125 %). Read from the renderer, so it holds
    however g came to paint the component (a window, a picture of an ancestor, a snapshot); for
    another renderer, measured from the top-level component, whose origin is the first pixel of
    its window. */
juce::Point<float> pixelOrigin (juce::Graphics& g, const juce::Component& component);

/** One picture of a part of a component's face that looks the same from frame to frame (a pad's
    well, the display's background, the bezel), kept in exactly the pixels it lands on: drawing
    it is a copy, and the copy shows what painting the part directly showed. It is painted again
    only when its key, its area, the pixel scale or where its pixels fall change. Message thread. */
class CachedLayer
{
public:
    /** Draws the part over area (in the owner's coordinates, which g must be in), painting it
        first with paint (taking a graphics context in the same coordinates) when the picture
        is missing or stale. The picture has alpha unless opaque is set and the area's edges
        fall on whole pixels, in which case paint must cover every pixel of the area. */
    template <typename Paint>
    void draw (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<float> area, std::uint64_t key,
               Paint&& paint, bool opaque = false)
    {
        update (g, owner, area, key, std::forward<Paint> (paint), opaque);
        blit (g);
    }

    /** What draw does before it copies: the picture made ready for area, painted if stale. */
    template <typename Paint>
    void update (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<float> area, std::uint64_t key,
                 Paint&& paint, bool opaque = false)
    {
        if (!prepare (g, owner, area, key, opaque))
        {
            juce::Graphics picture (image);
            picture.addTransform (pictureTransform());
            paint (picture);
        }
    }

    /** Copies the picture as update last made it ready, pixel for pixel. */
    void blit (juce::Graphics& g) const;
    /** True when every pixel of area (in the picture's own pixels) is opaque: whatever lay
        under those pixels before the copy does not show after it. */
    bool isOpaqueOver (juce::Rectangle<int> area) const;

    /** The picture, and the transform from its pixels to the owner's coordinates with which
        blit draws it (at low resampling quality and full opacity). */
    const juce::Image& picture() const noexcept { return image; }
    juce::AffineTransform pictureToOwner() const noexcept;

    /** Forgets the picture: the next draw paints it again. */
    void reset() noexcept { image = {}; }

    /** Draws that copied the kept picture, and draws that had to paint it. */
    int hits = 0;
    int renders = 0;

private:
    /** True when the kept picture can be drawn as it is; else makes an empty one to paint. */
    bool prepare (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<float> area, std::uint64_t key,
                  bool opaque);
    juce::AffineTransform pictureTransform() const noexcept;

    juce::Image image;
    /** The last area isOpaqueOver looked at since the picture was painted, and its answer. */
    mutable std::optional<std::pair<juce::Rectangle<int>, bool>> opaqueOver;
    std::uint64_t cachedKey = 0;
    float scale = 0.0f;
    juce::Point<float> origin; // the owner's origin in the picture's pixels
    bool cachedOpaque = false;
};

/** Draws an image mapped by transform (from its pixels to g's coordinates), as
    Graphics::drawImageTransformed does, but hands the framework only the part that lands in
    g's clip, with a margin for resampling. The framework builds its coverage of an image over
    the whole image, lines and all, before it clips: for a picture of a whole window repainted
    in a few small places, that was most of the work. */
void drawImageInClip (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

/** A key for CachedLayer made of what a picture shows: each value mixes into the one before. */
constexpr std::uint64_t layerKey (std::uint64_t key, std::uint64_t value) noexcept
{
    return (key ^ value) * 0x100000001b3ull + 0x9E3779B97F4A7C15ull;
}

std::uint64_t layerKey (std::uint64_t key, const juce::String& text) noexcept;
std::uint64_t layerKey (std::uint64_t key, float value) noexcept;

} // namespace tsr::ui
