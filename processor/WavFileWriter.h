#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tsr
{

/** Writes a float buffer as a RIFF WAVE file through JUCE's WAV writer, with no metadata
    chunk: 32 gives IEEE float samples written unchanged, 16 gives 16-bit and any other value
    24-bit integer samples; 16 and 24 get triangular dither of one least significant step,
    from the same seed on every call, so the same buffer always writes the same file.

    The folders up to the target are created. The file is written beside the target and
    takes its place only when complete, so a failure never harms an existing file. Returns
    false with a sentence for the user in error: "Cannot create folder …", "Cannot write …",
    "The WAV writer does not support these settings." or "Write failed.". Any thread. */
bool writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits,
                   juce::String& error);

} // namespace tsr
