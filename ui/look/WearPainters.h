#pragma once

#include "ui/look/TextureNoise.h"

#include <juce_graphics/juce_graphics.h>

namespace tsr::ui
{

// Wear on the moulded face: scratches, chips and screw heads. Their random draws come from a
// TextureRandom that the caller owns, so a whole panel's wear follows from one seed.

/** One scratch: a slightly bowed groove with a light edge; onCard lights it for a raised card. */
void drawScratch (juce::Graphics& g, TextureRandom& random, juce::Point<float> start, float angle,
                  float length, float width, bool onCard);

/** One chip: a small irregular blob of 6 to 9 points with a dark offset shadow. */
void drawChip (juce::Graphics& g, TextureRandom& random, juce::Point<float> centre, float size,
               juce::Colour colour);

/** Chips along the edges of a rectangle, gathered toward its corners. */
void scatterEdgeChips (juce::Graphics& g, TextureRandom& random, juce::Rectangle<float> r, int count,
                       float inset, juce::Colour colour, float maximumSize);

/** A screw head whose kind (cross, hexagon socket, six-point star), rotation and dirt follow
    from its index. */
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, int index);

} // namespace tsr::ui
