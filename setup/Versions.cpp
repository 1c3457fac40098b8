/*
 * Orders dotted version texts by comparing their parts as numbers from left to right. Text after a
 * part's leading digits is ignored, and a part without digits counts as 0.
 */
#include "Versions.h"

namespace ovrix::setup
{
namespace
{
juce::StringArray partsOf (const juce::String& version)
{
    juce::StringArray parts;

    if (version.isNotEmpty())
        parts.addTokens (version, ".", "");

    return parts;
}

// The leading decimal integer after optional blanks and a sign, saturating instead of
// overflowing on absurdly long digit runs.
juce::int64 leadingNumber (const juce::String& part)
{
    auto p = part.getCharPointer();

    while (*p == ' ' || *p == '\t')
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;

    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        value = juce::jmin<juce::int64> (value * 10 + (*p - '0'), std::numeric_limits<juce::int64>::max() / 10);

    return negative ? -value : value;
}
} // namespace

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = partsOf (a);
    const auto partsB = partsOf (b);

    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        // A missing part counts as 0, so "1.2" equals "1.2.0". Parts compare as numbers, not as
        // text: "1.10" is newer than "1.9" because 10 is above 9. The first difference decides.
        const auto numberA = i < partsA.size() ? leadingNumber (partsA[i]) : 0;
        const auto numberB = i < partsB.size() ? leadingNumber (partsB[i]) : 0;

        if (numberA != numberB)
            return numberA < numberB ? -1 : 1;
    }

    return 0;
}

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

} // namespace ovrix::setup
