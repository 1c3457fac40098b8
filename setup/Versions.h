#pragma once

#include <juce_core/juce_core.h>

namespace ovrix::setup
{

/** Dotted versions compared part by part: -1 when a is older than b, 1 when newer, 0 when
    equal. A part counts by its leading integer ("5-beta" is 5), a missing part as 0, so
    "1.6" equals "1.6.0" and "1.10.0" is newer than "1.9.9". */
int compareVersions (const juce::String& a, const juce::String& b);

/** The text between two double quotes, nothing escaped. */
juce::String quoted (const juce::String& text);

} // namespace ovrix::setup
