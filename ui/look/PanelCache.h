#pragma once

#include "ui/look/MouldFeature.h"
#include "ui/look/MouldTextures.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tsr::ui
{

/** The cached relief of one panel, owned by the panel that draws it. The relief is rendered
    once per size and pixel scale; every other paint only draws the image. Panels alike (the
    chassis of two editors) share one picture through the shared MouldTextures, which the cache
    keeps alive once it has drawn. */
class PanelCache
{
public:
    PanelCache() = default;
    PanelCache (const PanelCache&) = default;
    PanelCache& operator= (const PanelCache&) = default;
    /** Lets go of the relief; the shared set drops it unless another panel still draws it. */
    ~PanelCache();

    /** Draws the relief of the features over the bounds. The image is rebuilt when the bounds
        change or the context's physical pixel scale moves by more than 0.001; while the owner is
        being resized live (defer), an existing image is stretched instead and marked stale.
        Where its pixels fall between the target's (an editor the window holds between pixels,
        a stretched image), it is resampled there once and copied on later paints. */
    void draw (juce::Graphics& g, juce::Rectangle<int> bounds, const std::vector<MouldFeature>& features,
               bool defer);

    const juce::Image& image() const noexcept { return cached; }
    bool isStale() const noexcept { return stale; }
    float scale() const noexcept { return cachedScale; }
    juce::Rectangle<int> bounds() const noexcept { return cachedBounds; }

private:
    /** The relief laid on the pixels g paints into, resampled there once where its own pixels
        fall between them (the editor held between pixels), with its first pixel's place in g's
        pixels; nothing where it can be copied as it is. */
    std::optional<std::pair<const juce::Image*, juce::Point<int>>> placedFor (juce::Graphics& g,
                                                                               juce::Rectangle<int> bounds);

    /** The relief resampled onto pixels, and what it was made from: the relief, where it was
        drawn (the device transform from the relief's pixels) and at what quality. */
    struct Placed
    {
        juce::Image image;
        juce::Image from;
        juce::AffineTransform transform;
    };
    std::array<Placed, 2> placed;
    size_t lastPlaced = 0;

    juce::Image cached;
    bool stale = false;
    float cachedScale = 0.0f;
    juce::Rectangle<int> cachedBounds;
    std::shared_ptr<MouldTextures> textures;
};

} // namespace tsr::ui
