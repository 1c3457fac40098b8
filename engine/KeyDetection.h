#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tsr
{

/** A sample's musical key, or the note of a single-note sample. */
struct KeyEstimate
{
    int tonic = -1; // pitch class 0 to 11, -1 for no clear key
    bool minor = false;
    bool relativeClose = false;
    float confidence = 0.0f;
    float cents = 0.0f;
    bool singleNote = false;
    int noteNumber = -1;
    std::array<float, 12> chroma{};
};

KeyEstimate detectKey (const float* const* channels, int numChannels, int numSamples, double sampleRate);

float keyProfileCorrelation (const float chroma[12], const float profile[12], int tonic);

juce::String noteName (int pitchClass);

juce::String keyDisplayText (const KeyEstimate& key, float semitoneOffset);

} // namespace tsr
