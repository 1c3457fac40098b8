#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tsr::ui
{

/** The rendered glass of one screen, owned by the panel that draws it. */
struct GlassCache
{
    juce::Image image;
    float scale = 0.0f;
    bool isLcd = false;
};

/** The pixel pitch of the glass mesh at a physical pixel scale: 3 px up to 1.15, 5 px at 2. */
int glassMeshPitch (float scale) noexcept;

/** The glass layer over a display screen: a fine mesh, edge shades, glare, a diagonal sheen, a
    top reflection and a glint. Rebuilt only when the size, the pixel scale or the screen theme
    change. Panels call it after their children have painted. */
void drawScreenGlass (juce::Graphics& g, juce::Rectangle<float> bounds, GlassCache& cache);

} // namespace tsr::ui
