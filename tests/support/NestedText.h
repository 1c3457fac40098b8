#pragma once

#include <juce_core/juce_core.h>

namespace tsr::test
{

/** A text that nests: before, then open repeated depth times, close as often, then after.
    Tables of hostile inputs name their deep documents this way, e.g. {"", "[", "]", 100000,
    ""} for 100,000 nested JSON arrays. */
struct NestedText
{
    const char* before;
    const char* open;
    const char* close;
    int depth;
    const char* after;

    juce::String text() const
    {
        return juce::String (before) + juce::String::repeatedString (open, depth) +
               juce::String::repeatedString (close, depth) + after;
    }
};

} // namespace tsr::test
