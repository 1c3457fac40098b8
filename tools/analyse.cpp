// Prints what the sample analysis finds in an audio file, so that it can be set beside other
// analysers' answers on the same file:
//
//   tsr_analyse <file>
//
// Output, one item per line: "rate <Hz>", "frames <n>", "tempo <bpm>", "confidence <0..1>",
// "key <text>", "transients <count>", then one "<frame> <seconds>" line per transient.
#include "engine/analysis/KeyDetection.h"
#include "engine/sample/SampleAsset.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <limits>
#include <memory>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: tsr_analyse <audio file>\n");
        return 2;
    }

    const auto file =
        juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        std::fprintf (stderr, "Cannot read %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }
    if (reader->lengthInSamples > std::numeric_limits<int>::max() - 64 || reader->numChannels < 1)
    {
        std::fprintf (stderr, "Cannot analyse %s: no channels or too long\n",
                      file.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto frames = (int)reader->lengthInSamples;
    const auto channels = (int)std::min (reader->numChannels, 2u);
    juce::AudioBuffer<float> audio (channels, frames);
    reader->read (&audio, 0, frames, 0, true, channels > 1);

    tsr::SampleAsset::Ptr asset =
        new tsr::SampleAsset (audio, reader->sampleRate, file.getFileNameWithoutExtension(), file);
    asset->bitsPerSample = (int)reader->bitsPerSample;
    asset->analyse();

    std::printf ("rate %.0f\n", asset->sampleRate);
    std::printf ("frames %d\n", asset->length);
    std::printf ("tempo %.2f\n", asset->bpm);
    std::printf ("confidence %.3f\n", (double)asset->bpmConfidence);
    std::printf ("key %s\n", tsr::keyDisplayText (asset->key, 0.0f).toRawUTF8());
    std::printf ("transients %d\n", (int)asset->transients.size());
    for (const auto frame : asset->transients)
        std::printf ("%d %.6f\n", frame, frame / asset->sampleRate);
    return 0;
}
