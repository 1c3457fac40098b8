#pragma once

#include "PadParamTable.h"

#include <juce_core/juce_core.h>

#include <span>

namespace tsr
{

// Pure functions over padParamTable. Any thread may call them; only the text and list
// results allocate, so the audio thread uses the mapping and clamping functions alone.
// Every function that takes a parameter index clamps it into 0..115 unless noted.

/** Index of the row whose id equals the text exactly, or -1. */
int paramIndexForId (juce::StringRef id) noexcept;

/** Clamps into the row's range (NaN reads as min) and rounds discrete rows half away from zero. */
float clampParamValue (int index, float value) noexcept;

/** Position 0..1 of a value on the row's (possibly skewed) travel. */
float paramValueToNormalised (int index, float value) noexcept;

/** Inverse of paramValueToNormalised; the result is not snapped to the row's step. */
float paramNormalisedToValue (int index, float normalised) noexcept;

/** The row's choice names in order; empty names between two separators are kept. */
juce::StringArray paramChoices (const PadParamInfo& info);

juce::String formatFrequency (float hertz);

/** The text the instrument shows for a value of a parameter. */
juce::String paramValueToText (int index, float value);

/** Whether the parameter is audible given the row's other values. The index is not
    clamped: an index outside the table is always active. */
bool isParamActive (int index, std::span<const float, numPadParams> values) noexcept;

} // namespace tsr
