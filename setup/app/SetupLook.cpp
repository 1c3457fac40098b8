/*
 * Supplies the fonts, button colours and painters that the window's drawing code calls. The
 * typefaces are loaded once into a shared set, and brandFont turns an entry of it into a font at a
 * height; the mono font and the paragraph painter build on that. The painters keep no state, but
 * they leave their last colour set in the graphics context, so a caller sets its own before it
 * draws on.
 */
#include "SetupLook.h"

#include "ui/look/FontSet.h"
#include "ui/look/MakerMark.h"
#include "ui/look/Wordmark.h"

#include <cmath>

namespace ovrix::setup
{

BrandFonts::BrandFonts()
{
    // The instrument's set holds the same files; these six entries of it, in the installer's order.
    constexpr std::array<int, size> fontSetEntries { 9, 10, 0, 1, 3, 8 };
    const auto files = tsr::ui::FontSet::embeddedFaces();

    for (size_t i = 0; i < faces.size(); ++i)
    {
        const auto& file = files[static_cast<size_t> (fontSetEntries[i])];
        faces[i] = tsr::ui::typefaceFromData (file.data, file.bytes);
    }
}

const BrandFonts& BrandFonts::get()
{
    static const BrandFonts set;
    return set;
}

juce::Typeface::Ptr BrandFonts::typeface (int index) const noexcept
{
    // An index out of range gives the nearest end of the set instead of reading past it.
    return faces[static_cast<size_t> (juce::jlimit (0, size - 1, index))];
}

juce::Font brandFont (int index, float height)
{
    const auto face = BrandFonts::get().typeface (index);
    // A face that could not be loaded leaves the text in the default font at the same height.
    return face != nullptr ? juce::Font (face).withHeight (height) : juce::Font (height);
}

juce::Font monoFont (float height) { return brandFont (4, height).withExtraKerningFactor (0.12f); }

juce::Font wordmarkFont (float height) { return tsr::ui::BrandFonts::makerFont (height); }

juce::Font wordmarkItalicFont (float height) { return tsr::ui::BrandFonts::productFont (height); }

// The order of the tests ranks the states: disabled beats pressed, and pressed beats hovering. A
// channel of 42 becomes 36 when pressed (36.5 cut off) and 64 when hovered (255 - 213 * 0.892857 =
// 64.8 cut off).
juce::Colour buttonFaceColour (juce::Colour base, bool enabled, bool down, bool highlighted)
{
    if (! enabled)
        return base.withBrightness (base.getBrightness() * 0.55f);

    const auto perChannel = [base] (auto change)
    {
        return juce::Colour (static_cast<juce::uint8> (change (base.getRed())),
                             static_cast<juce::uint8> (change (base.getGreen())),
                             static_cast<juce::uint8> (change (base.getBlue())), base.getAlpha());
    };

    if (down)
        return perChannel ([] (int c) { return static_cast<int> (c * 0.869565); });

    if (highlighted)
        return perChannel ([] (int c) { return static_cast<int> (255 - (255 - c) * 0.892857); });

    return base;
}

void drawPixelMark (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto side = juce::jmin (box.getWidth(), box.getHeight());
    const auto small = side <= 20.0f;
    const auto grid = small ? tsr::ui::smallMarkGrid : tsr::ui::largeMarkGrid;
    const auto cell = side / static_cast<float> (grid);
    const auto ox = box.getX() + (box.getWidth() - side) / 2.0f;
    const auto oy = box.getY() + (box.getHeight() - side) / 2.0f;
    // A table entry's `kind` is an index into this array, so the order of the colours is part of
    // the mark.
    const juce::Colour kinds[] { colours::ink, colours::paper, colours::grey };

    // std::round takes halves away from zero, as the edges need.
    const auto edge = [cell] (int cells, float origin) { return static_cast<int> (std::round (cells * cell + origin)); };

    const auto draw = [&] (const auto& table)
    {
        for (const auto& c : table)
        {
            // Both edges are rounded, not the width: a 48 pixel box at 26 has cells of 1.5 pixels,
            // whose edges fall on 26, 28, 29 and 31, so cells differ in width but share their
            // edges.
            const auto left = edge (c.x, ox), top = edge (c.y, oy);
            const auto right = edge (c.x + c.w, ox), bottom = edge (c.y + c.h, oy);
            g.setColour (kinds[c.kind]);
            g.fillRect (left, top, juce::jmax (right - left, 1), juce::jmax (bottom - top, 1));
        }
    };

    if (small)
        draw (tsr::ui::smallMark);
    else
        draw (tsr::ui::largeMark);
}

void drawDotGrid (juce::Graphics& g, juce::Rectangle<float> area, float pitch, float radius, juce::Colour colour)
{
    // A pitch of zero or less would keep the loops below from ever reaching their end.
    if (area.getHeight() <= 0.0f || pitch <= 0.0f)
        return;

    g.setColour (colour);

    // The grid points are the dots' centres, so dots at the border reach past the area by up to
    // their radius; a caller that needs a sharp border sets a clip region.
    for (auto y = area.getY(); y < area.getBottom(); y += pitch)
        for (auto x = area.getX(); x < area.getRight(); x += pitch)
            g.fillEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius);
}

void drawSetupParagraph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float size,
                         juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::left);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setLineSpacing (0.35f * size);
    attributed.append (text, brandFont (2, size), colour);

    juce::TextLayout layout;
    // The height is only a bound too large to matter; drawing then uses the height the wrapped
    // text really has.
    layout.createLayout (attributed, area.getWidth(), 10000000.0f);
    layout.draw (g, { area.getX(), area.getY(), area.getWidth(), layout.getHeight() });
}

} // namespace ovrix::setup
