#pragma once

#include "MidiScore.h"
#include "StepPattern.h"

#include "engine/SamplerEngine.h"
#include "engine/model/SampleBankTable.h"
#include "engine/sample/AssetPool.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

namespace tsr::render
{

/** An instrument without a host: the pad table, the sample pool, the sequencer, the MIDI
    mapping and the engine, built as the processor builds them, driven block by block on the
    calling thread, which plays both the message thread and the audio thread. Samples arrive
    through the asset pool, so the calling thread must own a message manager. */
class OfflineRenderer
{
public:
    explicit OfflineRenderer (double sampleRate);
    ~OfflineRenderer();

    /** Loads the file through the asset pool (from its cache when another pad named it),
        puts it into the sample pool's slot for that file, or the first empty one, and onto
        the pad, whose chains are then made. An empty text means success, else the sentence. */
    juce::String loadSample (int pad, const juce::File& file);

    /** Sets one value from "ID=VALUE" on the pad's row or, with slotRow, on the row of the
        pool slot that holds the pad's sample. An empty text means success. */
    juce::String setParam (int pad, const juce::String& assignment, bool slotRow);

    /** Tempo of the internal transport, which the tempo-synced effects and the sequencer follow. */
    void setTempo (double bpm);

    /** Writes the pattern into the sequencer's first pattern, passes times, with room after
        it for frames more of silence; playback starts with the first block. False when the
        pattern does not fit. */
    bool setPattern (const StepPattern& pattern, int passes, float swing, std::int64_t tailFrames);

    /** The pattern's passes in frames, 0 without a pattern. */
    std::int64_t patternFrames() const noexcept { return patternLength; }

    /** Renders frames frames in blocks of blockSize (1 … 4096), the score's messages at their
        frames, into the writer's two channels. False when the writer fails. */
    bool render (const MidiScore* score, std::int64_t frames, int blockSize, juce::AudioFormatWriter& writer);

    /** The frame of a time, as every block size sees it. */
    std::int64_t frameOf (double seconds) const noexcept;

private:
    double rate;
    PadTable pads;
    SequencerModel sequencer;
    MidiMapping mapping;
    SamplerEngine engine;
    AssetPool pool;
    SampleBankTable banks;
    std::int64_t patternLength = 0;
};

} // namespace tsr::render
