#pragma once

#include "PatternStore.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace tsr
{

/** One pattern note due in a block, in transport beats. */
struct ScheduledNote
{
    double onBeat = 0.0;
    std::int32_t pad = 0;
    float velocity = 1.0f;
    double offBeat = 0.0;
};

/** One entry of the engine's per-block sequencer output list. */
struct SequencerEvent
{
    std::int32_t frame = 0;
    std::int32_t pad = 0;
    float velocity = 0.0f; // 1/127..1 for a note-on, 0 for a note-off
    bool on = true;
};

/** The step sequencer: 16 patterns, the playing and the queued pattern, grid, swing and
    humanise, the transport and record flags the engine publishes, and the audio thread's
    working lists for playback and recording.

    Threads:
    - The message thread creates patterns (getPattern, the only call that allocates), selects
      and clears them, edits their notes through PatternStore's atomic operations and writes
      the settings below; it reads the published positions.
    - The audio thread runs everything from applySwing down (the block step and the
      recorder) and alone owns the working lists (sounding notes, schedule, notes recorded
      this pass, held notes, the take). It reads the settings and patterns every block.
    - Shared values are atomics: settings, flags and positions, the current and the pending
      pattern and the published pattern pointers. A pattern is built completely before its
      pointer is published and lives until the model is destroyed, so the audio thread sees
      either null (nothing to play) or a whole pattern.

    Positions are transport times in beats; one beat is 960 ticks.
*/
class SequencerModel
{
public:
    static constexpr int numPatterns = 16;
    static constexpr int maxScheduled = 512;
    static constexpr int maxSounding = 256;
    static constexpr int maxRecordedThisPass = 64;
    static constexpr int maxOutputEvents = 512;
    static constexpr int maxBars = 999;

    SequencerModel();
    ~SequencerModel();

    SequencerModel (const SequencerModel&) = delete;
    SequencerModel& operator= (const SequencerModel&) = delete;

    // Settings, written by the message thread (swing and humanise by the processor each block).
    std::atomic<float> swing{50.0f};           // percent, 50 = straight
    std::atomic<float> humaniseTime{0.0f};     // 0..1
    std::atomic<float> humaniseVelocity{0.0f}; // 0..1
    std::atomic<bool> recQuantize{false};
    std::atomic<std::int32_t> division{2}; // grid division index 0..5

    // Transport and record flags, published state.
    std::atomic<bool> playing{false};
    std::atomic<bool> recordMode{false};  // REC
    std::atomic<bool> overdubMode{false}; // OVERDUB
    std::atomic<double> transportPosition{0.0};
    std::atomic<double> loopPosition{-1.0};
    std::atomic<double> beatsPerBar{4.0};
    std::atomic<std::int32_t> recordedCount{0};
    std::atomic<bool> takeActive{false};

    /** Index of the playing pattern. */
    std::atomic<std::int32_t> current{0};

    /** Pattern that starts at the next bar line; -1 = none. */
    std::atomic<std::int32_t> pending{-1};

    /** One bit per pad: its lane was already replaced since REC was last toggled. REC's own
        control empties it (so each arming replaces a lane once); OVERDUB leaves it alone, as
        OVERDUB never replaces lanes. */
    std::array<std::atomic<std::uint64_t>, PatternStore::numMaskWords> lanesCleared{};

    // Message thread --------------------------------------------------------------------

    /** The pattern, created on first use. Allocates: message thread only. */
    PatternStore& getPattern (int index);

    /** Makes the pattern exist, then plays it at once or queues it for the next bar line. */
    void selectPattern (int index, bool atOnce);

    /** Empties every existing pattern to one bar, selects pattern 0; returns the old pending. */
    int clearAllPatterns();

    // Any thread ------------------------------------------------------------------------

    /** The published pattern of an index (clamped), or null when it does not exist yet. */
    PatternStore* publishedPattern (int index) const noexcept;
    PatternStore* currentPattern() const noexcept;

    int ticksPerStep() const noexcept;

    /** Length of the current pattern in ticks, 1..4194303; beats per bar <= 0 counts as 4. */
    std::int32_t patternLengthTicks (double beatsPerBarToUse) const noexcept;
    static std::int32_t patternLengthTicks (const PatternStore* pattern, double beatsPerBarToUse) noexcept;

    // Audio thread ----------------------------------------------------------------------

    /** The transport beat's position inside the pattern's current pass, 0..length. */
    double positionInLoop (double transportBeat) const noexcept;

    /** The swung position of a position inside the loop (beats). */
    double applySwing (double position) const noexcept;

    /** Appends the notes due in [blockStart, blockEnd) to the schedule from count on. */
    void scheduleBlock (double blockStart, double blockEnd, double tempo, int& count) noexcept;

    /** Appends note-offs for sounding notes that end before the block end. */
    void emitDueNoteOffs (double blockStart, double blockEnd, double beatsPerFrame, int blockLength,
                          SequencerEvent* events, int& count, int capacity) noexcept;

    /** Note-offs for every sounding note from the start of the list; returns how many. */
    int stopPlayback (SequencerEvent* events, int capacity) noexcept;

    void finishRecording (double transportBeat) noexcept;

    /** Moves the loop start and grows the pattern during a take; returns blockEnd - loopStart. */
    double extendWhileRecording (double blockStart, double blockEnd) noexcept;

    void recordNoteOn (int pad, float velocity, double transportBeat, double beatsPerBarToUse) noexcept;

    /** Completes the length of a held recorded note. The pad's trigger and loop mode values
        decide whether the hold sets the length (GATE or looping pads) or not (ONE SHOT). */
    void recordNoteOff (int pad, double transportBeat, double beatsPerBarToUse, float playMode,
                        float loopMode) noexcept;

    /** The block step while the transport plays: fills events (capacity maxOutputEvents) with
        the note-offs of a jump, due note-offs, the block's note-ons and the note-offs of notes
        that end inside it, switching to a pending pattern at the bar line. Returns the count;
        0 when the block has no frames or no forward speed. */
    int processBlock (double blockStart, int numFrames, double beatsPerFrame, double tempo,
                      double blockBeatsPerBar, SequencerEvent* events) noexcept;

    // Audio-thread state, read by the engine and by tests.
    std::span<const ScheduledNote, maxScheduled> getSchedule() const noexcept { return schedule; }
    double getLoopStart() const noexcept { return loopStart; }
    bool isRecording() const noexcept { return recording; }
    int numSounding() const noexcept { return soundingCount; }

private:
    struct SoundingNote
    {
        double offBeat = 0.0;
        std::int32_t pad = 0;
    };

    struct RecordedNote
    {
        std::int64_t pass = 0;
        std::int32_t pad = 0;
        std::int32_t slot = 0;
    };

    std::array<std::unique_ptr<PatternStore>, numPatterns> owned;
    std::array<std::atomic<PatternStore*>, numPatterns> published{};

    double loopStart = 0.0;
    bool recording = false;
    bool grew = false;
    std::int32_t barsAtTakeStart = 1;
    std::int32_t maxRecordedTick = -1;
    double lastBlockEnd = -1.0;

    std::array<SoundingNote, maxSounding> sounding{};
    int soundingCount = 0;
    std::array<ScheduledNote, maxScheduled> schedule{};
    std::array<RecordedNote, maxRecordedThisPass> recordedThisPass{};
    int recordedThisPassCount = 0;
    std::array<std::int32_t, numPatternLanes> heldSlot{};
    std::array<PatternWord, numPatternLanes> heldWord{};
    std::array<double, numPatternLanes> heldOnBeat{};

    double barLength() const noexcept;
    void beginTake() noexcept;
    void forgetHeldNotes() noexcept;
    void removeSounding (int index) noexcept;
    void removeRecordedThisPass (int index) noexcept;
    bool takeRecordedThisPass (std::int64_t pass, int pad, int slot) noexcept;
    void switchToPending (int expected) noexcept;
    void emitNoteOns (double blockStart, int numFrames, double beatsPerFrame, int scheduled,
                      SequencerEvent* events, int& count) noexcept;
};

} // namespace tsr
