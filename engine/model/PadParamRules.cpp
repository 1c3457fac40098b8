/*
 * Turns raw parameter values into clamped values, slider positions and display text, and decides
 * which parameters currently matter. Everything is driven by the row that padParamInfo returns:
 * its range, centre, step and unit. The value and position functions clamp before they convert,
 * which also removes NaN. Two switches, in paramValueToText and isParamActive, use literal row
 * numbers, so inserting or moving a table row means renumbering them.
 */
#include "PadParamRules.h"

#include <cmath>

namespace tsr
{
namespace
{
juce::NormalisableRange<float> rangeFor (const PadParamInfo& info) noexcept
{
    juce::NormalisableRange<float> range (info.min, info.max, info.step);

    // The skew is computed from a logarithm of where the centre lies in the range, so the centre
    // must be strictly inside it. A centre of 0 leaves the travel linear.
    if (info.centre != 0.0f && info.min < info.centre && info.centre < info.max)
        range.setSkewForCentre (info.centre);

    return range;
}

float clampToRange (const PadParamInfo& info, float value) noexcept
{
    // NaN fails every comparison and would otherwise pass through both bounds unchanged.
    if (std::isnan (value) || value < info.min)
        return info.min;

    return value > info.max ? info.max : value;
}

bool isDiscrete (const PadParamInfo& info) noexcept
{
    // Steps of 1 or more also take in whole-number rows such as tune, choke and the key notes.
    return info.unit == ParamUnit::choice || info.unit == ParamUnit::onOff || info.step >= 1.0f;
}

// Halves away from zero, as std::round does.
int roundAway (float value) noexcept { return (int) std::round (value); }

bool isOn (float value) noexcept { return value >= 0.5f; }

juce::String fixed (double value, int decimals) { return juce::String (value, decimals); }

// Signed amount shown as a word and a percentage, e.g. "HARD 50" or "DARK 30".
juce::String bipolarText (float value, const char* neutral, const char* positive, const char* negative)
{
    const auto amount = std::abs (value);

    // Amounts under 2 percent show the neutral word, and NaN is caught here before it reaches the
    // rounding. The positive and negative words bring their own trailing space.
    if (std::isnan (value) || amount < 0.02f)
        return neutral;

    return juce::String (value >= 0.0f ? positive : negative) + juce::String (juce::roundToInt (amount * 100.0));
}

juce::String signedIntegerText (float value, const char* suffix)
{
    // The plus sign appears only where the rounded number is at least 1, so 0.4 reads "0" and not
    // "+0".
    return (value > 0.5f ? "+" : "") + juce::String (juce::roundToInt ((double) value)) + suffix;
}

// The tests run from the largest size down to the smallest except that values under 1 are taken
// out early: 1500 gives "1.50 s", 40 gives "40 ms" and 2 gives "2.00 ms".
juce::String millisecondsText (double ms)
{
    if (ms >= 1000.0)
        return fixed (ms / 1000.0, 2) + " s";
    if (ms < 1.0)
        return juce::String (ms * 1000.0) + " us";
    if (ms >= 10.0)
        return juce::String (juce::roundToInt (ms)) + " ms";
    return fixed (ms, 2) + " ms";
}

juce::String noteName (double value)
{
    static constexpr const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Octaves count from 0 at note 0, so 60 gives "C5" and 127 gives "G10".
    const auto note = juce::jlimit (0, 127, juce::roundToInt (value));
    return juce::String (names[note % 12]) + juce::String (note / 12);
}
} // namespace

int paramIndexForId (juce::StringRef id) noexcept
{
    for (int i = 0; i < numPadParams; ++i)
        if (juce::String (padParamTable[(size_t) i].id) == id)
            return i;

    // Callers must test for -1 before using the result, because padParamInfo would clamp it to row
    // 0.
    return -1;
}

float clampParamValue (int index, float value) noexcept
{
    const auto& info = padParamInfo (index);
    const auto clamped = clampToRange (info, value);
    // Clamping before rounding keeps the integer conversion away from NaN and huge values. For
    // tune, 40 becomes 36 and -0.5 becomes -1.
    return isDiscrete (info) ? (float) roundAway (clamped) : clamped;
}

float paramValueToNormalised (int index, float value) noexcept
{
    const auto& info = padParamInfo (index);
    return rangeFor (info).convertTo0to1 (clampToRange (info, value));
}

float paramNormalisedToValue (int index, float normalised) noexcept
{
    const auto& info = padParamInfo (index);
    // NaN counts as position 0 and so gives the row's minimum.
    const auto position = std::isnan (normalised) ? 0.0f : juce::jlimit (0.0f, 1.0f, normalised);
    return rangeFor (info).convertFrom0to1 (position);
}

juce::StringArray paramChoices (const PadParamInfo& info)
{
    juce::StringArray names;

    if (info.choices == nullptr)
        return names;

    const juce::String text (info.choices);
    int start = 0;

    for (;;)
    {
        // With "OFF|FWD|PING-PONG" the bars are found at 3 and 7, giving three names; the piece
        // after the last bar ends the loop.
        const auto bar = text.indexOfChar (start, '|');
        names.add (text.substring (start, bar < 0 ? text.length() : bar));

        if (bar < 0)
            return names;

        start = bar + 1;
    }
}

juce::String formatFrequency (float hertz)
{
    const auto f = (double) hertz;

    if (f >= 10000.0)
        return fixed (f / 1000.0, 1) + " kHz";
    if (f >= 1000.0)
        return fixed (f / 1000.0, 2) + " kHz";
    if (f >= 100.0)
        return juce::String (juce::roundToInt (f)) + " Hz";
    return fixed (f, 1) + " Hz";
}

juce::String paramValueToText (int index, float value)
{
    // These rows need their own wording and are answered before the unit is looked at.
    switch (index)
    {
        case 1: // pan
        {
            // Pan shows whole percentages: -0.3 gives "L30", and anything that rounds to 0 gives
            // "C".
            const auto n = juce::roundToInt (value * 100.0);
            if (n == 0)
                return "C";
            return n < 0 ? "L" + juce::String (-n) : "R" + juce::String (n);
        }
        case 14: // choke
            return value >= 0.5f ? juce::String (juce::roundToInt ((double) value)) : juce::String ("OFF");
        case 16: // velcurve
            return bipolarText (value, "LINEAR", "HARD ", "SOFT ");
        case 57: // drv_tone
            return bipolarText (value, "FLAT", "BRIGHT ", "DARK ");
        default:
            break;
    }

    const auto& info = padParamInfo (index);
    const auto v = (double) value;

    switch (info.unit)
    {
        case ParamUnit::plain:
            return fixed (v, 2);
        case ParamUnit::decibels:
            // Only pad volume reads its bottom end as silence; the other decibel rows print their
            // minimum as a number.
            if (index == 0 && v <= (double) info.min + 0.01)
                return "-INF";
            return (v > 0.04 ? "+" : "") + fixed (v, 1) + " dB";
        case ParamUnit::semitones:
            return signedIntegerText (value, " st");
        case ParamUnit::cents:
            return signedIntegerText (value, " ct");
        case ParamUnit::milliseconds:
            return millisecondsText (v);
        case ParamUnit::hertz:
            return formatFrequency (value);
        case ParamUnit::percent:
            return juce::String (juce::roundToInt (v * 100.0)) + "%";
        case ParamUnit::speedFactor:
            return "x" + fixed (v, 2);
        case ParamUnit::choice:
        {
            const auto names = paramChoices (info);
            if (names.isEmpty())
                return {};
            // The list position is the value less the row's minimum, held inside the list so that
            // an out-of-range value shows the nearest name.
            const auto k = juce::jlimit (0, names.size() - 1, juce::roundToInt (v - (double) info.min));
            return names[k];
        }
        case ParamUnit::onOff:
            return isOn (value) ? "ON" : "OFF";
        case ParamUnit::bpm:
            return v < 1.0 ? juce::String ("AUTO") : fixed (v, 2) + " BPM";
        case ParamUnit::midiNote:
            return noteName (v);
        case ParamUnit::bitDepth:
            return fixed (v, 1) + " bit";
        case ParamUnit::seconds:
            return fixed (v, v >= 10.0 ? 1 : 2) + " s";
        default:
            return fixed (v, 2);
    }
}

bool isParamActive (int index, std::span<const float, numPadParams> values) noexcept
{
    const auto choiceOf = [&values] (int i) { return roundAway (values[(size_t) i]); };
    const auto switchOf = [&values] (int i) { return isOn (values[(size_t) i]); };

    // Each case reads the controlling rows: decay (5) matters only while sustain (6) is below
    // full, and release (7) only in GATE mode or with a loop.
    switch (index)
    {
        case 5:
            return values[6] < 0.999f;
        case 7:
            return choiceOf (10) == 1 || choiceOf (12) != 0;
        case 17:
            return switchOf (31);
        case 20:
            return choiceOf (19) == 1 && ! switchOf (21);
        case 22:
            return switchOf (21);
        case 24:
            return choiceOf (19) == 1;
        case 27:
        case 28:
        case 29:
        case 30:
            return switchOf (26);
        case 49:
            return choiceOf (46) != 0;
        // The ratio is idle for models 0 and 4, GLUE and CHARACTER, which do not use it.
        case 51:
            return choiceOf (46) != 0 && choiceOf (46) != 4;
        case 95:
            return choiceOf (91) != 3;
        case 99:
            return ! switchOf (98);
        case 100:
            return switchOf (98);
        case 103:
            return choiceOf (97) != 2 && choiceOf (97) != 3;
        default:
            return true;
    }
}

} // namespace tsr
