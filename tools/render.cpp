// Plays samples on pads through the instrument's engine and writes what it hears into a WAV
// file, so that a render can be judged with sox, numpy or the ear, and compared byte for byte:
//
//   tsr_render --out beat.wav --load A01=kick.wav --load A02=snare.wav --midi beat.mid
//   tsr_render --out beat.wav --load A01=kick.wav --steps "A01 x---x---x---x---" --swing 62
//
// Samples load through the asset pool into the sample pool and onto their pads, whose chains
// are made as a load makes them; MIDI reaches the engine as a host's block MIDI does, and a
// pattern plays on the engine's own transport. Nothing varies from run to run: no host, no
// clock, no device, so the same input gives the same file. See --help for every option.

#include "render/MidiScore.h"
#include "render/OfflineRenderer.h"
#include "render/RenderOptions.h"
#include "ToolArguments.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <memory>

namespace
{
constexpr int badOptions = 2;
constexpr int failed = 1;

int fail (const juce::String& message, int code)
{
    std::cerr << "tsr_render: " << message << std::endl;
    return code;
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (const juce::File& file, double rate, int bits)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk())
        return nullptr;
    // JUCE writes 32-bit WAV as IEEE float; no metadata chunk, as the instrument's renders.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, bits, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}

int run (const tsr::render::RenderOptions& options)
{
    using tsr::render::OfflineRenderer;

    tsr::render::MidiScore score;
    const bool playsMidi = options.midiFile != juce::File();
    if (playsMidi)
        if (const auto error = score.read (options.midiFile); error.isNotEmpty())
            return fail (error, failed);

    double bpm = options.bpm;
    if (bpm <= 0.0)
        bpm = score.getFirstTempo() >= 20.0 && score.getFirstTempo() <= 999.0 ? score.getFirstTempo() : 120.0;

    OfflineRenderer renderer (options.sampleRate);
    renderer.setTempo (bpm);

    for (const auto& load : options.loads)
        if (const auto error = renderer.loadSample (load.pad, load.file); error.isNotEmpty())
            return fail (error, failed);
    for (const auto& value : options.values)
        if (const auto error = renderer.setParam (value.pad, value.assignment, value.slotRow); error.isNotEmpty())
            return fail (error, badOptions);

    const auto tailFrames = renderer.frameOf (options.tailSeconds);
    std::int64_t frames = tailFrames;
    if (playsMidi)
        frames += renderer.frameOf (score.getEndSeconds()) + 1;
    else
    {
        const float swing = options.swing >= 0.0f                 ? options.swing
                            : options.pattern.getSwing() >= 0.0f ? options.pattern.getSwing()
                                                                  : 50.0f;
        if (!renderer.setPattern (options.pattern, options.loops, swing, tailFrames))
            return fail ("the pattern does not fit: with its tail it may last at most " +
                             juce::String (tsr::SequencerModel::maxBars) + " bars and play at most " +
                             juce::String (tsr::patternLaneSlots) + " notes on a pad",
                         badOptions);
        frames += renderer.patternFrames();
    }

    auto writer = createWriter (options.output, options.sampleRate, options.bits);
    if (writer == nullptr)
        return fail ("cannot write " + options.output.getFullPathName(), failed);
    if (!renderer.render (playsMidi ? &score : nullptr, frames, options.blockSize, *writer))
    {
        writer.reset();
        options.output.deleteFile();
        return fail ("cannot write " + options.output.getFullPathName(), failed);
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // The processor renders every block with flush-to-zero and denormals-are-zero on.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);

    const auto args = tsr::tools::toolArguments (argc, argv);
    if (tsr::tools::wantsUsage (args))
    {
        tsr::render::RenderOptions::printUsage();
        return args.isEmpty() ? badOptions : 0;
    }

    tsr::render::RenderOptions options;
    if (const auto error = options.parse (args); error.isNotEmpty())
        return fail (error + " (see --help)", badOptions);

    // The asset pool answers on the message thread: this thread is it.
    const juce::ScopedJuceInitialiser_GUI messageThread;
    return run (options);
}
