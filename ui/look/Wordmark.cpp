#include "ui/look/Wordmark.h"

#include "ui/look/FontSet.h"

#include <cmath>

namespace tsr::ui
{

namespace
{
const juce::String makerWord{"ovrix."};
const juce::String productName{"Tessara"};
const juce::Colour ochre{0xffa88434};
constexpr float chassisWordmarkHeight = 31.0f;

juce::Font brandFont (const juce::Typeface::Ptr& face, float height, float kerning)
{
    const auto font = face != nullptr ? juce::Font (face).withHeight (height) : juce::Font (height);
    return font.withExtraKerningFactor (kerning);
}

/** The two words placed on one baseline: the maker word from the origin, the product name a
    small gap after it at a slightly larger size. */
struct WordmarkLayout
{
    WordmarkLayout (juce::Point<float> origin, float height)
    {
        maker.addLineOfText (BrandFonts::makerFont (height), makerWord, origin.x, origin.y);
        const float productX = right (maker, origin.x) + 0.26f * height;
        product.addLineOfText (BrandFonts::productFont (1.02f * height), productName, productX, origin.y);
        width = right (product, productX) - origin.x;
    }

    /** The right edge of the words' advance boxes; the start when there is no glyph. */
    static float right (const juce::GlyphArrangement& glyphs, float start)
    {
        return glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true).getRight() : start;
    }

    juce::GlyphArrangement maker, product;
    float width = 0.0f;
};

/** Squares of the shadow colour on a grid over the word's outline, moved down and to the
    right, so the shadow reads as printed halftone rather than a blur. */
void drawHalftoneShadow (juce::Graphics& g, const juce::GlyphArrangement& maker, float height,
                         juce::Colour shadow)
{
    juce::Path outline;
    maker.createPath (outline);
    outline.applyTransform (juce::AffineTransform::translation (0.05f * height, 0.056f * height));

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (outline);
    if (g.isClipEmpty())
        return;

    const float e = juce::jlimit (2.2f, 7.0f, height * 0.045f);
    const auto area = outline.getBounds().expanded (e);
    const float side = 0.64f * e;
    juce::RectangleList<float> dots;
    for (float gy = std::ceil (area.getY() / e); gy <= std::floor (area.getBottom() / e); gy += 1.0f)
        for (float gx = std::ceil (area.getX() / e); gx <= std::floor (area.getRight() / e); gx += 1.0f)
            dots.addWithoutMerging ({gx * e - 0.5f * side, gy * e - 0.5f * side, side, side});
    g.setColour (shadow);
    g.fillRectList (dots);
}
} // namespace

juce::Font BrandFonts::makerFont (float height)
{
    static const juce::Typeface::Ptr face = FontSet::get().typeface (9);
    return brandFont (face, height, -0.065f);
}

juce::Font BrandFonts::productFont (float height)
{
    static const juce::Typeface::Ptr face = FontSet::get().typeface (8);
    return brandFont (face, height, 0.01f);
}

float drawWordmark (juce::Graphics& g, juce::Point<float> origin, float height, juce::Colour ink,
                    juce::Colour shadow)
{
    WordmarkLayout layout (origin, height);

    if (!shadow.isTransparent() && height >= 26.0f)
        drawHalftoneShadow (g, layout.maker, height, shadow);

    g.setColour (ink);
    layout.maker.draw (g);

    // The last three letters of the product name are printed in ochre.
    const int glyphs = layout.product.getNumGlyphs();
    for (int i = 0; i < glyphs; ++i)
    {
        g.setColour (i >= glyphs - 3 ? ochre : ink);
        layout.product.getGlyph (i).draw (g);
    }
    return layout.width;
}

float wordmarkWidth()
{
    return WordmarkLayout ({}, chassisWordmarkHeight).width;
}

} // namespace tsr::ui
