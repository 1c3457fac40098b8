#pragma once

#include "engine/midi/HostParamIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>

namespace tsr
{

/** The 14 automatable host parameters, in host-parameter index order (hostParamIds): six global settings,
    then the eight macros. The index is also what MIDI bindings aimed at host parameters use. */
constexpr int numHostParams = (int)hostParamIds.size();
constexpr int numMacros = 8;
constexpr int firstMacroParam = 6;

/** "macro_1" to "macro_8" for macro 0..7 (clamped). */
juce::String macroParamId (int macro);

/** The framework layout of the 14 parameters, in index order. */
juce::AudioProcessorValueTreeState::ParameterLayout createHostParamLayout();

/** Value texts of the host parameters, in each parameter's own units. */
juce::String masterVolumeText (float decibels);
juce::String oneDecimalPercentText (float percent);
juce::String wholePercentText (float fraction);

/** The defaults of the global host parameters that carry numbers, in their own units. */
constexpr float masterVolumeDefault = 0.0f; // dB
constexpr float masterVolumeMaximum = 6.0f; // dB
constexpr float swingDefault = 50.0f;       // percent
constexpr float humaniseDefault = 0.0f;     // 0..1

/** Linear gain of the master volume: silence at or below -59.9 dB, at most that of +6 dB. A value
    that is no number (a host may set one) plays at the default 0 dB: the gain is always finite. */
float masterVolumeGain (float decibels) noexcept;

/** The value itself when it is finite, else the fallback: what the block hands the sequencer. */
inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

/** A macro's target packed into 32 bits: bit 31 valid, bits 12..23 the parameter row
    (0..415 a pad, 416..543 a sample slot), bits 0..11 the parameter index. 0 = unassigned. */
struct MacroTarget
{
    static constexpr uint32_t validBit = 0x80000000u;

    static uint32_t pack (int row, int paramIndex) noexcept;
    static bool isValid (uint32_t word) noexcept { return (word & validBit) != 0; }
    static int row (uint32_t word) noexcept { return (int)((word >> 12) & 0xFFFu); }
    static int paramIndex (uint32_t word) noexcept { return (int)(word & 0xFFFu); }
};

/** Quarter notes per bar of a time signature; 4 when the denominator is below 1. */
double quarterNotesPerBar (int numerator, int denominator) noexcept;

} // namespace tsr
