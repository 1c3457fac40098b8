#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace tsr
{

/** The musical key of a sample, or the one note it plays. Computed once per sample on the
    thread that made it; read-only afterwards. A default-constructed estimate is the no-key state. */
struct KeyEstimate
{
    int32_t tonic = -1; // pitch class 0..11 (C..B) of the key or the single note; -1 for no clear key
    bool minor = false;
    bool relativeClose = false; // the relative key scored within 0.04 of the best key
    float confidence = 0.0f;    // 0..1
    float cents = 0.0f;         // tuning of the partials against A = 440 Hz, -50..+50
    bool singleNote = false;
    int32_t noteNumber = -1;        // MIDI note of the single note, -1 when none
    std::array<float, 12> chroma{}; // pitch-class profile from C; sums to 1 once the analysis got that far
};

/** Krumhansl-Kessler probe-tone ratings, index 0 = tonic. */
inline constexpr std::array<float, 12> majorKeyProfile{6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f,
                                                       2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f};
inline constexpr std::array<float, 12> minorKeyProfile{6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f,
                                                       2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f};

/** Estimates the key from the first 90 seconds. channels holds numChannels pointers to
    numSamples samples each; the channels are mixed to mono. Non-finite samples read as silence.
    Allocates: call it on a background thread, never on the audio thread. */
KeyEstimate detectKey (const float* const* channels, int numChannels, int numSamples, double sampleRate);

/** Pearson correlation of the chroma with the profile rotated so that profile[0] lies on the
    tonic. The tonic is taken modulo 12; a flat or non-finite chroma or profile gives 0. */
float keyProfileCorrelation (const float chroma[12], const float profile[12], int tonic);

/** "C", "C#", "D", "Eb", ... for any pitch class, wrapped into 0..11. */
juce::String noteName (int pitchClass);

/** What the panels show for a key, transposed by the tuning in force (semitones); for example
    "A MIN / C MAJ +12c", "NOTE C5" or "NO CLEAR KEY". */
juce::String keyDisplayText (const KeyEstimate& key, float semitoneOffset);

} // namespace tsr
