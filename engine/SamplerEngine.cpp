/*
 * Turns queued commands, MIDI, sequencer steps and note repeats into one list of timed events, and
 * renders voices between them. Commands enter through pushCommand and are taken at the start of
 * process; replies travel back through a second queue. Voices write into their pad's effect chain
 * or straight to the output, after which chains, auditions, clicks and the output stage follow in
 * that order. Chains are built outside the audio callback and handed over through atomic pointers,
 * and the keeper is told at each block which samples are still in use. prepare must run before
 * process, since it sets the rate that everything else derives from.
 */
#include "SamplerEngine.h"

#include "MidiRoom.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tsr
{

SamplerEngine::SamplerEngine (PadTable& padTable, SequencerModel& sequencerModel, MidiMapping& midiMapping)
    : pads (padTable), sequencer (sequencerModel), mapping (midiMapping)
{
    for (auto& entry : chainTable)
        entry.store (nullptr);
    // The vectors get their room here, so that adding entries later does not have to allocate
    // while there is space.
    chainOwners.reserve ((size_t)numChainEntries);
    activePads.reserve ((size_t)PadTable::numPads);
    chainJobs.reserve ((size_t)PadTable::numPads);
    // All ones stands for no block, so the first request for each row in a block takes a fresh
    // copy.
    snapshotStamp.assign ((size_t)PadTable::numRows, ~std::uint64_t{0});
    renderStamp.assign ((size_t)PadTable::numPads, ~std::uint64_t{0});
    playheadStamp.assign ((size_t)PadTable::numPads, ~std::uint64_t{0});
    playheadVoiceStamp.assign ((size_t)PadTable::numPads, 0);
    snapshots.assign ((size_t)PadTable::numRows, {});
    monoScratch.assign ((size_t)maxBlockSize, 0.0f);
    auditionLeft.assign ((size_t)maxBlockSize, 0.0f);
    auditionRight.assign ((size_t)maxBlockSize, 0.0f);
    auditionChain = std::make_unique<dsp::FxChain> (auditionChainId);
    noteMap.fill (-1);
    for (size_t i = 0; i < defaultParams.size(); ++i)
        defaultParams[i] = padParamTable[i].defaultValue;
    // The clock keeps a pointer to this array; process rewrites the values in place at every
    // block, so the voices see new tunings without the pointer changing.
    clock.bankTunes = bankTunes.data();
    midiIn.ensureSize (midiBufferBytes);
    pads.setAudioReaderAttached (true);
}

SamplerEngine::~SamplerEngine()
{
    midiIn.clear();
    pads.setAudioReaderAttached (false);
}

//==============================================================================
void SamplerEngine::prepare (double sampleRate, int /*maximumBlockSize*/)
{
    // Also true for a rate that is not a number, which fails the comparison and becomes 44100.
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    clock.sampleRate = rate;
    fxTransport.sampleRate = rate;

    allocator.prepare (rate);
    for (auto& v : auditionVoices)
        v.prepare (rate);

    // Chains are prepared for maxBlockSize and not for the host's figure, because process clamps
    // every block to that same limit.
    auditionChain->prepare (rate, maxBlockSize);
    auditionChainActive = false;
    auditionSilentFrames = 0;
    auditionedSlot = -1;

    {
        // The lock keeps the list steady against ensurePadChains adding to it meanwhile.
        const std::lock_guard<std::mutex> lock (chainMutex);
        for (auto& chain : chainOwners)
            chain->prepare (rate, maxBlockSize);
    }

    // The voices are silent now; without a block to follow, the rows would keep showing them.
    for (int r = 0; r < PadTable::numRows; ++r)
        pads.row (r).clearMeters();

    activePads.clear();
    for (auto& h : holds)
        h.active = false;
    noteMap.fill (-1);
    openNotes.clear();
    midiIn.ensureSize (midiBufferBytes);

    lastBlockPlaying = false;
    countIn.remainingBeats = 0;
    countIn.afterCountClicks = false;
    countIn.active = false;
    countIn.auditionAsset = nullptr;
    countInBeats.store (0);
    numClicks = 0;
    clickVoice = {};
    // Multiplied in once per frame, this factor falls to 1/e in 12 ms whatever the rate; at 48 kHz
    // that is 576 frames.
    clickVoice.decay = (float)std::exp (-83.3333 / rate);
    peakHoldLeft = peakHoldRight = 0.0f;

    // The voices dropped their samples just now, here on the message thread.
    keeper.resetAudioSide();
    keeper.release (pads, true);
}

// Builds both chains before either is published, so a failed allocation leaves the pad with none.
// The test and the stores are not under one lock, so calls for the same pad must come from one
// thread at a time.
juce::String SamplerEngine::ensurePadChains (int pad)
{
    const int p = PadTable::clampPad (pad);
    juce::String error;

    // The pad's own entry is stored last, so finding it set means that the slot entry is set as
    // well.
    if (chainTable[(size_t)p].load (std::memory_order_acquire) == nullptr)
    {
        try
        {
            if (failChainAllocation)
                throw std::bad_alloc();

            auto slotChain = std::make_unique<dsp::FxChain> (p + PadTable::numPads);
            slotChain->prepare (rate, maxBlockSize);
            auto padChain = std::make_unique<dsp::FxChain> (p);
            padChain->prepare (rate, maxBlockSize);

            // Taken before the moves below, which leave the unique pointers empty.
            auto* slotRaw = slotChain.get();
            auto* padRaw = padChain.get();
            {
                // The owners are recorded before the pointers go into the table, so a chain that
                // the audio side can see already has its owner.
                const std::lock_guard<std::mutex> lock (chainMutex);
                chainOwners.push_back (std::move (slotChain));
                chainOwners.push_back (std::move (padChain));
            }
            // Release order makes the finished, prepared chain visible to whoever loads the
            // pointer with acquire. The slot chain goes first, as the test above relies on it.
            chainTable[(size_t)(PadTable::numPads + p)].store (slotRaw, std::memory_order_release);
            chainTable[(size_t)p].store (padRaw, std::memory_order_release);
        }
        catch (const std::bad_alloc&)
        {
            // Whatever was built is freed on the way out; the pad keeps playing without effects.
            error = "Not enough memory for the effects of pad " + padCode (p) + ": it plays without effects.";
        }
    }

    // Runs on every call, whether chains were built, already there or refused.
    keeper.release (pads);
    return error;
}

// Counts two for each pad that has its chains; the audition chain is held apart and not included.
int SamplerEngine::numChains() const
{
    const std::lock_guard<std::mutex> lock (chainMutex);
    return (int)chainOwners.size();
}

// Null until ensurePadChains has succeeded for the pad, and callers treat that as playing without
// effects. It takes no lock, so the audio callback can use it.
dsp::FxChain* SamplerEngine::padChain (int pad) const noexcept
{
    return chainTable[(size_t)PadTable::clampPad (pad)].load (std::memory_order_acquire);
}

dsp::FxChain* SamplerEngine::slotChainOfPad (int pad) const noexcept
{
    return chainTable[(size_t)(PadTable::numPads + PadTable::clampPad (pad))].load (
        std::memory_order_acquire);
}

// False means the queue was full and the command is dropped.
bool SamplerEngine::pushCommand (const EngineCommand& command)
{
    if (!commands.push (command))
        return false;

    // Numbers the accepted commands from the sending side. The queue keeps their order and
    // applyCommands counts each one it takes, so the same number means the same command on both
    // sides. Counting a refused push would shift the two apart.
    ++commandsPushed;
    if (command.asset != nullptr)
    {
        keeper.keep (command.asset, commandsPushed);
        keeper.release (pads);
    }
    return true;
}

bool SamplerEngine::popReply (PlayheadReply& reply)
{
    return replies.pop (reply);
}

void SamplerEngine::releaseUnusedAssets()
{
    keeper.release (pads);
}

// The map is flat, one run of noteMapNotes entries per channel; out-of-range arguments read the
// nearest valid entry.
int SamplerEngine::noteMapEntry (int channel, int note) const noexcept
{
    return noteMap[(size_t)(std::clamp (channel, 0, noteMapChannels - 1) * noteMapNotes +
                            std::clamp (note, 0, noteMapNotes - 1))];
}

//==============================================================================
const float* SamplerEngine::snapshotParams (int row) noexcept
{
    // One index for both the stamp and the copy, so an out-of-range row reads the clamped
    // row's values instead of running off the arrays.
    const int r = PadTable::clampRow (row);
    auto& snapshot = snapshots[(size_t)r];
    // Copied at the first request in a block and reused after that, so every voice and effect of a
    // row sees the same values even if a control moves while the block renders.
    if (snapshotStamp[(size_t)r] != blockCounter)
    {
        snapshotStamp[(size_t)r] = blockCounter;
        pads.row (r).copyValues (snapshot);
    }
    return snapshot.data();
}

//==============================================================================
void SamplerEngine::applyCommands() noexcept
{
    EngineCommand c;
    // The limit is tested before pop, so a command beyond it stays in the queue for the next block
    // instead of being taken and lost.
    for (int n = 0; n < maxCommandsPerBlock && commands.pop (c); ++n)
    {
        ++commandsApplied;
        const std::int32_t source =
            c.source == EngineCommand::keyboardSource ? EngineEvent::keyboard : EngineEvent::pointer;
        EngineEvent e;
        // Commands carry no time of their own, so they take effect at the first frame of the
        // block.
        e.frame = 0;
        e.source = source;
        e.pad = c.pad;

        switch (c.kind)
        {
            case EngineCommand::noteOn:
            case EngineCommand::noteOff:
                e.kind = c.kind == EngineCommand::noteOn ? EngineEvent::noteOn : EngineEvent::noteOff;
                // All pointer notes share one id and all keyboard notes another, so a note-off
                // finds its note by pad and source.
                e.noteId = source == EngineEvent::keyboard ? EngineEvent::keyboardNoteId
                                                           : EngineEvent::pointerNoteId;
                e.velocity = c.kind == EngineCommand::noteOn ? c.velocity : 0.0f;
                appendEvent (e);
                break;

            case EngineCommand::auditionStart:
                e.kind = EngineEvent::auditionStart;
                e.asset = c.asset;
                e.start = c.start;
                e.end = c.end;
                appendEvent (e);
                break;

            case EngineCommand::auditionStop:
                e.kind = EngineEvent::auditionStop;
                appendEvent (e);
                // Cancelled at once, while the stop itself waits in the event list; otherwise a
                // waiting count-in could still start its audition.
                cancelCountIn();
                break;

            case EngineCommand::panic:
                e.kind = EngineEvent::panic;
                appendEvent (e);
                break;

            case EngineCommand::releasePad:
                e.kind = EngineEvent::releasePad;
                appendEvent (e);
                break;

            case EngineCommand::sequencerPlay:
                sequencer.playing.store (true);
                break;

            case EngineCommand::playFromStart:
                // The position is reset before playing is set, so whoever sees the transport
                // running also finds it at the start.
                internalPosition = 0.0;
                sequencer.transportPosition.store (0.0);
                sequencer.playing.store (true);
                break;

            case EngineCommand::sequencerStop:
                sequencer.playing.store (false);
                break;

            case EngineCommand::countInAudition:
            {
                // Whatever is being auditioned fades while the count runs.
                e.kind = EngineEvent::auditionStop;
                appendEvent (e);
                // The test for finite comes first, because clamp would let a value that is not a
                // number through.
                const double bpm = std::clamp (std::isfinite (c.bpm) ? c.bpm : 120.0, 20.0, 400.0);
                countIn.auditionAsset = c.asset;
                countIn.auditionStart = c.start;
                countIn.auditionEnd = c.end;
                // At 120 bpm and 48 kHz a beat lasts 24000 frames.
                countIn.framesPerBeat = 60.0 / bpm * rate;
                // A negative count becomes zero beats.
                countIn.totalBeats = countIn.remainingBeats = std::max (0, c.count);
                countIn.active = true;
                countIn.framesToNextBeat = 0.0;
                countIn.afterCountClicks = false;
                // No voice holds the sample during the count, so the keeper has to be told of it
                // separately.
                keeper.publishCountIn (c.asset);
                break;
            }

            case EngineCommand::playheadQuery:
                e.kind = EngineEvent::playheadQuery;
                appendEvent (e);
                break;

            case EngineCommand::rewind:
                // Ignored while the sequencer runs, so the position cannot jump under it;
                // playFromStart is the command that does both.
                if (!sequencer.playing.load())
                {
                    internalPosition = 0.0;
                    sequencer.transportPosition.store (0.0);
                }
                break;

            default:
                break;
        }
    }
}

void SamplerEngine::cancelCountIn() noexcept
{
    countIn.remainingBeats = 0;
    countIn.afterCountClicks = false;
    countIn.active = false;
    countInBeats.store (0);
    // The asset pointer stays until a new count-in replaces it; only an active count-in
    // starts an audition from it, so it is out of reach from here.
    keeper.publishCountIn (nullptr);
}

void SamplerEngine::pushReply (std::int32_t requestId) noexcept
{
    replies.push ({requestId, soundingAuditionPosition()});
}

// Fading voices do not count, so a replaced audition stops being reported as soon as its fade
// begins. The result is -1 when none is left.
float SamplerEngine::soundingAuditionPosition() const noexcept
{
    float position = -1.0f;
    for (const auto& v : auditionVoices)
        if (VoiceAllocator::isUnfaded (v))
            position = (float)v.playhead();
    return position;
}

// Uses two voices in turn, so the previous audition can fade in one while the new one begins in
// the other. A third start within one fade takes over the first voice again.
void SamplerEngine::startAudition (const EngineEvent& event) noexcept
{
    for (auto& v : auditionVoices)
        if (VoiceAllocator::isUnfaded (v))
            v.fadeOut();

    auto& voice = auditionVoices[(size_t)(auditionCounter & 1)];
    ++auditionCounter;

    // Samples that lie in no slot row give -1, and a null sample is handled the same way.
    const int slot = event.asset != nullptr ? event.asset->bankSlot.load() : -1;
    auditionedSlot = slot >= 0 && slot < PadTable::numSlotRows ? slot : -1;

    VoiceTrigger trigger;
    trigger.asset = event.asset;
    trigger.pad = -1;
    trigger.noteId = -1;
    trigger.velocity = 1.0f;
    // The loop bounds equal the region, and forceOneShot has it play through regardless.
    trigger.regionStart = trigger.loopStart = event.start;
    trigger.regionEnd = trigger.loopEnd = event.end;
    trigger.forceOneShot = true;
    trigger.raw = true;
    trigger.randomSeed = 1;
    // Starting replaces whatever the voice held, which is how it is reset to idle first.
    voice.start (trigger, defaultParams.data(), clock);
}

// Voices are faded and not cut, then the held keys and open notes are forgotten so that nothing
// starts again by itself.
void SamplerEngine::panicAll() noexcept
{
    for (int i = 0; i < numPadVoices; ++i)
        allocator.voice (i).fadeOut();
    for (auto& v : auditionVoices)
        v.fadeOut();
    for (auto& h : holds)
        h.active = false;
    noteMap.fill (-1);
    openNotes.clear();
    for (auto& k : keyHeld)
        k.store (0);
    // An armed count-in would otherwise start its audition after the panic.
    cancelCountIn();
}

void SamplerEngine::dispatchEvent (EngineEvent& event, int numSamples, juce::MidiBuffer& midiOutput,
                                   int startSample) noexcept
{
    switch (event.kind)
    {
        case EngineEvent::noteOn:
            noteOn (event.pad, event.noteId, event.velocity, event.source, event.pitchOffset, event.frame,
                    numSamples, midiOutput, startSample);
            break;
        case EngineEvent::noteOff:
            noteOff (event.pad, event.noteId, event.source, event.frame, midiOutput, startSample);
            break;
        case EngineEvent::auditionStart:
            startAudition (event);
            break;
        case EngineEvent::auditionStop:
            for (auto& v : auditionVoices)
                v.fadeOut();
            break;
        case EngineEvent::panic:
            panicAll();
            break;
        case EngineEvent::releasePad:
            // Fades every voice of the pad, whichever note or source started it.
            for (int i = 0; i < numPadVoices; ++i)
                if (allocator.voice (i).pad == event.pad)
                    allocator.voice (i).fadeOut();
            break;
        case EngineEvent::playheadQuery:
            // For a query the pad field carries the request id, which goes back with the position
            // so the sender can match the answer.
            pushReply (event.pad);
            break;
        default:
            break;
    }
}

// Renders frames from up to but not including to, counted from the start of the block. Two events
// on the same frame give an empty range, which returns at once.
void SamplerEngine::renderVoices (int from, int to, float* left, float* right) noexcept
{
    if (from >= to)
        return;
    const int n = to - from;

    for (int i = 0; i < numPadVoices; ++i)
    {
        auto& v = allocator.voice (i);
        if (VoiceAllocator::isIdle (v))
            continue;
        const int pad = PadTable::clampPad (v.pad);
        auto* chain = v.pad >= 0 ? padChain (pad) : nullptr;
        float* outL = left + from;
        float* outR = right + from;
        // The chain's buffers span the whole block, so they take the same offset as the output. An
        // inactive chain is passed by and the voice goes straight to the output.
        if (chain != nullptr && chain->active)
        {
            outL = chain->leftBuffer() + from;
            outR = chain->rightBuffer() + from;
        }
        v.render (outL, outR, n, snapshotParams (pad), clock);
        // Marks the pad as having had a sounding voice in this block.
        renderStamp[(size_t)pad] = blockCounter;
    }

    for (auto& v : auditionVoices)
        if (!VoiceAllocator::isIdle (v))
            v.render (auditionLeft.data() + from, auditionRight.data() + from, n, defaultParams.data(),
                      clock);
    auditionPlayhead.store (soundingAuditionPosition());
}

//==============================================================================
void SamplerEngine::process (float* left, float* right, int startSample, int numSamples,
                             juce::MidiBuffer& midiOutput, const HostTransport& transport) noexcept
{
    // The first step of the block, paired with publishBlockEnd as the last, so the keeper can tell
    // when a block is under way.
    keeper.publishBlockStart();
    // The scratch and chain buffers hold maxBlockSize frames, so a longer block would run past
    // them.
    numSamples = std::clamp (numSamples, 0, maxBlockSize);
    ++blockCounter;
    // From here on left and right start at the block's own first frame, and event frames count
    // from there too.
    left += startSample;
    if (right != nullptr)
        right += startSample;
    else
    {
        // A mono host still gets two sides: the right one lands here, and outputStage is told so
        // by comparing the pointer.
        std::fill_n (monoScratch.begin(), numSamples, 0.0f);
        right = monoScratch.data();
    }

    events.clear();
    const bool hostIsPlaying = transport.hasInfo && transport.isPlaying;
    applyCommands();

    for (int b = 0; b < PadTable::maxBanks; ++b)
        bankTunes[(size_t)b] = pads.bankTune (b);

    // A host tempo of 1 or less is taken as missing, and the internal one is used instead.
    const double bpm = transport.hasInfo && transport.bpm > 1.0 ? transport.bpm : internalBpm.load();
    clock.bpm = bpm;
    fxTransport.bpm = bpm;
    currentBpm.store (bpm);
    // 120 bpm at 48 kHz gives 2 / 48000, or one beat in 24000 frames.
    timing.beatsPerSample = bpm / 60.0 / rate;
    timing.playing = hostIsPlaying || sequencer.playing.load();
    // The host's position belongs to the start of its buffer, so an offset of 480 frames adds 0.02
    // beats at 120 bpm and 48 kHz.
    timing.blockStart =
        hostIsPlaying ? transport.ppqPosition + startSample * timing.beatsPerSample : internalPosition;
    timing.beatsPerBar =
        transport.hasInfo && transport.quarterNotesPerBar > 0.0 ? transport.quarterNotesPerBar : 4.0;

    for (const auto metadata : midiIn)
    {
        const int p = metadata.samplePosition;
        // Positions count from the start of the host's buffer; messages outside this block's part
        // of it are skipped.
        if (p < startSample || p >= startSample + numSamples)
            continue;
        // Longer messages (system exclusive) would make the message allocate; no binding or
        // note reads them, so they only pass through.
        if (metadata.numBytes > 3)
        {
            if (mapping.midiThru.load())
                midiRoom::add (midiOutput, midiBufferBytes, metadata.data, metadata.numBytes, p);
            continue;
        }
        handleMidiEvent (juce::MidiMessage (metadata.data, metadata.numBytes, (double)p), p - startSample,
                         midiOutput, startSample);
    }

    sequencerStep (numSamples);
    // While stopped, note repeat follows a beat count that never pauses, so held pads repeat
    // without a transport.
    scheduleNoteRepeat (timing.playing ? timing.blockStart : freeRunningBeats, timing.beatsPerSample, numSamples);
    scheduleClicks (timing.playing, timing.blockStart, timing.beatsPerSample, numSamples);

    // The sources above append one after another, so the list is not in time order yet. The loop
    // below needs it sorted: an event earlier than the last one would set from back and render
    // frames twice.
    events.sortByFrame();

    for (const int pad : activePads)
    {
        // Cleared before the voices write, or the last block's audio would sound again.
        if (auto* chain = padChain (pad))
            chain->clearBuffers (numSamples);
        snapshotParams (pad);
    }
    std::fill_n (auditionLeft.begin(), numSamples, 0.0f);
    std::fill_n (auditionRight.begin(), numSamples, 0.0f);
    // Sounding pads get their values before the first event; a pad whose voice starts later in the
    // block is copied at its first use.
    for (int i = 0; i < numPadVoices; ++i)
    {
        const auto& v = allocator.voice (i);
        if (!VoiceAllocator::isIdle (v) && v.pad >= 0)
            snapshotParams (v.pad);
    }

    int from = 0;
    // Cuts the block at each event, so a note starts on its exact frame: events at 100 and 300 in
    // a block of 512 render 0 to 100, 100 to 300 and 300 to 512.
    for (int i = 0; i < events.size(); ++i)
    {
        auto& e = events[i];
        // The inner maximum keeps the bounds valid when the block is empty; events are then still
        // carried out at frame 0.
        e.frame = std::clamp (e.frame, 0, std::max (numSamples - 1, 0));
        renderVoices (from, e.frame, left, right);
        dispatchEvent (e, numSamples, midiOutput, startSample);
        from = e.frame;
    }
    renderVoices (from, numSamples, left, right);

    // Auditions and clicks join after the pad chains, so pad effects do not touch them, but the
    // output stage covers the whole mix.
    mixActiveChains (left, right, numSamples);
    processAudition (left, right, numSamples);
    renderClicks (left, right, numSamples);
    outputStage (left, right, numSamples, right == monoScratch.data());

    publishVoices();

    const double advance = numSamples * timing.beatsPerSample;
    // The internal position stands still while the host plays, since the host's own position is
    // used then.
    if (!hostIsPlaying && sequencer.playing.load())
    {
        internalPosition += advance;
        sequencer.transportPosition.store (internalPosition);
    }
    freeRunningBeats += advance;
    // The position at the end of the block, which is where the next one starts.
    positionBeats.store (timing.playing ? timing.blockStart + advance : internalPosition);
    lastBlockPlaying = timing.playing;
    lastBlockHostPlaying = hostIsPlaying;
    playing.store (timing.playing);

    // The count tells the keeper how far the command queue has been worked off, in the same
    // numbering as commandsPushed.
    keeper.publishBlockEnd (commandsApplied);
}

void SamplerEngine::publishVoices() noexcept
{
    int count = 0;
    for (int i = 0; i < numPadVoices; ++i)
    {
        const auto& v = allocator.voice (i);
        // Idle voices are published too, so the keeper learns that a voice has let go of its
        // sample.
        keeper.publishVoice (i, v.asset.get());
        if (VoiceAllocator::isIdle (v) || v.pad < 0)
            continue;
        ++count;
        const int pad = PadTable::clampPad (v.pad);
        // The first voice of a pad in this block is taken as it comes, then any allocated later
        // replaces it. With stamps 7, 12 and 9 the row ends up showing the playhead of 12.
        if (playheadStamp[(size_t)pad] != blockCounter || v.allocationStamp > playheadVoiceStamp[(size_t)pad])
        {
            playheadStamp[(size_t)pad] = blockCounter;
            playheadVoiceStamp[(size_t)pad] = v.allocationStamp;
            pads.row (pad).playhead.store ((float)v.playhead());
        }
    }
    for (int i = 0; i < numAuditionVoices; ++i)
        keeper.publishVoice (numPadVoices + i, auditionVoices[(size_t)i].asset.get());
    activeVoices.store (count);
}

} // namespace tsr
