/*
 * Paints shadows, wells, fields, lamps and legends by laying translucent fills over one another
 * from back to front, so the order of the calls inside a function shapes the result. The two
 * functions that narrow the clip restore it before they return. Colours, gradients and fonts are
 * otherwise left as last set, so a caller sets its own before drawing on.
 */
#include "ui/look/Painters.h"

#include "ui/look/FontSet.h"
#include "ui/look/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace tsr::ui
{

float perceivedBrightness (juce::Colour colour) noexcept
{
    // The weights add up to 1, so white gives 1 and black 0. Pure green gives about 0.83 and pure
    // blue about 0.26, so drawPrintedText puts a shadow under a green legend but not under a blue
    // one. Alpha plays no part.
    const float r = colour.getFloatRed(), g = colour.getFloatGreen(), b = colour.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

void drawPrintedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      juce::Justification justification, float height, juce::Colour colour)
{
    g.setFont (FontSet::font (1, height * 1.1f));
    if (perceivedBrightness (colour) > 0.5f)
    {
        // Drawn before the legend, which then covers all but the lower fringe of the shadow.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawText (text, area.translated (0.0f, 0.7f), justification, false);
    }
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

juce::Path chamferedRectPath (juce::Rectangle<float> r, float chamfer)
{
    // The inner jmax keeps the upper limit from falling below 0. A 40 x 10 rectangle with a
    // chamfer of 8 gets 5, at which its two short sides shrink to points.
    const float c =
        juce::jlimit (0.0f, juce::jmax (0.0f, juce::jmin (r.getWidth(), r.getHeight()) * 0.5f), chamfer);
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    juce::Path p;
    p.startNewSubPath (x + c, y);
    p.lineTo (x + w - c, y);
    p.lineTo (x + w, y + c);
    p.lineTo (x + w, y + h - c);
    p.lineTo (x + w - c, y + h);
    p.lineTo (x + c, y + h);
    p.lineTo (x, y + h - c);
    p.lineTo (x, y + c);
    p.closeSubPath();
    return p;
}

void drawSoftShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, float spread, float strength)
{
    g.setColour (juce::Colours::black.withAlpha (strength * 34.0f / 255.0f));
    for (int i = 0; i < 6; ++i)
    {
        // The layers reach from 0.9 down to 0.15 of the spread: 9 to 1.5 units for a spread of 10,
        // all moved 1.8 right and 5.5 down. They share one faint alpha and darken where they
        // overlap, which makes the soft falloff. The corner grows with the layer to keep the
        // outlines parallel.
        const float f = (0.9f - 0.15f * (float)i) * spread;
        g.fillRoundedRectangle (r.expanded (f).translated (0.18f * spread, 0.55f * spread), corner + f);
    }
    g.setColour (juce::Colours::black.withAlpha (strength * 0.22f));
    g.fillRoundedRectangle (r.expanded (0.7f).translated (0.0f, 0.35f), corner + 0.7f);
}

void drawSoftShadowUnderFace (juce::Graphics& g, juce::Rectangle<float> r, float corner, float spread,
                              float strength, float faceCorner)
{
    // The face covers the cross of r less its corners. The clip is left out in whole logical
    // units, with a margin of two, so every pixel left out lies wholly inside the face at every
    // pixel scale from 0.5 up (a clip is taken in whole device pixels, rounded inward).
    const auto inside = [] (juce::Rectangle<float> a)
    {
        // Rounds inward, so 10.3 to 20.7 becomes 11 to 20. The std::max turns an area too small to
        // hold a whole unit into an empty one instead of an inverted one.
        const int x = (int)std::ceil (a.getX()), y = (int)std::ceil (a.getY());
        return juce::Rectangle<int>::leftTopRightBottom (x, y, std::max (x, (int)std::floor (a.getRight())),
                                                         std::max (y, (int)std::floor (a.getBottom())));
    };
    constexpr float margin = 2.0f;
    // For a 100 x 60 face at the origin with faceCorner 3 the cut is 5: the clip loses 5..95 by
    // 2..58 and 2..98 by 5..55, and the corners keep their shadow.
    const float cut = std::max (0.0f, faceCorner) + margin;
    // Ends the exclusions on return; otherwise the face painted next would be clipped away too.
    juce::Graphics::ScopedSaveState saved (g);
    g.excludeClipRegion (inside (r.reduced (cut, margin)));
    g.excludeClipRegion (inside (r.reduced (margin, cut)));
    drawSoftShadow (g, r, corner, spread, strength);
}

void drawKeyWell (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    // The well reaches 1.8 units past r on each side, which stays visible as a dark rim around a
    // cap that fills r.
    const auto well = r.expanded (1.8f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x050505u).withAlpha (0.92f), 0.0f, well.getY(),
                                             juce::Colour (0x1b1b1cu).withAlpha (0.92f), 0.0f,
                                             well.getBottom(), false));
    g.fillRoundedRectangle (well, juce::jmin (corner + 1.8f, 1.6f));
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawLine (well.getX() + corner, well.getBottom() + 0.5f, well.getRight() - corner,
                well.getBottom() + 0.5f, 0.8f);
}

void drawArrowGlyph (juce::Graphics& g, juce::Rectangle<float> box, int direction, juce::Colour colour)
{
    // The shorter side sets the size, so the glyph keeps its proportions: in a 20 x 10 box it is
    // 10 wide and 7 high, pointing up.
    const float s = juce::jmin (box.getWidth(), box.getHeight());
    const auto c = box.getCentre();
    juce::Path p;
    p.addTriangle (c.x - 0.5f * s, c.y + 0.3f * s, c.x + 0.5f * s, c.y + 0.3f * s, c.x, c.y - 0.4f * s);
    // Each direction step is a quarter turn clockwise about the box centre, as y runs downward.
    p.applyTransform (
        juce::AffineTransform::rotation ((float)direction * juce::MathConstants<float>::halfPi, c.x, c.y));
    g.setColour (colour);
    g.fillPath (p);
}

void drawInsetField (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour fill, bool deep)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.drawRoundedRectangle (r.expanded (0.7f), juce::jmin (corner + 0.7f, 1.6f), 0.9f);

    const float rounding = juce::jmin (corner, 1.6f);
    g.setColour (fill);
    g.fillRoundedRectangle (r, rounding);

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (r, rounding);
    // Keeps the square-cornered shade bands below from spilling over the rounded corners; a field
    // smaller than a band simply cuts it off.
    g.reduceClipRegion (clip);

    const float d = deep ? 12.0f : 7.2f;
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (deep ? 0.42f : 0.32f), 0.0f, y,
                                             juce::Colours::transparentBlack, 0.0f, y + d, false));
    g.fillRect (juce::Rectangle<float> (x, y, w, d));
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (deep ? 0.28f : 0.19f), x, 0.0f,
                                             juce::Colours::transparentBlack, x + d, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (x, y, d, h));

    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawLine (x + corner, y + h - 1.0f, x + w - corner, y + h - 1.0f, 0.8f);

    g.setColour (juce::Colours::black.withAlpha (0.36f));
    // The inset of 0.4 is half the line width, so the whole stroke lies inside r and the clip
    // trims none of it.
    g.drawRoundedRectangle (r.reduced (0.4f), rounding, 0.8f);
}

void drawLed (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool lit)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const auto bezel = r.expanded (1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillEllipse (bezel);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawEllipse (bezel.translated (0.0f, 0.5f), 0.5f);

    float rimAlpha = 0.35f;
    if (lit)
    {
        // The gradient's radius is 1.15 w, the same as the ellipse filled below, so the halo
        // reaches zero alpha at its rim and shows no edge. A lit lamp 10 wide therefore paints 6.5
        // units beyond r on each side, which the caller's clip must leave room for.
        juce::ColourGradient halo (colour.withAlpha (0.2f), x + 0.5f * w, y + 0.5f * h,
                                   colour.withAlpha (0.0f), x + 1.65f * w, y + 0.5f * h, true);
        g.setGradientFill (halo);
        g.fillEllipse (x - 0.65f * w, y - 0.65f * w, 2.3f * w, h + 1.3f * w);

        juce::ColourGradient lamp (colour.brighter (0.9f).interpolatedWith (juce::Colours::white, 0.35f),
                                   x + 0.5f * w, y + 0.5f * h + 0.05f * w, colour.darker (0.25f),
                                   x + 1.05f * w, y + 0.5f * h, true);
        lamp.addColour (0.45, colour.brighter (0.15f));
        g.setGradientFill (lamp);
        g.fillEllipse (r);
        rimAlpha = 0.22f;
    }
    else
    {
        // A dark lamp takes 16 percent of its colour, so it still hints at the colour it lights
        // in.
        const auto base = ThemePalette::get()[40].interpolatedWith (colour, 0.16f);
        g.setGradientFill (
            juce::ColourGradient (base.brighter (0.25f), 0.0f, y, base.darker (0.55f), 0.0f, y + h, false));
        g.fillEllipse (r);
    }

    g.setColour (juce::Colours::black.withAlpha (rimAlpha));
    g.drawEllipse (r.reduced (0.3f), 0.6f);
    // The gleam goes on last, at the upper left, over both lamp and rim.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.7f : 0.42f));
    g.fillEllipse (x + 0.21f * w, y + 0.2f * h, 0.3f * w, 0.22f * h);
}

} // namespace tsr::ui
