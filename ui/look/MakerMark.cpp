#include "ui/look/MakerMark.h"

#include "ui/look/PaperStyle.h"
#include "ui/look/Wordmark.h"

#include <array>
#include <cmath>

namespace tsr::ui
{
namespace
{
// A square "o" open at its top right with a grey full stop below it: the maker word's first
// letter and its closing dot. The ring is paper so that it reads on the ink title bar and on
// the ink backing alike; the notch and the core are ink.
constexpr std::array<MarkCell, 7> smallCells{{
    {1, 1, 11, 3, 1},
    {1, 9, 11, 3, 1},
    {1, 4, 3, 5, 1},
    {9, 4, 3, 5, 1},
    {9, 1, 3, 3, 0},
    {5, 5, 2, 2, 2},
    {12, 12, 3, 3, 2},
}};

constexpr std::array<MarkCell, 9> largeCells{{
    {2, 2, 22, 6, 1},
    {2, 18, 22, 6, 1},
    {2, 8, 6, 10, 1},
    {18, 8, 6, 10, 1},
    {18, 2, 6, 6, 0},
    {20, 4, 2, 2, 2},
    {11, 11, 4, 4, 2},
    {24, 24, 6, 6, 2},
    {24, 24, 2, 2, 1},
}};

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
        return smallCells;
    return largeCells;
}

void drawMakerMark (juce::Graphics& g, juce::Point<float> origin, float size, float wordmarkHeight,
                    juce::Colour wordmark, juce::Colour wordmarkShadow, bool backing)
{
    const float units = size <= 20.0f ? 16.0f : 32.0f;
    const float unit = size / units;

    if (backing)
    {
        g.setColour (paper::ink);
        g.fillRect (juce::Rectangle<float> (origin.x, origin.y, size, size));
    }

    for (const auto& cell : makerMarkCells (size))
    {
        const float left = std::round (origin.x + cell.x * unit);
        const float top = std::round (origin.y + cell.y * unit);
        const float right = std::max (left + 1.0f, std::round (origin.x + (cell.x + cell.width) * unit));
        const float bottom = std::max (top + 1.0f, std::round (origin.y + (cell.y + cell.height) * unit));
        g.setColour (cellColour (cell.kind));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom));
    }

    drawWordmark (g, {origin.x + size + 0.36f * size, origin.y + size / 2.0f + 0.36f * wordmarkHeight},
                  wordmarkHeight, wordmark, wordmarkShadow);
}

} // namespace tsr::ui
