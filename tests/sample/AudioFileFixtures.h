#pragma once

#include "engine/sample/AssetPool.h"
#include "support/ChildOutput.h"
#include "support/MessagePump.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tsr::test
{

/** Sample files built at test time, so their content is known: channel c holds a sine of
    toneHz (c) at half scale. */
class AudioFileFixtures
{
public:
    static double toneHz (int channel) { return channel == 0 ? 440.0 : channel == 1 ? 660.0 : 990.0; }

    static juce::AudioBuffer<float> tones (int channels, int frames, double rate)
    {
        juce::AudioBuffer<float> audio (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (
                    c, i,
                    0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * toneHz (c) * i / rate));
        return audio;
    }

    /** Writes through JUCE's writer for the file's extension (.wav .aiff .flac .ogg). */
    static void write (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate,
                       int bits = 16)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (file.getFileExtension());
        file.deleteFile();
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), rate, (unsigned int)audio.getNumChannels(), bits, {}, 0));
        if (writer == nullptr)
            return;
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    /** Runs an outside encoder; an empty text when it succeeded, else what went wrong. */
    static juce::String run (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (!process.start (command))
            return command[0] + " could not be started: run scripts/install-deps.sh";
        const auto output = readAllOutput (process);
        return process.getExitCode() == 0 ? juce::String() : command[0] + " failed: " + output;
    }

    /** MP3 through lame and Opus through opusenc, from a 16-bit WAV of the audio. */
    static juce::String encode (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        const auto wav = file.withFileExtension (".source.wav");
        write (wav, audio, rate);
        const auto path = file.getFullPathName();
        const auto result =
            file.hasFileExtension ("mp3")
                ? run ({"lame", "--quiet", "-b", "192", wav.getFullPathName(), path})
                : run ({"opusenc", "--quiet", "--bitrate", "160", wav.getFullPathName(), path});
        wav.deleteFile();
        return result;
    }

    /** Waits on the message thread for one load through the pool. */
    static AssetPool::LoadResult load (AssetPool& pool, const juce::File& file)
    {
        auto result = std::make_shared<AssetPool::LoadResult>();
        auto done = std::make_shared<bool> (false);
        pool.loadFile (file,
                       [result, done] (SampleAsset::Ptr asset, const juce::String& error)
                       {
                           *result = {asset, error};
                           *done = true;
                       });
        pumpMessagesUntil ([done] { return *done; }, 30000);
        return *result;
    }

    static void writeBytes (const juce::File& file, const std::vector<juce::uint8>& bytes)
    {
        // Written through a stream: replaceWithData deletes the file when given no bytes.
        file.deleteFile();
        juce::FileOutputStream (file).write (bytes.data(), bytes.size());
    }

    static std::vector<juce::uint8> readBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return {data, data + block.getSize()};
    }
};

} // namespace tsr::test
