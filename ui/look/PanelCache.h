#pragma once

#include "ui/look/MouldFeature.h"
#include "ui/look/MouldTextures.h"

#include <juce_graphics/juce_graphics.h>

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

    /** Draws the relief of the features over the bounds. The image is rebuilt when the bounds
        change or the context's physical pixel scale moves by more than 0.001; while the owner is
        being resized live (defer), an existing image is stretched instead and marked stale. */
    void draw (juce::Graphics& g, juce::Rectangle<int> bounds, const std::vector<MouldFeature>& features,
               bool defer);

    const juce::Image& image() const noexcept { return cached; }
    bool isStale() const noexcept { return stale; }
    float scale() const noexcept { return cachedScale; }
    juce::Rectangle<int> bounds() const noexcept { return cachedBounds; }

private:
    juce::Image cached;
    bool stale = false;
    float cachedScale = 0.0f;
    juce::Rectangle<int> cachedBounds;
    std::shared_ptr<MouldTextures> textures;
};

} // namespace tsr::ui
