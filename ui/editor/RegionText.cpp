/*
 * Turns region points into field text and typed text back into frames. The parser splits off a
 * leading number, finds its unit with unitOf() and converts by the sample rate, which it takes as
 * given, so the caller must replace a rate of 0.
 */
#include "RegionText.h"

#include <climits>
#include <cmath>

namespace tsr::ui
{
namespace
{
enum class Unit
{
    frames,
    milliseconds,
    seconds,
    unknown
};

Unit unitOf (const juce::String& word)
{
    const auto w = word.toLowerCase();
    if (w.isEmpty() || w == "smp" || w == "sample" || w == "samples")
        return Unit::frames;
    if (w == "ms" || w == "msec")
        return Unit::milliseconds;
    if (w == "s" || w == "sec" || w == "secs" || w == "second" || w == "seconds")
        return Unit::seconds;
    return Unit::unknown;
}
} // namespace

juce::String regionPositionText (int frames, double sampleRate)
{
    // A missing rate falls back to 44100, which also keeps the division below from dividing by
    // zero.
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    return juce::String (frames) + "  " + juce::String (frames / rate, 3) + "s";
}

std::optional<int> parseRegionPosition (const juce::String& text, double sampleRate)
{
    const auto trimmed = text.trim();
    const auto first = trimmed.upToFirstOccurrenceOf (" ", false, false);
    // A sign is not part of the number, so "-5" leaves it empty and is refused, as is a lone ".".
    const auto number = first.initialSectionContainingOnly ("0123456789.");
    if (!number.containsAnyOf ("0123456789"))
        return std::nullopt;

    // The unit follows the number directly ("250ms") or as the next word ("1.5 s"); a next
    // word that starts with a digit is the seconds part of the field's own text.
    auto unitWord = first.substring (number.length());
    if (unitWord.isEmpty())
    {
        const auto next = trimmed.substring (first.length()).trim().upToFirstOccurrenceOf (" ", false, false);
        if (!next.containsAnyOf ("0123456789"))
            unitWord = next;
    }

    double value = number.getDoubleValue();
    switch (unitOf (unitWord))
    {
        case Unit::frames:
            break;
        case Unit::milliseconds:
            value = value * 0.001 * sampleRate;
            break;
        case Unit::seconds:
            value = value * sampleRate;
            break;
        case Unit::unknown:
            return std::nullopt;
    }
    // The limit is applied while the value is still a double, because casting a number too large
    // for int is undefined. "1.5 s" at 44100 Hz gives 66150.
    return (int)juce::jlimit (0.0, (double)INT_MAX, std::trunc (value));
}

} // namespace tsr::ui
