/*
 * Declares the plug-in's parameters to the host and turns their values into display texts, a
 * linear gain and packed macro targets. The layout's text callbacks use the same functions that
 * are public here, so other callers get identical wording. Nothing here keeps state between calls.
 */
#include "HostParameters.h"

#include <array>
#include <cmath>

namespace tsr
{
namespace
{
// ln 0.5 / ln (48 / 66): -12 dB sits at the middle of the normalised range.
constexpr float masterVolumeSkew = 2.1766026f;

// Halves to even, as the framework's own rounding of whole percents does.
juce::String roundedPercent (float fraction)
{
    // In the default rounding mode 0.125 becomes 12.5 and then "12%", while 0.375 becomes 37.5 and
    // then "38%".
    return juce::String ((int)std::nearbyint ((double)fraction * 100.0)) + "%";
}

std::unique_ptr<juce::AudioParameterFloat> percentFloat (const juce::String& id, const juce::String& name)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{id, 1}, name, juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
            [] (float v, int) { return wholePercentText (v); }));
}
} // namespace

juce::String macroParamId (int macro)
{
    return hostParamId (firstMacroParam + juce::jlimit (0, numMacros - 1, macro));
}

juce::String masterVolumeText (float decibels)
{
    // Written as a negation so that NaN takes this branch too. The cut is the level at which
    // masterVolumeGain reaches silence.
    if (! (decibels > -59.9f))
        return "-INF dB";
    return juce::String (decibels, 1) + " dB";
}

juce::String oneDecimalPercentText (float percent)
{
    return juce::String (percent, 1) + "%";
}

juce::String wholePercentText (float fraction)
{
    return roundedPercent (fraction);
}

float masterVolumeGain (float decibels) noexcept
{
    // NaN would pass through std::min and then count as not above the floor, giving silence
    // instead of the default level.
    if (std::isnan (decibels))
        decibels = masterVolumeDefault;
    return juce::Decibels::decibelsToGain (std::min (decibels, masterVolumeMaximum), -59.9f);
}

uint32_t MacroTarget::pack (int row, int paramIndex) noexcept
{
    if (row < 0 || paramIndex < 0)
        return 0;
    // Row 2 with index 5 packs to 0x80002005. The masks keep a large row out of validBit, but
    // values above 4095 wrap instead of being refused, so callers must stay within 12 bits.
    return validBit | (((uint32_t)row & 0xFFFu) << 12) | ((uint32_t)paramIndex & 0xFFFu);
}

double quarterNotesPerBar (int numerator, int denominator) noexcept
{
    // 7/8 gives 4.0 * 7 / 8 = 3.5; starting with 4.0 keeps the division out of integer arithmetic.
    return denominator >= 1 ? 4.0 * numerator / denominator : 4.0;
}

juce::AudioProcessorValueTreeState::ParameterLayout createHostParamLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The order of the add calls sets each parameter's index, so it must follow hostParamIds. With
    // the skew, a normalised 0.5 becomes 0.5^(1/2.1766) = 48/66 of the 66 dB span, which is -12
    // dB.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{hostParamIds[0], 1}, "Master Volume",
        juce::NormalisableRange<float> (-60.0f, masterVolumeMaximum, 0.01f, masterVolumeSkew),
        masterVolumeDefault,
        juce::AudioParameterFloatAttributes().withLabel ("dB").withStringFromValueFunction (
            [] (float v, int) { return masterVolumeText (v); })));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{hostParamIds[1], 1}, "Global Poly", true));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{hostParamIds[2], 1}, "Clip Guard", true));
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{hostParamIds[3], 1}, "Swing",
        juce::NormalisableRange<float> (50.0f, 75.0f, 0.01f, 1.0f), swingDefault,
        juce::AudioParameterFloatAttributes().withLabel ("%").withStringFromValueFunction (
            [] (float v, int) { return oneDecimalPercentText (v); })));
    layout.add (percentFloat (hostParamIds[4], "Humanize Time"));
    layout.add (percentFloat (hostParamIds[5], "Humanize Velocity"));
    for (int m = 0; m < numMacros; ++m)
        layout.add (percentFloat (hostParamIds[(size_t)(firstMacroParam + m)], "Macro " + juce::String (m + 1)));
    return layout;
}

} // namespace tsr
