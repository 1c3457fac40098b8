/*
 * Turns saved properties and texts into ints, doubles, bools and chain orders, with an empty
 * optional for whatever does not read cleanly. The property readers branch on the stored type:
 * strings are judged as text, other values go through numericVar, so the two routes can judge the
 * same number differently. Both number parsers normalise their text with numberText first, and
 * chainOrderFromText builds on parseInt.
 */
#include "StateProperties.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tsr
{

namespace
{
constexpr double intLow = (double)std::numeric_limits<int>::min();
constexpr double intHigh = (double)std::numeric_limits<int>::max();

// Clamping comes before the cast because converting a double outside the int range is undefined:
// 3e9 gives 2147483647, while 2.5 gives nothing.
std::optional<int> wholeNumber (double value)
{
    if (!std::isfinite (value) || value != std::floor (value))
        return std::nullopt;
    return (int)std::clamp (value, intLow, intHigh);
}

// The trimmed text without a leading '+', which from_chars does not take.
std::string numberText (const juce::String& text)
{
    auto trimmed = text.trim().toStdString();
    // In "+-5" the plus stays, so from_chars refuses the text; stripping it would let it pass as
    // -5.
    if (trimmed.size() > 1 && trimmed.front() == '+' && trimmed[1] != '-')
        trimmed.erase (0, 1);
    return trimmed;
}

std::optional<double> numericVar (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const double number = value;
        if (std::isfinite (number))
            return number;
    }
    return std::nullopt;
}
} // namespace

std::optional<int> parseInt (const juce::String& text)
{
    const auto digits = numberText (text);
    if (digits.empty())
        return std::nullopt;

    long long value = 0;
    const auto* first = digits.data();
    const auto* last = first + digits.size();
    const auto [end, error] = std::from_chars (first, last, value);
    // Tested before the range error, since from_chars consumes the whole run of digits even when
    // the number overflows: twenty nines saturate, but twenty nines followed by "x" give nothing.
    if (end != last)
        return std::nullopt;
    // On overflow value is left untouched, so the direction comes from the sign in the text.
    if (error == std::errc::result_out_of_range)
        return digits.front() == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (error != std::errc())
        return std::nullopt;
    return (int)std::clamp (value, (long long)std::numeric_limits<int>::min(),
                            (long long)std::numeric_limits<int>::max());
}

std::optional<double> parseNumber (const juce::String& text)
{
    const auto digits = numberText (text);
    if (digits.empty())
        return std::nullopt;

    double value = 0.0;
    const auto* first = digits.data();
    const auto* last = first + digits.size();
    const auto [end, error] = std::from_chars (first, last, value);
    // from_chars also reads "inf" and "nan", hence the finite test. Unlike in parseInt, overflow
    // does not saturate: "1e999" gives nothing.
    if (end != last || error != std::errc() || !std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<int> intProperty (const juce::ValueTree& tree, const juce::Identifier& name)
{
    const auto* value = tree.getPropertyPointer (name);
    if (value == nullptr)
        return std::nullopt;
    // The text "3.0" gives nothing here because parseInt stops at the dot, although a double
    // property of 3.0 gives 3.
    if (value->isString())
        return parseInt (value->toString());
    if (const auto number = numericVar (*value))
        return wholeNumber (*number);
    return std::nullopt;
}

std::optional<double> numberProperty (const juce::ValueTree& tree, const juce::Identifier& name)
{
    const auto* value = tree.getPropertyPointer (name);
    if (value == nullptr)
        return std::nullopt;
    if (value->isString())
        return parseNumber (value->toString());
    return numericVar (*value);
}

std::optional<bool> boolProperty (const juce::ValueTree& tree, const juce::Identifier& name)
{
    const auto* value = tree.getPropertyPointer (name);
    if (value == nullptr)
        return std::nullopt;
    if (value->isString())
    {
        const auto text = value->toString().trim();
        if (text == "1" || text.equalsIgnoreCase ("true"))
            return true;
        if (text == "0" || text.equalsIgnoreCase ("false"))
            return false;
        return std::nullopt;
    }
    if (const auto number = numericVar (*value))
        return *number != 0.0;
    return std::nullopt;
}

juce::String chainOrderText (const ChainOrder& order)
{
    juce::StringArray numbers;
    for (const int module : order.slots)
        numbers.add (juce::String (module));
    return numbers.joinIntoString (",");
}

std::optional<ChainOrder> chainOrderFromText (const juce::String& text)
{
    const auto pieces = juce::StringArray::fromTokens (text, ",", {});
    if (pieces.size() != ChainOrder::numSlots)
        return std::nullopt;

    ChainOrder order;
    // An unreadable piece becomes -1, which lies outside 0 to 9 and so cannot be part of a
    // permutation.
    for (int i = 0; i < ChainOrder::numSlots; ++i)
        order.slots[(size_t)i] = parseInt (pieces[i]).value_or (-1);
    return order.isPermutation() ? std::optional<ChainOrder> (order) : std::nullopt;
}

} // namespace tsr
