/*
 * Holds the number rules of slice and trim editing as functions that depend on their arguments
 * alone. They read typed tempos, step through markers, space grid lines and clamp region and loop
 * edges. None of them keeps state, so they can be called in any order.
 */
#include "SliceEditRules.h"

#include <cmath>

namespace tsr::ui
{

std::optional<double> parseSourceBpm (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Text that doesn't start with a number reads as 0, so an empty field also means automatic.
    if (trimmed.equalsIgnoreCase ("auto") || trimmed.getDoubleValue() <= 0.0)
        return 0.0;
    const double value = trimmed.retainCharacters ("0123456789.").getDoubleValue();
    if (value < 30.0 || value > 300.0)
        return std::nullopt;
    return value;
}

int steppedMarkerIndex (int selected, int delta, int count) noexcept
{
    if (count <= 0)
        return -1;
    if (selected >= 0 && selected < count)
        return juce::jlimit (0, count - 1, selected + delta);
    // A selection past the end, as after markers were removed, counts as none.
    return delta > 0 ? 0 : count - 1;
}

std::vector<double> sliceGridLines (int rangeStart, double step, double visibleStart, double visibleEnd,
                                    double samplesPerPixel)
{
    constexpr size_t maxLines = 2000;
    std::vector<double> lines;
    // Below one frame per pixel the scale counts as 1. A step of 600 at 100 frames per pixel gives
    // exactly 6 and draws nothing.
    if (step <= 4.0 || step / std::max (samplesPerPixel, 1.0) <= 6.0)
        return lines;
    // Starts on the line at or before the view: range start 1000, step 500 and view from 1800 give
    // 1500.
    const double first = rangeStart + std::floor ((visibleStart - rangeStart) / step) * step;
    for (double x = first; x < visibleEnd && lines.size() < maxLines; x += step)
        if (x >= 0.0)
            lines.push_back (x);
    return lines;
}

std::pair<int, int> clampedRegionEdit (int which, int v, int regionStart, int regionEnd, int loopStart,
                                       int loopEnd, int length) noexcept
{
    // A region keeps at least 32 frames and a loop 16: with the region start at 100, an end of 120
    // becomes 132.
    switch (which)
    {
        case 0:
            return {std::min (regionEnd - 32, v), regionEnd};
        case 1:
            return {regionStart, v < regionStart + 32 ? regionStart + 32 : std::min (length, v)};
        case 2:
            return {v < regionStart ? regionStart : std::min (loopEnd - 16, v), loopEnd};
        default:
            return {loopStart, v < loopStart + 16 ? loopStart + 16 : std::min (regionEnd, v)};
    }
}

} // namespace tsr::ui
