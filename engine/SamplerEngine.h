#pragma once

#include "AssetKeeper.h"
#include "EngineCommand.h"
#include "EngineEvent.h"
#include "EventList.h"
#include "HostTransport.h"
#include "OpenNoteTable.h"
#include "PlayheadReply.h"
#include "RecordFifo.h"
#include "VoiceAllocator.h"
#include "engine/dsp/FxChain.h"
#include "engine/midi/MidiMapping.h"
#include "engine/model/PadTable.h"
#include "engine/model/SequencerModel.h"
#include "engine/voice/Voice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tsr
{

/** The audio engine: turns commands, MIDI and pattern playback into voices, runs the pads'
    effect chains and writes the instrument's output.

    Threads and ownership
    ---------------------
    Three kinds of thread touch the engine. Everything else in engine/ refers to this.

    - The audio thread runs process() and everything it calls, including the MidiMapping::Sink
      operations that MIDI bindings reach from inside a block. It owns the voices, the event
      list, the note map, the open notes, the note-repeat holds, the count-in, the parameter
      snapshots and stamps, the active pad list and the chains' signal state. It never
      allocates, frees, locks or waits.
    - The message thread constructs and destroys the engine, writes the settings, pushes
      commands, reads replies and published state, creates chains (ensurePadChains) and
      frees what the audio thread has let go of (releaseUnusedAssets). prepare() runs on it
      while the audio thread is stopped, and may touch everything.
    - The processor's block start (on the audio thread) writes globalPoly, clipGuard,
      masterGain and hostPlaying.

    What crosses by FIFO: EngineCommand records from the message thread to the audio thread
    (512 slots, at most 511 waiting, at most 128 applied per block), PlayheadReply records
    back (64 slots). Each queue has exactly one producer and one consumer.

    What is shared without locks: the settings and the published state below (each its own
    atomic; counters only grow, the clip flag is a latch the editor clears); the pad table's
    rows (parameters, published sample, region, loop, order, meters); the sequencer's flags
    and patterns; the MIDI mapping's fields; the chain table, whose entries go from null to a
    fully prepared chain once and never back. A pad's sample-slot chain is published before
    its pad chain, so a visible pad chain implies a visible slot chain.

    The one lock: chainMutex guards the list that owns the chains. Only ensurePadChains and
    prepare take it, never the audio thread.

    Who frees what
    - Chains are created on the message thread, owned by chainOwners, never removed before the
      engine is destroyed (a silent chain is switched inactive, not freed).
    - Samples: a voice holds a counted reference to its sample and drops it on the audio thread
      when its note ends, is stolen or reset. Commands, the count-in and the pad rows carry
      plain pointers. The AssetKeeper holds, on the message thread, a reference to every
      sample in a queued command, every sample published on a pad row and every sample the
      pad table replaced or cleared (the table hands those over instead of dropping them), and
      lets go of one only once it is out of the audio thread's reach (no queued command, row,
      voice or count-in names it) and no block can still read it: no block ran while the
      keeper looked, or one that ended since has published. So a sample is never freed while
      the audio thread can reach it, the audio thread's reference is never the last one, and
      samples go whether or not blocks run. The keeper works in releaseUnusedAssets, which the
      processor calls on a timer.
    - The engine's own buffers are sized once, in the constructor and prepare. */
class SamplerEngine : public MidiMapping::Sink
{
public:
    static constexpr int numPadVoices = VoiceAllocator::numVoices;
    static constexpr int numAuditionVoices = 2;
    static constexpr int maxBlockSize = 4096;
    static constexpr int midiBufferBytes = 8192; // room made for a block's MIDI, in and out
    static constexpr int commandQueueSize = 512;
    static constexpr int maxCommandsPerBlock = 128;
    static constexpr int replyQueueSize = 64;
    static constexpr int numChainEntries = 2 * PadTable::numPads; // pad chains, then slot chains
    static constexpr int auditionChainId = PadTable::numRows;
    static constexpr int numNoteRepeatHolds = 32;
    static constexpr int numKeys = 16;
    static constexpr int maxClicksPerBlock = 64;
    static constexpr int numNoteRepeatDivisions = 12;
    static constexpr std::uint32_t firstRandomSeed = 48879;

    enum VariationTarget : std::int32_t
    {
        variationOff = 0,
        variationTune = 1,
        variationDecay = 2,
        variationAttack = 3,
        variationFilter = 4
    };

    /** NOTE VARIATION at its ends (-1 and +1): the tune moves by this many semitones, the
        attack and decay times by this many octaves of time (x8 and x4 at +1, an eighth and a
        quarter at -1), the filter by this many octaves. */
    static constexpr float variationSemitones = 12.0f;
    static constexpr float variationAttackOctaves = 3.0f;
    static constexpr float variationDecayOctaves = 2.0f;
    static constexpr float variationFilterOctaves = 4.0f;

    //==============================================================================
    // Settings: written by the message thread, the processor's block start or a MIDI binding;
    // the audio thread reads each where it uses it.

    std::atomic<bool> globalPoly{true};
    std::atomic<bool> fullLevel{false};
    std::atomic<bool> sixteenLevels{false};
    std::atomic<std::int32_t> sixteenMode{0}; // 0 steps are velocities, else tunings
    std::atomic<std::int32_t> sixteenPad{0};
    std::atomic<bool> instrument{false};
    std::atomic<std::int32_t> instrumentPad{0};
    std::atomic<std::int32_t> instrumentOct{0};
    std::array<std::atomic<float>, numKeys> keyTune{};
    std::atomic<bool> noteRepeat{false};
    std::atomic<std::int32_t> noteRepeatDiv{5};
    std::atomic<bool> midiOut{false};
    std::atomic<bool> clipGuard{true};
    std::atomic<float> masterGain{1.0f};
    std::atomic<double> internalBpm{120.0};
    std::atomic<std::int32_t> variationTarget{variationOff};
    std::atomic<float> variationAmount{0.0f};
    std::atomic<bool> metronome{false};
    std::atomic<std::int32_t> tapChopMode{0};

    //==============================================================================
    // Published state: written by the audio thread (hostPlaying by the processor), read by
    // the editor without locks.

    std::atomic<float> meterLeft{0.0f}, meterRight{0.0f};
    std::atomic<bool> clipped{false};
    std::atomic<std::int32_t> activeVoices{0};
    std::atomic<double> currentBpm{120.0};
    std::atomic<double> positionBeats{0.0};
    std::atomic<bool> hostPlaying{false};
    std::atomic<bool> playing{false};
    std::atomic<float> auditionPlayhead{-1.0f};
    std::atomic<std::int32_t> countInBeats{0};
    std::atomic<std::int32_t> midiActivity{0};
    std::atomic<std::int32_t> lastTriggerPad{-1};
    std::atomic<std::int32_t> lastTriggerVelocity{0};
    std::atomic<std::int32_t> lastTriggerSource{0};
    std::atomic<std::int32_t> triggerSerial{0};
    std::array<std::atomic<std::int32_t>, numKeys> keyHits{};
    std::array<std::atomic<float>, numKeys> keyVelocity{};
    std::array<std::atomic<std::int32_t>, numKeys> keyHeld{};
    std::array<std::atomic<std::int32_t>, PadTable::maxBanks> bankHits{};

    /** Set by the processor before audio starts; called by setHostParam on the audio thread. */
    std::function<void (int index, float value, bool relative, float delta)> hostParamCallback;

    SamplerEngine (PadTable& pads, SequencerModel& sequencer, MidiMapping& mapping);
    ~SamplerEngine() override;

    //==============================================================================
    // Message thread

    /** For a sample rate (0 or less reads as 44100); every buffer is sized for 4096-frame
        blocks whatever the host's block size. Silences every voice, lets go of held notes and
        NOTE REPEAT holds, and puts the rows' meters at rest. Only while the audio thread is
        stopped. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Creates and publishes the pad's chain and sample-slot chain when it has none yet, and
        keeps the pad's sample for the audio thread. Returns an empty text, or, when the
        chains' memory cannot be had, the sentence for the status line; the pad then plays
        without effects. */
    juce::String ensurePadChains (int pad);

    /** False, and the command is lost, when 511 commands are already waiting. */
    bool pushCommand (const EngineCommand& command);

    /** The oldest playhead reply, if any. */
    bool popReply (PlayheadReply& reply);

    /** Frees the samples the audio thread can no longer reach. The processor calls it from
        its timer; pushCommand, ensurePadChains and prepare call it too. */
    void releaseUnusedAssets();

    /** Samples the engine keeps for the audio thread. */
    int numKeptAssets() const noexcept { return keeper.numKept(); }

    /** The processor copies each host block's MIDI in here before calling process. */
    juce::MidiBuffer& midiInput() noexcept { return midiIn; }

    /** Chains created so far (pad and slot chains). Takes the chain lock. */
    int numChains() const;

    //==============================================================================
    // Audio thread

    /** Renders numSamples (at most 4096) frames from startSample into left and right, adding
        to what they hold; right may be null for a mono output. MIDI thru and MIDI out go into
        midiOutput, whose owner made room for midiBufferBytes in it; what does not fit is
        dropped (see MidiRoom.h). */
    void process (float* left, float* right, int startSample, int numSamples, juce::MidiBuffer& midiOutput,
                  const HostTransport& transport) noexcept;

    // MidiMapping::Sink, called from MIDI bindings inside a block.
    void setPadParam (int pad, int param, float value, bool relative, float delta) override;
    void setHostParam (int index, float value, bool relative, float delta) override;
    void triggerAction (int action, int arg, bool pressed) override;

    /** Routes one incoming MIDI message: bindings first, then panic controllers, the input
        channel, and the note routing of PADS, KEYS and SPLIT into events of the block. A
        note-off that ends a note still open in the note map releases it whatever the bindings
        and the input channel say. */
    void handleMidiEvent (const juce::MidiMessage& message, int frame, juce::MidiBuffer& midiOutput,
                          int startSample) noexcept;

    /** Whether the note lies in the row's LOW KEY … HI KEY range. */
    bool padInKeyRange (int pad, int note) const noexcept;

    /** Plays a note at a frame of the block; the started voice, or null. */
    Voice* noteOn (int pad, int noteId, float velocity, int source, float pitchOffset, int frame,
                   int numSamples, juce::MidiBuffer& midiOutput, int startSample) noexcept;

    void noteOff (int pad, int noteId, int source, int frame, juce::MidiBuffer& midiOutput,
                  int startSample) noexcept;

    /** Copies a row's parameters for this block on first use; later calls in the block keep
        the copy. Returns the copy. */
    const float* snapshotParams (int row) noexcept;

    //==============================================================================
    // Read access for the editor's displays and for tests (audio-thread state: read only
    // while the audio thread is stopped)

    const Voice& padVoice (int index) const noexcept { return allocator.voice (index); }
    const VoiceAllocator& voices() const noexcept { return allocator; }
    const Voice& auditionVoice (int index) const noexcept { return auditionVoices[(size_t)index & 1]; }
    dsp::FxChain* padChain (int pad) const noexcept;
    dsp::FxChain* slotChainOfPad (int pad) const noexcept;
    int numActivePads() const noexcept { return (int)activePads.size(); }
    double sampleRate() const noexcept { return rate; }
    std::uint64_t blockCount() const noexcept { return blockCounter; }
    int noteMapEntry (int channel, int note) const noexcept;
    int numOpenNotes() const noexcept { return openNotes.size(); }
    int numCommandsWaiting() const noexcept { return commands.numReady(); }
    /** Takes the oldest waiting command off the queue unapplied, so a test can read what the
        message thread sent; only while the audio thread is stopped. */
    bool popCommandForTesting (EngineCommand& command) noexcept { return commands.pop (command); }

    /** For tests of the long-running block counter. */
    void setBlockCountForTesting (std::uint64_t count) noexcept { blockCounter = count; }

    /** Makes chain creation fail as if memory ran out. */
    void failChainAllocationForTesting (bool fail) noexcept { failChainAllocation = fail; }

    /** Runs every chain alone instead of two at a time, for tests and benchmarks that compare
        the two ways (which give the same bits). Set while the audio thread is not rendering. */
    void pairChainsForTesting (bool pair) noexcept { pairChains = pair; }

    /** The length of a NOTE REPEAT division in beats, index clamped to 0 … 11. */
    static double noteRepeatBeats (int division) noexcept;

    /** The output stage's soft clipper: unchanged up to 0.891, then bending towards 1. */
    static float clipGuardCurve (float x) noexcept;

private:
    struct MetronomeClick
    {
        std::int32_t frame = 0;
        bool accent = false;
    };

    struct ClickVoice
    {
        float phase = 0.0f;
        float phaseStep = 0.0f;
        float amplitude = 0.0f;
        float level = 0.0f;
        float decay = 0.0f;
    };

    struct NoteRepeatHold
    {
        bool active = false;
        std::int32_t row = 0;
        std::int32_t eventPad = 0;
        std::int32_t noteId = 0;
        std::int32_t source = 0;
        float velocity = 0.0f;
        float pitchOffset = 0.0f;
        double nextOn = -1.0;
        double nextOff = -1.0;
    };

    struct CountIn
    {
        std::int32_t remainingBeats = 0;
        std::int32_t totalBeats = 0;
        bool active = false;
        double framesToNextBeat = 0.0;
        double framesPerBeat = 0.0;
        SampleAsset* auditionAsset = nullptr;
        std::int32_t auditionStart = 0;
        std::int32_t auditionEnd = 0;
        bool afterCountClicks = false;
        double afterCountPhase = 0.0;
        std::int32_t afterCountBeats = 0;
    };

    struct BlockTiming
    {
        double blockStart = 0.0; // beats
        double beatsPerSample = 0.0;
        double beatsPerBar = 4.0;
        bool playing = false;
    };

    static constexpr int noteMapChannels = 16;
    static constexpr int noteMapNotes = 128;

    // Command drain and event dispatch.
    void applyCommands() noexcept;
    void appendEvent (const EngineEvent& event) noexcept { events.append (event); }
    void dispatchEvent (EngineEvent& event, int numSamples, juce::MidiBuffer& midiOutput,
                        int startSample) noexcept;
    void renderVoices (int from, int to, float* left, float* right) noexcept;
    void startAudition (const EngineEvent& event) noexcept;
    void panicAll() noexcept;
    void pushReply (std::int32_t requestId) noexcept;
    float soundingAuditionPosition() const noexcept;
    void cancelCountIn() noexcept;

    // Note handling helpers.
    int padForNote (int note, int channel, int& bank) const noexcept;
    void releaseKeyHeld (int keyIndex) noexcept;
    int midiNoteOfRow (int row) const noexcept;
    int midiChannelOfRow (int row) const noexcept;
    void activateChains (int row, const float* params, float filterVariation, int vel127,
                         int numSamples) noexcept;
    int countRowVoices (int row) const noexcept;
    std::uint32_t nextRandomSeed() noexcept;

    // Timed services around the event walk: the sequencer, note repeat, the clicks.
    void sequencerStep (int numSamples) noexcept;
    void scheduleNoteRepeat (double position, double beatsPerSample, int numSamples) noexcept;
    void scheduleClicks (bool isPlaying, double blockStart, double beatsPerSample, int numSamples) noexcept;
    void addClick (int frame, bool accent, int numSamples) noexcept;
    void renderClicks (float* left, float* right, int numSamples) noexcept;

    // After the event walk: the active pads' chains, the audition bus, the output stage, and
    // what the block publishes about its voices.
    void mixActiveChains (float* left, float* right, int numSamples) noexcept;
    void planChains() noexcept;
    void runChains (bool slotChains, int numSamples) noexcept;
    void processAudition (float* left, float* right, int numSamples) noexcept;
    void outputStage (float* left, float* right, int numSamples, bool monoOutput) noexcept;
    void publishVoices() noexcept;

    PadTable& pads;
    SequencerModel& sequencer;
    MidiMapping& mapping;

    VoiceAllocator allocator;

    std::array<Voice, numAuditionVoices> auditionVoices;
    std::int32_t auditionCounter = 0;
    std::unique_ptr<dsp::FxChain> auditionChain;
    std::vector<float> auditionLeft, auditionRight;
    std::int32_t auditionedSlot = -1;
    bool auditionChainActive = false;
    std::int32_t auditionSilentFrames = 0;

    double rate = 44100.0;
    VoiceClock clock;
    std::array<float, PadTable::maxBanks> bankTunes{}; // copied from the pad table every block

    mutable std::mutex chainMutex;
    std::vector<std::unique_ptr<dsp::FxChain>> chainOwners; // guarded by chainMutex
    std::array<std::atomic<dsp::FxChain*>, numChainEntries> chainTable{};
    bool failChainAllocation = false;

    std::vector<std::int32_t> activePads;

    /** What an active pad's chains run over this block: its sample-slot chain (when its
        sample has a pool slot with effects on) and its pad chain, each with its row, order and
        transport. Planned for every pad first, so the chains can run two at a time. */
    struct ChainJob
    {
        dsp::FxChain* chain = nullptr;
        dsp::FxPairSide pad;
        std::uint64_t padOrder = 0;
        dsp::FxTransport padTransport;
        dsp::FxChain* slotChain = nullptr;
        int slotRow = -1;
        dsp::FxPairSide slot;
        std::uint64_t slotOrder = 0;
        dsp::FxTransport slotTransport;
    };
    std::vector<ChainJob> chainJobs;                         // capacity: 416 pads
    std::array<std::int16_t, PadTable::numPads> jobOfPad{}; // this block's job of each active pad
    bool pairChains = true;

    // Block stamps: the block counter runs on 64 bits so it never wraps in a session.
    std::vector<std::uint64_t> snapshotStamp; // 544 rows
    std::vector<std::uint64_t> renderStamp;   // 416 pads
    std::vector<std::uint64_t> playheadStamp; // 416 pads
    std::vector<std::uint64_t> playheadVoiceStamp;
    std::vector<std::array<float, numPadParams>> snapshots; // 544 rows
    std::vector<float> monoScratch;
    std::uint64_t blockCounter = 0;
    BlockTiming timing;

    std::array<float, numPadParams> defaultParams{};

    EventList events;
    std::array<SequencerEvent, SequencerModel::maxOutputEvents> sequencerOutput{};

    RecordFifo<EngineCommand, commandQueueSize> commands;
    RecordFifo<PlayheadReply, replyQueueSize> replies;
    std::uint64_t commandsPushed = 0;  // message thread
    std::uint64_t commandsApplied = 0; // audio thread

    CountIn countIn;
    juce::MidiBuffer midiIn;
    std::array<std::int16_t, noteMapChannels * noteMapNotes> noteMap{};
    OpenNoteTable openNotes;
    std::array<NoteRepeatHold, numNoteRepeatHolds> holds{};

    double internalPosition = 0.0;
    double freeRunningBeats = 0.0;
    bool lastBlockPlaying = false;
    bool lastBlockHostPlaying = false;

    std::array<MetronomeClick, maxClicksPerBlock> clicks{};
    int numClicks = 0;
    ClickVoice clickVoice;

    float outputGain = 1.0f;
    float peakHoldLeft = 0.0f, peakHoldRight = 0.0f;

    std::uint32_t randomSeed = firstRandomSeed;
    dsp::FxTransport fxTransport;

    AssetKeeper keeper;

    JUCE_DECLARE_NON_COPYABLE (SamplerEngine)
};

} // namespace tsr
