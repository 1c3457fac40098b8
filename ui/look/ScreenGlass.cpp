/*
 * Draws the glass over a screen from a bitmap that is rendered once and then reused. The drawing
 * call works out the pixel size from the bounds and the physical scale, compares it, the scale and
 * the LCD flag with what the caller's cache holds, and renders again on a mismatch. The bitmap
 * depends on size and not on position, so moving a screen costs no new render.
 */
#include "ui/look/ScreenGlass.h"

#include "ui/look/LargeImage.h"
#include "ui/look/LookSettings.h"
#include "ui/look/ThemePalette.h"

#include <cmath>

namespace tsr::ui
{

namespace
{

juce::Image renderGlass (float w, float h, float s, bool lcd)
{
    const int width = juce::jmax (1, (int)std::ceil (w * s));
    const int height = juce::jmax (1, (int)std::ceil (h * s));
    auto image = makeLargeImage (juce::Image::ARGB, width, height);
    juce::Graphics g (image);

    const int pitch = glassMeshPitch (s);
    g.setColour (black (lcd ? 0.07f : 0.05f));
    // The mesh is drawn before the scale transform, in whole pixels, so its lines stay one pixel
    // wide at any scale. With a pitch of 3 they fall on columns 2, 5, 8 and so on.
    for (int x = pitch - 1; x < width; x += pitch)
        g.fillRect (x, 0, 1, height);
    for (int y = pitch - 1; y < height; y += pitch)
        g.fillRect (0, y, width, 1);

    // From here on coordinates are in unscaled units, and the rounded clip holds for the shades
    // and lights but not for the mesh already drawn.
    g.addTransform (juce::AffineTransform::scale (s));
    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.reduceClipRegion (outline);

    g.setGradientFill (juce::ColourGradient (black (0.46f), 0.0f, 0.0f, black (0.0f), 0.0f, 13.0f, false));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, 13.0f));
    g.setGradientFill (juce::ColourGradient (black (0.32f), 0.0f, 0.0f, black (0.0f), 11.0f, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 11.0f, h));
    g.setGradientFill (juce::ColourGradient (black (0.18f), w, 0.0f, black (0.0f), w - 6.0f, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (w - 6.0f, 0.0f, 6.0f, h));
    g.setGradientFill (
        juce::ColourGradient (white (lcd ? 0.1f : 0.05f), 0.0f, 0.0f, white (0.0f), 0.0f, 0.45f * h, false));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, 0.45f * h));

    juce::Path sheen;
    sheen.startNewSubPath (0.18f * w, 0.0f);
    sheen.lineTo (0.4f * w, 0.0f);
    sheen.lineTo (0.22f * w, h);
    sheen.lineTo (0.0f, h);
    sheen.lineTo (0.0f, 0.55f * h);
    sheen.closeSubPath();
    g.setGradientFill (juce::ColourGradient (white (lcd ? 0.06f : 0.035f), 0.2f * w, 0.0f, white (0.0f),
                                             0.1f * w, h, false));
    g.fillPath (sheen);

    juce::ColourGradient reflection (white (0.0f), 0.06f * w, 0.0f, white (0.0f), 0.46f * w, 0.0f, false);
    // The streak is clear at both ends and brightest 35 % along: at width 200 it runs from 12 to
    // 92 and peaks at 40.
    reflection.addColour (0.35, white (lcd ? 0.22f : 0.14f));
    g.setGradientFill (reflection);
    g.fillRoundedRectangle (0.06f * w, 2.5f, 0.4f * w, 2.0f, 1.0f);

    const juce::Point<float> glint (0.13f * w, 0.1f * h);
    g.setGradientFill (juce::ColourGradient (white (lcd ? 0.1f : 0.06f), glint, white (0.0f),
                                             glint.translated (0.14f * w, 0.0f), true));
    g.fillEllipse (juce::Rectangle<float> (0.28f * w, 0.22f * h).withCentre (glint));
    return image;
}

} // namespace

int glassMeshPitch (float scale) noexcept
{
    // Scales below 1 count as 1, so the pitch does not drop under 3. A scale of 1.5 gives 3.9,
    // rounded to 4.
    return juce::jmax (2, juce::roundToInt (juce::jmax (scale, 1.0f) * 2.6f));
}

void drawScreenGlass (juce::Graphics& g, juce::Rectangle<float> bounds, GlassCache& cache)
{
    const float s = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const float w = bounds.getWidth(), h = bounds.getHeight();
    // This rounding must stay the same as in renderGlass; if the two differed, the size test would
    // fail and the glass would be rendered at every paint.
    const int width = juce::jmax (1, (int)std::ceil (w * s));
    const int height = juce::jmax (1, (int)std::ceil (h * s));
    // The scale is compared as well as the size, because 200 units at scale 1 and 100 units at
    // scale 2 need the same pixels but a different mesh and different shade widths.
    if (!cache.image.isValid() || cache.image.getWidth() != width || cache.image.getHeight() != height ||
        cache.isLcd != screenThemeIsLcd || cache.scale != s)
    {
        cache.image = renderGlass (w, h, s, screenThemeIsLcd);
        cache.isLcd = screenThemeIsLcd;
        cache.scale = s;
    }
    juce::Graphics::ScopedSaveState saved (g);
    // An image is drawn with the opacity of the current fill, so a faint colour left by the caller
    // would fade the glass.
    g.setOpacity (1.0f);
    g.drawImage (cache.image, bounds);
}

} // namespace tsr::ui
