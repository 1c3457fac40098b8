/*
 * Turns lengths into the text the sample editor shows and reads typed positions back, taking the
 * number from the first word and the unit from the end of the whole text.
 */
#include "SampleTimeText.h"

namespace tsr::ui
{

juce::String formatSeconds (double seconds)
{
    if (seconds >= 1.0)
        return juce::String (seconds, 3) + " s";
    return juce::String (seconds * 1000.0, 1) + " ms";
}

std::optional<double> parseTimeText (const juce::String& text, double rate)
{
    const auto t = text.trim().toLowerCase();
    const auto word = t.upToFirstOccurrenceOf (" ", false, false);
    const auto kept = word.retainCharacters ("0123456789.");
    if (!kept.containsAnyOf ("0123456789"))
        return std::nullopt;

    // Only the first point is a decimal point; the number stops at a second one.
    const int second = kept.indexOfChar (kept.indexOfChar ('.') + 1, '.');
    // For "1.2.3" the second point is at index 3, which leaves "1.2".
    const auto digits = kept.indexOfChar ('.') >= 0 && second > 0 ? kept.substring (0, second) : kept;
    const double number = digits.getDoubleValue();

    // Tested before "s", because "ms" ends with an s too.
    if (t.endsWith ("ms"))
        return number * 0.001 * rate;
    if (t.endsWith ("s"))
        return number * rate;
    return number;
}

} // namespace tsr::ui
