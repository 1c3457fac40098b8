/*
 * Paints the mark from one of two tables of rectangles, scaled from grid cells to pixels, and then
 * the wordmark to its right.
 */
#include "ui/look/MakerMark.h"

#include "ui/look/PaperStyle.h"
#include "ui/look/Wordmark.h"

#include <array>
#include <cmath>

namespace tsr::ui
{
namespace
{
juce::Colour cellColour (int kind)
{
    switch (kind)
    {
        case 1:
            return paper::sheet;
        case 2:
            return paper::grey;
        default:
            return paper::ink;
    }
}
} // namespace

std::span<const MarkCell> makerMarkCells (float size)
{
    if (size <= 20.0f)
        return smallMark;
    return largeMark;
}

void drawMakerMark (juce::Graphics& g, juce::Point<float> origin, float size, float wordmarkHeight,
                    juce::Colour wordmark, juce::Colour wordmarkShadow, bool backing)
{
    // Must switch at the same size as makerMarkCells, or the cells of one table would be scaled by
    // the other's grid.
    const float units = (float)(size <= 20.0f ? smallMarkGrid : largeMarkGrid);
    const float unit = size / units;

    if (backing)
    {
        g.setColour (paper::ink);
        g.fillRect (juce::Rectangle<float> (origin.x, origin.y, size, size));
    }

    for (const auto& cell : makerMarkCells (size))
    {
        // Edges are rounded, not widths, so cells sharing a grid line meet on the same pixel. At
        // size 24 from 0 a unit is 0.75: a cell at 5, 4 wide, runs from 3.75 to 6.75 and is drawn
        // from 4 to 7. The minimum of one pixel keeps thin cells from vanishing.
        const float left = std::round (origin.x + cell.x * unit);
        const float top = std::round (origin.y + cell.y * unit);
        const float right = std::max (left + 1.0f, std::round (origin.x + (cell.x + cell.w) * unit));
        const float bottom = std::max (top + 1.0f, std::round (origin.y + (cell.y + cell.h) * unit));
        g.setColour (cellColour (cell.kind));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom));
    }

    drawWordmark (g, {origin.x + size + 0.36f * size, origin.y + size / 2.0f + 0.36f * wordmarkHeight},
                  wordmarkHeight, wordmark, wordmarkShadow);
}

} // namespace tsr::ui
