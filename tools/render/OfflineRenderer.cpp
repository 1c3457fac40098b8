/*
 * Plays pads or a step pattern through the engine, block by block, into an audio writer. Samples
 * are loaded first, since setting a slot parameter looks up the slot of the sample on the pad. The
 * tempo comes before the pattern, whose length in frames is worked out from it. render then starts
 * the transport if there is a pattern, feeds in the score's events and writes each block.
 */
#include "OfflineRenderer.h"

#include "engine/model/PadParamRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tsr::render
{

OfflineRenderer::OfflineRenderer (double sampleRate) : rate (sampleRate), engine (pads, sequencer, mapping)
{
    // Prepared for the largest block; render clamps its block size to the same limit.
    engine.prepare (rate, SamplerEngine::maxBlockSize);
}

OfflineRenderer::~OfflineRenderer() = default;

juce::String OfflineRenderer::loadSample (int pad, const juce::File& file)
{
    if (!file.existsAsFile())
        return file.getFullPathName() + " does not exist or is not a file.";
    if (!pool.isSupportedFile (file))
        return "Unsupported file type: " + file.getFileName();

    SampleAsset::Ptr asset;
    juce::String error;
    bool answered = false;
    // The callback writes to these locals by reference, so the method must not return before it
    // has run. Waiting in the dispatch loop ensures that, and means the caller has to be on the
    // message thread.
    pool.loadFile (file,
                   [&] (SampleAsset::Ptr loaded, const juce::String& why)
                   {
                       asset = loaded;
                       error = why;
                       answered = true;
                   });
    // The answer comes back on this thread's message loop, as it does in the instrument.
    while (!answered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    if (asset == nullptr)
        return error;

    const auto path = file.getFullPathName();
    // A file already in the bank keeps its slot, so two pads loading the same path share one.
    // Otherwise the first empty slot is taken; with none left, slot stays -1 and the sample still
    // goes onto the pad.
    int slot = banks.findSlotByPath (path);
    for (int s = 0; slot < 0 && s < SampleBankTable::numSlots; ++s)
    {
        const juce::ScopedLock sl (banks.getLock());
        if (banks.slot (s).state == LoadState::empty)
            slot = s;
    }
    if (slot >= 0)
        banks.setSlot (slot, {asset, path, file.getFileNameWithoutExtension(), false, LoadState::loaded, {}});

    pads.setPadSample (pad, asset, 0, asset->length);
    {
        const juce::ScopedLock sl (pads.getLock());
        pads.pad (pad).filePath = path;
        pads.pad (pad).samplePath = path;
    }
    return engine.ensurePadChains (pad);
}

juce::String OfflineRenderer::setParam (int pad, const juce::String& assignment, bool slotRow)
{
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const int index = paramIndexForId (id);
    if (index < 0 || !assignment.containsChar ('='))
        return "unknown parameter in " + assignment;

    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim().toStdString();
    char* end = nullptr;
    const float value = std::strtof (text.c_str(), &end);
    // The number must fill the whole text, so "12dB" is refused. strtof also accepts "nan" and
    // "inf", which the last test turns away.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite (value))
        return "not a number in " + assignment;

    int row = pad;
    if (slotRow)
    {
        // With slotRow the value goes to the row of the bank slot that the pad's sample sits in,
        // not to the pad's own row.
        const auto* sample = pads.row (pad).publishedSample();
        const int slot = sample != nullptr ? sample->bankSlot.load() : -1;
        if (slot < 0 || slot >= PadTable::numSlotRows)
            return "pad " + padCode (pad) + " has no sample in the pool, so no slot chain to set";
        row = PadTable::firstSlotRow + slot;
    }
    pads.setParam (row, index, value);
    return {};
}

void OfflineRenderer::setTempo (double bpm)
{
    engine.internalBpm.store (bpm);
}

bool OfflineRenderer::setPattern (const StepPattern& pattern, int passes, float swing, std::int64_t tailFrames)
{
    // Four quarter notes to a bar: 120 bpm at 48000 Hz gives 96000 frames.
    const double framesPerBar = 4.0 * 60.0 / engine.internalBpm.load() * rate;
    // Rounded up plus one spare bar: with 96000 frames to a bar, a 48000-frame tail takes two. The
    // cap keeps the conversion to int in range.
    const auto tailBars = (int)std::min<double> (std::ceil ((double)tailFrames / framesPerBar) + 1.0, 1e6);
    const auto bars = (std::int64_t)pattern.numBars() * passes;
    // The pattern runs on through the tail without notes, so it never starts a second pass
    // inside the render and no stop is needed, whatever the block size.
    if (bars + tailBars > SequencerModel::maxBars)
        return false;
    if (!pattern.writeInto (sequencer.getPattern (0), passes, (int)bars + tailBars))
        return false;

    sequencer.selectPattern (0, true);
    sequencer.swing.store (swing);
    // Counts the played bars without the tail, which the caller adds itself.
    patternLength = (std::int64_t)std::llround ((double)bars * framesPerBar);
    return true;
}

std::int64_t OfflineRenderer::frameOf (double seconds) const noexcept
{
    // Used for event positions as well as lengths, so both round alike. A score's last event falls
    // exactly on the frame of its end time, which is why the caller renders one frame more.
    return (std::int64_t)std::llround (seconds * rate);
}

bool OfflineRenderer::render (const MidiScore* score, std::int64_t frames, int blockSize,
                              juce::AudioFormatWriter& writer)
{
    blockSize = std::clamp (blockSize, 1, SamplerEngine::maxBlockSize);
    juce::AudioBuffer<float> block (2, SamplerEngine::maxBlockSize);
    juce::MidiBuffer midiOut;
    midiOut.ensureSize (8192);
    const HostTransport noHost; // the internal transport and tempo

    // Queued before the first block is processed, so the pattern starts with the render.
    if (patternLength > 0)
    {
        EngineCommand play;
        play.kind = EngineCommand::playFromStart;
        engine.pushCommand (play);
    }

    // Carries on from block to block, so each event is sent once.
    size_t next = 0;
    for (std::int64_t start = 0; start < frames; start += blockSize)
    {
        const int n = (int)std::min<std::int64_t> (blockSize, frames - start);
        auto& in = engine.midiInput();
        in.clear();
        // Offsets count from the block's start: at 48000 Hz an event at 0.5 seconds is frame
        // 24000, which in blocks of 512 lands at offset 448 of the block starting at 23552.
        if (score != nullptr)
            for (const auto& events = score->getEvents();
                 next < events.size() && frameOf (events[next].seconds) < start + n; ++next)
                in.addEvent (events[next].message, (int)(frameOf (events[next].seconds) - start));

        block.clear();
        midiOut.clear();
        engine.process (block.getWritePointer (0), block.getWritePointer (1), 0, n, midiOut, noHost);
        in.clear();

        // Stops at the first failed write, leaving the file incomplete for the caller to delete.
        if (!writer.writeFromAudioSampleBuffer (block, 0, n))
            return false;
    }
    return true;
}

} // namespace tsr::render
