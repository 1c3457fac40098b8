#pragma once

#include "ChainOrder.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace tsr
{

// Lenient reading of saved state: a property that is absent or cannot be read as the wanted
// type gives nothing (or the caller's default), never a guess such as the 0 that JUCE makes
// of "abc". Texts come from XML, so numbers usually arrive as strings.

/** A whole number: an int property, a whole finite double, or decimal digits with an optional
    sign and surrounding white space. Values beyond the 32-bit range saturate. */
std::optional<int> intProperty (const juce::ValueTree& tree, const juce::Identifier& name);

/** A finite number: a numeric property or a decimal text. */
std::optional<double> numberProperty (const juce::ValueTree& tree, const juce::Identifier& name);

/** A bool, a number (non-zero is true) or the texts 1, 0, true and false. */
std::optional<bool> boolProperty (const juce::ValueTree& tree, const juce::Identifier& name);

/** The same rules applied to a piece of text. */
std::optional<int> parseInt (const juce::String& text);
std::optional<double> parseNumber (const juce::String& text);

/** A chain order as saved: the ten module numbers, position 0 first, joined with ",". */
juce::String chainOrderText (const ChainOrder& order);

/** The order a saved text names: exactly ten whole numbers forming a permutation of 0 … 9,
    else nothing. */
std::optional<ChainOrder> chainOrderFromText (const juce::String& text);

} // namespace tsr
