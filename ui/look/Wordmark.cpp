#include "ui/look/Wordmark.h"

#include "ui/look/FontSet.h"

namespace tsr::ui
{

namespace
{
juce::Font brandFont (int face, float height, float kerning)
{
    return FontSet::font (face, height).withExtraKerningFactor (kerning);
}

juce::Rectangle<float> layOut (juce::Point<float> origin, float height)
{
    juce::GlyphArrangement maker, product;
    maker.addLineOfText (BrandFonts::makerFont (height), "ovrix.", origin.x, origin.y);
    const float productX = maker.getBoundingBox (0, -1, true).getRight() + 0.26f * height;
    product.addLineOfText (BrandFonts::productFont (1.02f * height), "Tessara", productX, origin.y);
    return maker.getBoundingBox (0, -1, true).getUnion (product.getBoundingBox (0, -1, true));
}
} // namespace

juce::Font BrandFonts::makerFont (float height)
{
    return brandFont (9, height, -0.065f);
}

juce::Font BrandFonts::productFont (float height)
{
    return brandFont (8, height, 0.01f);
}

float drawWordmark (juce::Graphics& g, juce::Point<float> origin, float height, juce::Colour ink, juce::Colour)
{
    // Provisional: the plain two-word layout; the halftone shadow and the ochre tail follow.
    g.setColour (ink);
    g.setFont (BrandFonts::makerFont (height));
    g.drawSingleLineText ("ovrix. Tessara", juce::roundToInt (origin.x), juce::roundToInt (origin.y));
    return layOut (origin, height).getRight() - origin.x;
}

float wordmarkWidth()
{
    return layOut ({}, 31.0f).getRight();
}

} // namespace tsr::ui
