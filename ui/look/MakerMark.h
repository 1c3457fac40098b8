#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <span>

namespace tsr::ui
{

/** The maker's pixel mark as rectangles on a square grid, drawn in table order (later ones
    cover earlier ones). The instrument and the installer both draw it from these tables. */
struct MarkCell
{
    int x, y, w, h;
    /** 0 ink, 1 paper, 2 grey. */
    int kind;
};

/** The mark on a 32-cell grid, for boxes larger than 20 pixels. */
inline constexpr int largeMarkGrid = 32;
inline constexpr std::array<MarkCell, 32> largeMark {{
    { 5, 5, 26, 26, 2 },  { 3, 3, 26, 26, 1 },  { 5, 5, 22, 6, 0 },   { 6, 6, 4, 1, 1 },
    { 12, 6, 4, 1, 1 },   { 18, 6, 4, 1, 1 },   { 24, 6, 2, 1, 1 },   { 9, 9, 4, 1, 1 },
    { 15, 9, 4, 1, 1 },   { 21, 9, 4, 1, 1 },   { 9, 6, 1, 4, 1 },    { 12, 6, 1, 4, 1 },
    { 15, 6, 1, 4, 1 },   { 18, 6, 1, 4, 1 },   { 21, 6, 1, 4, 1 },   { 24, 6, 1, 4, 1 },
    { 5, 13, 4, 2, 0 },   { 11, 13, 4, 2, 0 },  { 17, 13, 4, 2, 0 },  { 23, 13, 4, 2, 0 },
    { 5, 17, 4, 2, 0 },   { 11, 17, 4, 2, 0 },  { 17, 17, 4, 2, 0 },  { 23, 17, 4, 2, 0 },
    { 5, 21, 4, 2, 0 },   { 11, 21, 4, 2, 0 },  { 17, 21, 4, 2, 0 },  { 23, 21, 4, 2, 0 },
    { 5, 25, 4, 2, 2 },   { 11, 25, 4, 2, 0 },  { 17, 25, 4, 2, 0 },  { 23, 25, 4, 2, 0 },
}};

/** The mark on a 16-cell grid, for boxes of at most 20 pixels. */
inline constexpr int smallMarkGrid = 16;
inline constexpr std::array<MarkCell, 13> smallMark {{
    { 2, 2, 13, 13, 2 }, { 1, 1, 13, 13, 1 }, { 3, 3, 10, 4, 0 }, { 4, 4, 2, 1, 1 },  { 8, 4, 2, 1, 1 },
    { 6, 5, 2, 1, 1 },   { 10, 5, 2, 1, 1 },  { 3, 8, 2, 2, 0 },  { 7, 8, 2, 2, 0 },  { 11, 8, 2, 2, 0 },
    { 3, 11, 2, 2, 2 },  { 7, 11, 2, 2, 0 },  { 11, 11, 2, 2, 0 },
}};

/** The mark's cells, in drawing order, on the grid used at a mark size: the 16-cell grid up
    to 20 px, the 32-cell grid above. */
std::span<const MarkCell> makerMarkCells (float size);

/** The maker's mark at origin, size px square, pixel-snapped, on an ink square when backed,
    followed by the wordmark at the height in the given colour and shadow colour. */
void drawMakerMark (juce::Graphics& g, juce::Point<float> origin, float size, float wordmarkHeight,
                    juce::Colour wordmark, juce::Colour wordmarkShadow, bool backing);

} // namespace tsr::ui
