/*
 * Times tsr::AssetPool::loadJob on one synthetic piece of music in six file formats, and analyse()
 * alone on the same samples held in memory. Each decode run gets its input from benchFile, which
 * reuses a file left in the temporary folder or encodes the output of music() there. That happens
 * before the timed loop, so synthesis and encoding never count. Both kinds of run report audio
 * seconds per measured second, so their figures compare directly.
 */
#include "engine/sample/AssetPool.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

// Decoding plus analysis of a 3-minute stereo 48 kHz file, as one loader thread does it, per format.
// The files are written once into a temporary folder: JUCE's writers for WAV, AIFF, FLAC and
// Ogg Vorbis, lame and opusenc (Debian packages) for MP3 and Opus.

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchSeconds = 180;

// Chords and a beat, so that the codecs and the analysis have something to chew on.
juce::AudioBuffer<float> music()
{
    // 48000 * 180 is 8,640,000 frames, well within int; as two channels of float that is about 69
    // MB.
    const int frames = (int)benchRate * benchSeconds;
    juce::AudioBuffer<float> audio (2, frames);
    // The fixed seed gives the same noise on every run. It must not be zero, because the three
    // xor-shift steps below would then yield zero for ever.
    uint32_t noise = 0x12345678u;
    for (int i = 0; i < frames; ++i)
    {
        const auto t = i / benchRate;
        // The time since the last beat restarts every 0.5 s, a tempo of 120 beats a minute. The
        // hit decays by exp (-40 * beat), so 0.1 s after a beat about 2 % of it is left.
        const auto beat = std::fmod (t, 0.5);
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const auto hit = std::exp (-beat * 40.0) * ((double)noise / 4294967296.0 - 0.5);
        for (int c = 0; c < 2; ++c)
        {
            // The left channel carries 220 Hz and the right 330 Hz, with 277.18 Hz in both. The
            // mix peaks at no more than 0.25 * 1.5 + 0.4 * 0.5 = 0.575, so the 16-bit files do not
            // clip.
            const auto tone = std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * c) * t) +
                              0.5 * std::sin (juce::MathConstants<double>::twoPi * 277.18 * t);
            audio.setSample (c, i, (float)(0.25 * tone + 0.4 * hit));
        }
    }
    return audio;
}

juce::File benchFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tsr-bench-assets");
        f.createDirectory();
        return f;
    }();
    return folder;
}

// The file for an extension, written on first use; an empty File when it could not be made.
juce::File benchFile (const juce::String& extension)
{
    // The name is the only key: after a change to music() or to the encoder settings, files
    // already in the folder are still used until they are deleted.
    const auto file = benchFolder().getChildFile ("music" + extension);
    if (file.existsAsFile())
        return file;

    // Reached only when a file has to be made, and then synthesised once per process for all the
    // formats.
    static const auto audio = music();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto write = [&] (const juce::File& target)
    {
        auto* format = formats.findFormatForFileExtension (target.getFileExtension());
        auto stream = target.createOutputStream();
        // The middle of the format's quality settings, or index 0 for a format that lists none.
        const auto quality = format->getQualityOptions().size() / 2;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), benchRate, 2, 16, {}, quality));
        if (writer == nullptr)
            return;
        // A writer that was created owns the stream and deletes it, so the unique_ptr gives it up
        // here. It does so only after the null check, since a failed creation leaves the stream
        // with the caller.
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    };

    if (extension == ".mp3" || extension == ".opus")
    {
        // Both external encoders read the same WAV file. The writer is destroyed when write()
        // returns, so the file is complete before an encoder opens it.
        const auto wav = benchFolder().getChildFile ("source.wav");
        if (!wav.existsAsFile())
            write (wav);
        juce::ChildProcess encoder;
        const auto started = extension == ".mp3"
                                 ? encoder.start ({"lame", "--quiet", "-b", "192", wav.getFullPathName(),
                                                   file.getFullPathName()})
                                 : encoder.start ({"opusenc", "--quiet", "--bitrate", "160",
                                                   wav.getFullPathName(), file.getFullPathName()});
        // An encoder that does not start, runs longer than two minutes or exits with an error
        // gives the empty File that makes the caller skip.
        if (!started || !encoder.waitForProcessToFinish (120000) || encoder.getExitCode() != 0)
            return {};
    }
    else
    {
        write (file);
    }
    return file.existsAsFile() ? file : juce::File();
}

void BM_DecodeAndAnalyse (benchmark::State& state, const char* extension)
{
    const auto file = benchFile (extension);
    if (file == juce::File())
    {
        state.SkipWithError ("the encoder for this format is not installed (scripts/install-deps.sh)");
        return;
    }

    for (auto _ : state)
    {
        // Each pass loads the file from the start, and a failed load ends the run with the
        // loader's own message.
        auto result = tsr::AssetPool::loadJob (file);
        if (result.asset == nullptr)
        {
            state.SkipWithError (result.error.toRawUTF8());
            return;
        }
        benchmark::DoNotOptimize (result.asset->bpm);
    }
    // Three passes are 540 s of audio, so 1.5 s of measured time would show as 360.
    state.counters["audio_s_per_s"] =
        benchmark::Counter ((double)benchSeconds * (double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = (double)file.getSize() / 1.0e6;
}
// The analysis alone, on the same audio: what the loader spends beyond decoding.
void BM_AnalyseOnly (benchmark::State& state)
{
    static const auto audio = music();
    for (auto _ : state)
    {
        // Each pass builds a new asset, so analyse() never meets one that an earlier pass has
        // analysed. Building it is part of the measured time.
        tsr::SampleAsset::Ptr asset = new tsr::SampleAsset (audio, benchRate, "music", {});
        asset->analyse();
        benchmark::DoNotOptimize (asset->bpm);
    }
    state.counters["audio_s_per_s"] =
        benchmark::Counter ((double)benchSeconds * (double)state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

// The fixed count of three passes replaces the library's own search for a count, which would call
// these slow functions repeatedly.
BENCHMARK (BM_AnalyseOnly)->Unit (benchmark::kMillisecond)->Iterations (3);
// The last argument is the extension with its dot, as benchFile appends it to the file name and
// compares it with ".mp3" and ".opus".
BENCHMARK_CAPTURE (BM_DecodeAndAnalyse, wav, ".wav")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (BM_DecodeAndAnalyse, aiff, ".aiff")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (BM_DecodeAndAnalyse, flac, ".flac")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (BM_DecodeAndAnalyse, ogg, ".ogg")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (BM_DecodeAndAnalyse, mp3, ".mp3")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (BM_DecodeAndAnalyse, opus, ".opus")->Unit (benchmark::kMillisecond)->Iterations (3);
