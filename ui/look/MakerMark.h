#pragma once

#include <juce_graphics/juce_graphics.h>

#include <span>

namespace tsr::ui
{

/** One cell of the maker's pixel emblem, in grid units: kind 0 ink, 1 paper, 2 grey. */
struct MarkCell
{
    int x, y, width, height, kind;
};

/** The emblem's cells, in drawing order, on the grid used at a mark size: 16 units across up
    to 20 px, 32 units above. */
std::span<const MarkCell> makerMarkCells (float size);

/** The maker's mark at origin, size px square, pixel-snapped, on an ink square when backed,
    followed by the wordmark at the height in the given colour and shadow colour. */
void drawMakerMark (juce::Graphics& g, juce::Point<float> origin, float size, float wordmarkHeight,
                    juce::Colour wordmark, juce::Colour wordmarkShadow, bool backing);

} // namespace tsr::ui
