#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tsr::ui
{

/** A region point as the region fields show it: frames, two blanks, seconds with three
    decimals and "s" ("44100  1.000s" at 44100 Hz). */
juce::String regionPositionText (int frames, double sampleRate);

/** Reads what the user typed into a region field: a number, optionally followed (with or
    without a blank) by a unit: "ms" or "msec" for milliseconds; "s", "sec", "secs",
    "second" or "seconds" for seconds; "smp", "sample", "samples" or none for frames. The
    field's own text ("44100  1.000s") reads as its frames. Gives the position in whole
    frames (truncated, never below 0), or nothing when the text holds no number or an
    unknown unit, so that a slip of the keyboard never moves the point. */
std::optional<int> parseRegionPosition (const juce::String& text, double sampleRate);

} // namespace tsr::ui
