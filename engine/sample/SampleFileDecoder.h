#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace tsr
{

/** Registers the formats the instrument reads: JUCE's basic set, except that FLAC, Ogg Vorbis
    and Opus are read by our own readers on the same libraries. */
void registerSampleFormats (juce::AudioFormatManager& manager);

/** The audio of a file as the instrument takes it in, or the sentence that says why not. */
struct DecodedSampleFile
{
    juce::AudioBuffer<float> audio; // one or two channels, wild values silenced
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    juce::String error; // empty on success
    bool abandoned = false;

    bool succeeded() const noexcept { return error.isEmpty() && !abandoned; }
};

/** Decodes a sample file the one way every reader of sample files here does: the asset pool's
    loader threads and the command-line tools. It may run on any thread and needs no message
    loop. At most the first two channels of at most 20 minutes are kept; every sample that is
    not strictly between -64 and +64 (and every NaN) becomes 0. A WAV or AIFF file cut short
    gives the whole frames it holds. Errors, for the file /x/kick.wav:
      "File not found: /x/kick.wav" (also for an empty path or a folder)
      "Unsupported format (.xyz). Use WAV, AIFF, FLAC, MP3 or OGG."
      "Could not decode kick.wav (damaged or unsupported encoding)."
      "kick.wav contains no audio."
      "kick.wav is longer than 20 minutes."
      "Read error in kick.wav"
    shouldStop is asked between steps; when it answers true the decode is abandoned, with
    neither audio nor an error. */
DecodedSampleFile decodeSampleFile (const juce::File& file, const std::function<bool()>& shouldStop = {});

} // namespace tsr
