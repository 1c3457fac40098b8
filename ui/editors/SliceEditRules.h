#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tsr::ui
{

/** Frames the range's S and E flags keep between them, however they are dragged. */
constexpr int minimumRange = 64;

/** A typed SOURCE BPM: 0 for automatic ("auto" in any case, or a value of 0 or less), the
    tempo read from the digits and points of the text when it lies in 30..300, else nothing
    (the text is refused). */
std::optional<double> parseSourceBpm (const juce::String& text);

/** The marker an Up / Down step selects among count markers: from a valid selection the next
    one clamped to the list, from none the first (delta > 0) or the last. */
int steppedMarkerIndex (int selected, int delta, int count) noexcept;

/** The grid lines over the visible frames [visibleStart, visibleEnd), a step apart from the
    range start: none when the step is 4 frames or less or its lines would be 6 pixels apart or
    closer; lines before frame 0 are left out, and at most 2000 are made. */
std::vector<double> sliceGridLines (int rangeStart, double step, double visibleStart, double visibleEnd,
                                    double samplesPerPixel);

/** The region-edit clamps of TRIM for value which (0 start, 1 end, 2 loop start, 3 loop end)
    set to v: the (first, second) pair of the region (which 0, 1) or of the loop (2, 3). */
std::pair<int, int> clampedRegionEdit (int which, int v, int regionStart, int regionEnd, int loopStart,
                                       int loopEnd, int length) noexcept;

} // namespace tsr::ui
