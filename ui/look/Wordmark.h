#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tsr::ui
{

/** The two display typefaces of the wordmark, made once and kept for the life of the process. */
struct BrandFonts
{
    /** The maker word's face at a height, with its tight extra kerning. */
    static juce::Font makerFont (float height);
    /** The product name's face at a height, with its slight extra kerning. */
    static juce::Font productFont (float height);
};

/** Draws the wordmark with its baseline starting at origin and returns its width. */
float drawWordmark (juce::Graphics& g, juce::Point<float> origin, float height, juce::Colour ink,
                    juce::Colour shadow);

/** The width drawWordmark returns at the chassis height of 31, nothing drawn. */
float wordmarkWidth();

} // namespace tsr::ui
