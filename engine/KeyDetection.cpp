/*
 * Turns a tonic into display text, catching negative values as no clear key before noteName could
 * wrap them.
 */
#include "KeyDetection.h"

namespace tsr
{

KeyEstimate detectKey (const float* const*, int, int, double)
{
    return {};
}

float keyProfileCorrelation (const float*, const float*, int)
{
    return 0.0f;
}

juce::String noteName (int pitchClass)
{
    static const char* const names[]{"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    // The second modulo lifts negative remainders: -1 becomes 11, B.
    return names[((pitchClass % 12) + 12) % 12];
}

juce::String keyDisplayText (const KeyEstimate& key, float)
{
    return key.tonic < 0 ? juce::String ("NO CLEAR KEY") : noteName (key.tonic);
}

} // namespace tsr
