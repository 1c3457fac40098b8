/*
 * Routes MIDI messages into note events for the block, and turns note events into started or
 * released voices. handleMidiEvent only appends events and remembers in noteMap which pad each
 * channel and note went to. noteOn and noteOff then map the event's pad to the row that sounds,
 * which INSTRUMENT and 16 LEVELS can change. noteOn stores that decision in openNotes and noteOff
 * takes it back, so a mode switched while a key is down does not strand its voice. The block's
 * timing must be set before either runs, because recording derives beat positions from it.
 */
#include "SamplerEngine.h"

#include "MidiRoom.h"
#include "engine/dsp/FxModule.h"

#include <algorithm>
#include <cmath>

namespace tsr
{

namespace
{
// Pad parameters that note handling reads, found by id so the table's order stays its own.
constexpr int loopModeParam = dsp::padParamRow ("loopmode");
constexpr int velToFilterParam = dsp::padParamRow ("veltofilter");
constexpr int chromaticParam = dsp::padParamRow ("chromatic");
constexpr int rootNoteParam = dsp::padParamRow ("rootnote");
constexpr int keyLowParam = dsp::padParamRow ("keylow");
constexpr int keyHighParam = dsp::padParamRow ("keyhigh");
constexpr int keyTrackParam = dsp::padParamRow ("keytrack");

// Notes played by hand. Sequencer and NOTE REPEAT notes are not live: their pad is already the
// final row, so they skip the key modes, the open-note table and the creation of new holds.
bool isLiveSource (int source) noexcept
{
    return source == EngineEvent::pointer || source == EngineEvent::keyboard || source == EngineEvent::midi;
}
} // namespace

//==============================================================================
bool SamplerEngine::padInKeyRange (int pad, int note) const noexcept
{
    const int row = PadTable::clampRow (pad);
    // Both ends belong to the range: with 36 and 48, note 48 plays and 49 does not. A low key
    // above the high key matches no note.
    return std::lround (pads.param (row, keyLowParam)) <= note &&
           note <= std::lround (pads.param (row, keyHighParam));
}

// Returns the pad, or -1 when no pad holds the note. The bank is set in both cases, since the KEYS
// fallback in handleMidiEvent searches it. With 16 pads per bank, a match at pad 37 gives position
// 5 in bank 2; if the channel selects the bank and is 0, the result is pad 5.
int SamplerEngine::padForNote (int note, int channel, int& bank) const noexcept
{
    // The first pad of the banks in use that holds the note gives the position and, unless
    // the channel or FOLLOW BANK choose another, the bank.
    const int numBanks = std::clamp (pads.getNumBanks(), 1, PadTable::maxBanks);
    int position = -1;
    bank = pads.getActiveBank();
    for (int p = 0; p < numBanks * PadTable::padsPerBank; ++p)
        if (mapping.padNotes[(size_t)p].load (std::memory_order_relaxed) == note)
        {
            position = p % PadTable::padsPerBank;
            bank = p / PadTable::padsPerBank;
            break;
        }

    // The channel outranks FOLLOW BANK, which moves only matches from the first bank; a note
    // assigned in a higher bank stays there.
    if (mapping.channelSelectsBank.load())
        bank = channel;
    else if (mapping.followBank.load() && bank == 0)
        bank = pads.getActiveBank();
    // A channel can lie beyond the banks in use: channel index 9 with 4 banks plays bank 3.
    bank = std::clamp (bank, 0, numBanks - 1);
    return position >= 0 ? bank * PadTable::padsPerBank + position : -1;
}

void SamplerEngine::handleMidiEvent (const juce::MidiMessage& message, int frame,
                                     juce::MidiBuffer& midiOutput, int startSample) noexcept
{
    const bool isNoteOn = message.isNoteOn();
    // The true argument makes a note-on with velocity 0 count as a note-off, as running-status
    // keyboards send it; isNoteOn is false for such a message.
    const bool isNoteOff = message.isNoteOff (true);
    if (isNoteOn || isNoteOff)
        midiActivity.fetch_add (1);

    // Bindings see every message, even a note-off that is about to release a mapped note, and may
    // call back into this engine's sink methods from here.
    const bool consumed = mapping.handleMidi (message, *this);

    const bool thru = !consumed && mapping.midiThru.load();
    const auto passThru = [&]
    {
        if (thru)
            midiRoom::add (midiOutput, midiBufferBytes, message, startSample + frame);
    };

    // System messages (0xf0 and up) carry no channel and are treated as channel 0. For messages
    // that are not notes, the clamped number merely keeps the index in bounds; the map entry is
    // used only by the note branches.
    const int status = message.getRawDataSize() > 0 ? message.getRawData()[0] : 0;
    const int channel = status < 0xf0 ? (status & 0x0f) : 0;
    const int note = std::clamp (message.getNoteNumber(), 0, noteMapNotes - 1);
    // One entry per channel and note, negative when no note is open. Channel 1, note 60 is entry
    // 188.
    auto& mapped = noteMap[(size_t)(channel * noteMapNotes + note)];

    // A note-off that finds the note it ends always releases it, whatever the input channel or
    // the bindings have come to say since its note-on; otherwise a GATE or looping pad would
    // ring until a panic. A binding that took the message still keeps it from passing through.
    if (isNoteOff && mapped >= 0)
    {
        EngineEvent e;
        e.kind = EngineEvent::noteOff;
        e.frame = frame;
        e.pad = mapped;
        e.noteId = note;
        e.source = EngineEvent::midi;
        // Clearing the entry makes a repeated note-off find nothing, so it cannot release a later
        // voice.
        mapped = -1;
        appendEvent (e);
        passThru();
        return;
    }

    if (consumed)
        return;

    // All Notes Off and All Sound Off are tested ahead of the input channel, so a panic works from
    // any channel.
    if (message.isController() &&
        (message.getControllerNumber() == 123 || message.getControllerNumber() == 120))
    {
        EngineEvent e;
        e.kind = EngineEvent::panic;
        e.frame = frame;
        e.source = EngineEvent::midi;
        appendEvent (e);
        passThru();
        return;
    }

    // A negative setting accepts all channels; otherwise it is compared with the zero-based
    // channel.
    const int inputChannel = mapping.inputChannel.load();
    if (inputChannel >= 0 && inputChannel != channel)
        return;

    if (isNoteOn)
    {
        int bank = 0;
        int pad = padForNote (note, channel, bank);

        // In tap-chop mode a pad note asks for the playhead instead of sounding. noteMap is left
        // alone, so the matching note-off opens and closes nothing.
        if (tapChopMode.load() != 0)
        {
            if (pad >= 0)
            {
                EngineEvent e;
                e.kind = EngineEvent::playheadQuery;
                e.frame = frame;
                e.pad = pad;
                e.source = EngineEvent::midi;
                appendEvent (e);
            }
            return;
        }

        float pitch = 0.0f;
        const int playMode = mapping.playMode.load();
        // Taken in KEYS mode, and in the other modes for a note that no pad holds.
        if (pad < 0 || playMode == (int)MidiMapping::PlayMode::keys)
        {
            const int locked = mapping.keysPad.load();
            const int keysPad = PadTable::clampPad (locked >= 0 ? locked : pads.getSelectedPad());
            // In PADS mode the keys pad answers unassigned notes only if it is chromatic; the
            // other modes play it regardless.
            const bool keysPlays =
                playMode != (int)MidiMapping::PlayMode::pads || pads.param (keysPad, chromaticParam) >= 0.5f;

            pad = -1;
            // When the keys pad does not take the note, the first other pad of the bank that is
            // chromatic, has a sample and covers the note gets it. The keys pad is skipped because
            // it has just been ruled out.
            if (keysPlays && padInKeyRange (keysPad, note))
                pad = keysPad;
            else
                for (int p = bank * PadTable::padsPerBank; p < (bank + 1) * PadTable::padsPerBank && pad < 0;
                     ++p)
                    if (p != keysPad && pads.param (p, chromaticParam) >= 0.5f && pads.hasSample (p) &&
                        padInKeyRange (p, note))
                        pad = p;
            if (pad < 0)
                return;
            // Semitones from the root, scaled by key tracking: note 67 over root 60 gives 7 at
            // full tracking and 3.5 at 0.5. Notes matched directly to a pad keep pitch 0.
            pitch = (float)(note - std::lround (pads.param (pad, rootNoteParam))) *
                    pads.param (pad, keyTrackParam);
        }

        // Stored at note-on so that the release goes to this pad even if the bank, play mode or
        // selected pad changes meanwhile.
        mapped = (std::int16_t)pad;
        EngineEvent e;
        e.kind = EngineEvent::noteOn;
        e.frame = frame;
        e.pad = pad;
        e.noteId = note;
        e.velocity = (float)message.getVelocity() / 127.0f;
        e.source = EngineEvent::midi;
        e.pitchOffset = pitch;
        appendEvent (e);
        passThru();
        return;
    }

    // A note-off that ends no note is dropped without thru.
    if (isNoteOff)
        return;

    // Other messages on the accepted channel, such as pitch bend and unbound controllers, have no
    // effect here beyond thru.
    passThru();
}

//==============================================================================
std::uint32_t SamplerEngine::nextRandomSeed() noexcept
{
    // A 32-bit xorshift step: cheap and free of locks. The state must never be zero, because zero
    // maps to itself; a non-zero state never reaches it.
    randomSeed ^= randomSeed << 13;
    randomSeed ^= randomSeed >> 17;
    randomSeed ^= randomSeed << 5;
    return randomSeed;
}

int SamplerEngine::midiNoteOfRow (int row) const noexcept
{
    // The reverse of padForNote: when channels select banks, row 37 sends pad 5's note, and
    // midiChannelOfRow supplies bank 2.
    const int index = mapping.channelSelectsBank.load() ? row % PadTable::padsPerBank : row;
    return mapping.padNotes[(size_t)PadTable::clampPad (index)].load (std::memory_order_relaxed);
}

int SamplerEngine::midiChannelOfRow (int row) const noexcept
{
    // Zero-based, so callers add 1 for JUCE. Banks past the sixteenth share the last channel.
    return mapping.channelSelectsBank.load() ? std::min (row / PadTable::padsPerBank, 15) : 0;
}

int SamplerEngine::countRowVoices (int row) const noexcept
{
    int n = 0;
    for (int i = 0; i < numPadVoices; ++i)
    {
        const auto& v = allocator.voice (i);
        n += VoiceAllocator::isUnfaded (v) && v.pad == row ? 1 : 0;
    }
    return n;
}

// Lowers the key's held count but stops at zero, which a plain subtraction would not when a
// note-off arrives without its note-on. A failed exchange reloads current, so the loop retests it.
void SamplerEngine::releaseKeyHeld (int keyIndex) noexcept
{
    auto& held = keyHeld[(size_t)keyIndex];
    int current = held.load();
    while (current > 0 && !held.compare_exchange_weak (current, current - 1))
    {
    }
}

void SamplerEngine::activateChains (int row, const float* params, float filterVariation, int vel127,
                                    int numSamples) noexcept
{
    auto* chain = padChain (row);
    if (chain == nullptr)
        return;

    // The capacity test keeps push_back from allocating on the audio thread. An already active
    // chain skips this setup, so its tail rings on through a new hit.
    if (!chain->active && activePads.size() < activePads.capacity())
    {
        chain->active = true;
        chain->silentFrames = 0;
        // A chain waking up drops old signal and jumps to the current parameters; otherwise stale
        // echoes or a glide from earlier settings would be heard.
        chain->clearBuffers (numSamples);
        chain->snapRamps (params);
        auto* slotChain = slotChainOfPad (row);
        const auto* sample = pads.row (row).publishedSample();
        const int slot = sample != nullptr ? sample->bankSlot.load() : -1;
        if (slotChain != nullptr && slot >= 0 && slot < PadTable::numSlotRows)
            slotChain->snapRamps (snapshotParams (PadTable::firstSlotRow + slot));
        activePads.push_back (row);
    }
    // Set on every hit, so the newest note decides the offset for the whole pad. Full velocity
    // takes nothing away; with the parameter at 0.5, velocity 64 lowers the offset by about 1.24
    // octaves.
    chain->filterOffset = filterVariation - 5.0f * params[velToFilterParam] * (1.0f - (float)vel127 / 127.0f);
}

// Null means that the row has no sample or the allocator gave no voice. By then the key display,
// open note, hold, recording, MIDI out and hit counters have been updated, so an empty pad still
// records and sends notes.
Voice* SamplerEngine::noteOn (int pad, int noteId, float velocity, int source, float pitchOffset, int frame,
                              int numSamples, juce::MidiBuffer& midiOutput, int startSample) noexcept
{
    const bool live = isLiveSource (source);
    int row = PadTable::clampPad (pad);
    const int keyIndex = row % PadTable::padsPerBank;
    // The note-off will arrive with the original pad and id, so these are kept as the lookup key
    // while row and noteId are rewritten.
    const int eventNoteId = noteId;
    float pitch = pitchOffset;

    bool keyMode = false;
    if (live)
    {
        if (instrument.load())
        {
            row = PadTable::clampPad (instrumentPad.load());
            // Octave 1 and key 3 with no key tuning add 15 semitones to the incoming offset.
            pitch += (float)(instrumentOct.load() * 12 + keyIndex) + keyTune[(size_t)keyIndex].load();
            keyMode = true;
        }
        else if (sixteenLevels.load())
        {
            row = PadTable::clampPad (sixteenPad.load());
            // Sixteen steps from 0.0625 to 1.0. In the tuning mode below, key 8 is unshifted and
            // the keys span -8 to +7 semitones.
            if (sixteenMode.load() == 0)
                velocity = (float)(keyIndex + 1) * 0.0625f;
            else
                pitch += (float)(keyIndex - 8);
            keyMode = true;
        }
        // All keys now share one row, so each needs its own id to be released separately. MIDI
        // notes already differ by note number.
        if (keyMode && source != EngineEvent::midi)
            noteId = (source == EngineEvent::keyboard ? EngineEvent::keyboardKeyNoteId
                                                      : EngineEvent::pointerKeyNoteId) +
                     keyIndex;
    }

    // Also overrides the 16 LEVELS velocity; patterns keep their recorded dynamics.
    if (fullLevel.load() && source != EngineEvent::sequencer)
        velocity = 1.0f;
    // Written as a negated comparison so that NaN becomes 0 as well.
    if (!(velocity >= 0.0f))
        velocity = 0.0f;
    // Quantised to MIDI steps with a floor of 1, since a MIDI note-on with velocity 0 means
    // note-off. 0.5 becomes 64, then about 0.504.
    const int vel127 = (int)std::clamp (std::lround (std::min (velocity, 1.0f) * 127.0f), 1L, 127L);
    velocity = (float)vel127 / 127.0f;

    if (keyMode)
    {
        keyVelocity[(size_t)keyIndex].store (velocity);
        keyHeld[(size_t)keyIndex].fetch_add (1);
        keyHits[(size_t)keyIndex].fetch_add (1);
    }
    if (live)
        openNotes.open ({source, pad, eventNoteId, row, noteId, keyIndex, keyMode});

    // Takes the first free hold; with all 32 in use the note plays once without repeating. The
    // pitch is stored before NOTE VARIATION is added below, so a repeat passing through here gets
    // the variation once, not twice.
    if (live && noteRepeat.load())
        for (auto& h : holds)
            if (!h.active)
            {
                h = {true, row, pad, noteId, source, velocity, pitch, -1.0, -1.0};
                break;
            }

    const bool rec = sequencer.recordMode.load() || sequencer.overdubMode.load();
    if (live && rec && !timing.playing)
    {
        // The first hit starts the internal transport with this frame on beat 0.
        internalPosition = timing.blockStart = -frame * timing.beatsPerSample;
        timing.playing = true;
        sequencer.transportPosition.store (0.0);
        sequencer.playing.store (true);
    }
    // Repeats are recorded like hand-played hits; sequencer notes are not, or a pattern would
    // record its own playback.
    if ((live || source == EngineEvent::noteRepeat) && rec && timing.playing)
        sequencer.recordNoteOn (row, velocity, timing.blockStart + frame * timing.beatsPerSample,
                                timing.beatsPerBar);

    if (source == EngineEvent::midi || source == EngineEvent::sequencer)
        bankHits[(size_t)(row / PadTable::padsPerBank)].fetch_add (1);
    // Notes that came from MIDI are not sent again here; thru handles those. A row whose note lies
    // outside 0 to 127 sends nothing.
    if (midiOut.load() && source != EngineEvent::midi)
        if (const int note = midiNoteOfRow (row); note >= 0 && note <= 127)
            midiRoom::add (midiOutput, midiBufferBytes,
                           juce::MidiMessage::noteOn (midiChannelOfRow (row) + 1, note, (juce::uint8)vel127),
                           startSample + frame);

    lastTriggerPad.store (row);
    lastTriggerVelocity.store (vel127);
    lastTriggerSource.store (source);
    triggerSerial.fetch_add (1);

    float attackScale = 1.0f, decayScale = 1.0f, filterVariation = 0.0f;
    const float amount = variationAmount.load();
    switch (variationTarget.load())
    {
        case variationTune:
            pitch += variationSemitones * amount;
            break;
        case variationDecay:
            decayScale = std::exp2 (variationDecayOctaves * amount);
            break;
        case variationAttack:
            attackScale = std::exp2 (variationAttackOctaves * amount);
            break;
        case variationFilter:
            filterVariation = variationFilterOctaves * amount;
            break;
        default:
            break;
    }

    auto& padRow = pads.row (row);
    padRow.hitCount.fetch_add (1);
    padRow.lastVelocity.store (velocity);
    auto* sample = padRow.publishedSample();
    if (sample == nullptr)
        return nullptr;

    // All hits on a row within one block share this copy, so an edit made mid-block takes effect
    // in the next one.
    const float* params = snapshotParams (row);
    VoiceRequest request;
    request.pad = row;
    request.voiceMode = (std::int32_t)std::clamp (std::lround (params[voiceModeParam]), 0L, 2L);
    request.globalPoly = globalPoly.load();
    request.chokeGroup = (std::int32_t)std::lround (params[chokeParam]);

    VoiceTrigger trigger;
    trigger.asset = sample;
    trigger.pad = row;
    trigger.noteId = noteId;
    trigger.velocity = velocity;
    trigger.regionStart = padRow.regionStart.load();
    trigger.regionEnd = padRow.regionEnd.load();
    trigger.loopStart = padRow.loopStart.load();
    trigger.loopEnd = padRow.loopEnd.load();
    trigger.pitchOffset = pitch;
    trigger.attackScale = attackScale;
    trigger.decayScale = decayScale;
    trigger.randomSeed = nextRandomSeed();

    auto* voice = allocator.start (request, trigger, params, clock);
    if (voice == nullptr)
        return nullptr;

    // Only after a voice has started, so a refused note does not wake the effects.
    activateChains (row, params, filterVariation, vel127, numSamples);
    padRow.voiceCount.store (countRowVoices (row));
    return voice;
}

void SamplerEngine::noteOff (int pad, int noteId, int source, int frame, juce::MidiBuffer& midiOutput,
                             int startSample) noexcept
{
    int row = PadTable::clampPad (pad);
    int voiceNoteId = noteId;

    if (isLiveSource (source))
    {
        OpenNoteTable::Note opened;
        int keyIndex = row % PadTable::padsPerBank;
        bool keyMode = false;
        if (openNotes.close (source, pad, noteId, opened))
        {
            // The note-on decided where this note went; the modes may have changed since.
            row = opened.row;
            voiceNoteId = opened.noteId;
            keyIndex = opened.keyIndex;
            keyMode = opened.keyMode;
        }
        else
        {
            // No open note matched, so the current modes have to decide the row, the same way
            // noteOn would.
            if (instrument.load())
            {
                row = PadTable::clampPad (instrumentPad.load());
                keyMode = true;
            }
            else if (sixteenLevels.load())
            {
                row = PadTable::clampPad (sixteenPad.load());
                keyMode = true;
            }
            // These ids must equal the ones noteOn assigns, or the voice search below finds
            // nothing.
            if (keyMode && source != EngineEvent::midi)
                voiceNoteId =
                    EngineEvent::pointerKeyNoteId + keyIndex + (source == EngineEvent::keyboard ? 16 : 0);
        }

        // Holds are matched by the pad of the original event, not the row it was mapped to. Ending
        // one also releases its sounding repeat, which carries the repeat id and would be missed
        // by the search further down.
        for (auto& h : holds)
        {
            if (!h.active || h.eventPad != pad || h.noteId != voiceNoteId)
                continue;
            h.active = false;
            for (int i = 0; i < numPadVoices; ++i)
            {
                auto& v = allocator.voice (i);
                if (!VoiceAllocator::isIdle (v) && v.pad == h.row && v.held &&
                    v.noteId == EngineEvent::noteRepeatNoteId)
                    v.noteOff();
            }
        }
        if (keyMode)
            releaseKeyHeld (keyIndex);
    }

    // A negative noteId releases every held voice of the row. The original argument is tested
    // because voiceNoteId may have been replaced. Voices already released are left alone.
    for (int i = 0; i < numPadVoices; ++i)
    {
        auto& v = allocator.voice (i);
        if (!VoiceAllocator::isIdle (v) && v.pad == row && v.held && (v.noteId == voiceNoteId || noteId < 0))
            v.noteOff();
    }

    // Uses the row found at note-on, so the recorded length belongs to the note that was recorded.
    if (isLiveSource (source) && timing.playing &&
        (sequencer.recordMode.load() || sequencer.overdubMode.load()))
        sequencer.recordNoteOff (row, timing.blockStart + frame * timing.beatsPerSample, timing.beatsPerBar,
                                 pads.param (row, playModeParam), pads.param (row, loopModeParam));

    // Sent whether or not a voice was released, so a pad without a sample still ends the note it
    // sent out.
    if (midiOut.load() && source != EngineEvent::midi)
        if (const int note = midiNoteOfRow (row); note >= 0 && note <= 127)
            midiRoom::add (midiOutput, midiBufferBytes,
                           juce::MidiMessage::noteOff (midiChannelOfRow (row) + 1, note, (juce::uint8)0),
                           startSample + frame);
}

} // namespace tsr
