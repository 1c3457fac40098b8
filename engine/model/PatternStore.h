#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace tsr
{

/** One note packed into a 64-bit word, so that both threads can claim, replace and read
    notes with single atomic operations:

        bits  0-21  start tick within the pattern (960 ticks per beat)
        bits 22-41  length in ticks, 1 or more
        bits 42-48  velocity 1..127
        bit  49     muted
        bits 50-62  always 0
        bit  63     valid: set for every stored note, so a valid word is negative as int64

    A slot holding 0 is free. Writers store only valid words or 0.
*/
using PatternWord = std::uint64_t;

/** The unpacked form of a PatternWord that editors, the recorder and the writers use. */
struct NoteEvent
{
    std::int32_t start = 0;
    std::int32_t length = 1;
    std::int32_t velocity = 1;
    bool muted = false;

    bool operator== (const NoteEvent&) const = default;
};

constexpr int ticksPerBeat = 960;
constexpr int numPatternLanes = 416;
constexpr int patternLaneSlots = 512;
constexpr std::int32_t maxPatternStartTick = 4194303;
constexpr std::int32_t maxPatternLengthTicks = 1048575;

namespace patternWordBits
{
constexpr int lengthShift = 22;
constexpr int velocityShift = 42;
constexpr int mutedShift = 49;
constexpr PatternWord valid = PatternWord{1} << 63;
constexpr PatternWord muted = PatternWord{1} << mutedShift;
constexpr PatternWord startMask = (PatternWord{1} << 22) - 1;
constexpr PatternWord lengthMask = (PatternWord{1} << 20) - 1;
constexpr PatternWord velocityMask = (PatternWord{1} << 7) - 1;
} // namespace patternWordBits

/** Packs with start, length and velocity clamped into their fields' ranges. */
constexpr PatternWord packEvent (const NoteEvent& event) noexcept
{
    using namespace patternWordBits;
    const auto start = static_cast<PatternWord> (std::clamp (event.start, 0, maxPatternStartTick));
    const auto length = static_cast<PatternWord> (std::clamp (event.length, 1, maxPatternLengthTicks));
    const auto velocity = static_cast<PatternWord> (std::clamp (event.velocity, 1, 127));

    return start | (length << lengthShift) | (velocity << velocityShift) | (event.muted ? muted : 0) | valid;
}

constexpr std::int32_t startOfWord (PatternWord word) noexcept
{
    return static_cast<std::int32_t> (word & patternWordBits::startMask);
}

constexpr NoteEvent unpackEvent (PatternWord word) noexcept
{
    using namespace patternWordBits;
    return {startOfWord (word), static_cast<std::int32_t> ((word >> lengthShift) & lengthMask),
            static_cast<std::int32_t> ((word >> velocityShift) & velocityMask), (word & muted) != 0};
}

constexpr bool isValidWord (PatternWord word) noexcept
{
    return static_cast<std::int64_t> (word) < 0;
}

/** One sequencer pattern: its length in bars and, per pad, a lane of up to 512 notes.

    Threads: the message thread (editors, undo, project load) and the audio thread's recorder
    both write; the audio thread's scheduler reads every block. There is no lock: a free slot
    is claimed by a compare-and-swap from 0, a known slot is replaced by exchange (or by a
    compare-and-swap when an edit made meanwhile must win), lane counts only grow through
    compare-and-swap loops and are reset by exchange, mask bits change by atomic or / and.
    A writer publishes word, then count, then mask bit, so a reader that visits mask, count
    and words in that order may miss a note being added but never sees half of one.

    Every array is allocated here, once; nothing the audio thread calls allocates, except
    the list-returning snapshots, which are for the message thread.

    A lane outside 0..415 is ignored: operations on it do nothing and return -1, false or
    an empty list.
*/
class PatternStore
{
public:
    static constexpr int numMaskWords = (numPatternLanes + 63) / 64;

    /** An empty one-bar pattern. */
    PatternStore();

    PatternStore (const PatternStore&) = delete;
    PatternStore& operator= (const PatternStore&) = delete;

    /** Pattern length in bars, 1..999; changed by exchange. */
    std::atomic<std::int32_t> bars{1};

    /** Claims the first free slot of the lane for the packed event; -1 when the lane is full. */
    int addEvent (int lane, const NoteEvent& event) noexcept;

    /** Raises the lane's count to at least slot + 1 and sets its mask bit, after a writer has
        put a word into that slot by exchange. */
    void markSlotUsed (int lane, int slot) noexcept;

    void clearLane (int lane) noexcept;

    bool laneHasEvents (int lane) const noexcept;
    bool hasEvents() const noexcept;

    /** Every valid note of the lane (muted ones too) with its slot, stably sorted by start. */
    std::vector<std::pair<int, NoteEvent>> laneEvents (int lane) const;

    /** The raw words of slots 0..count - 1 with trailing words that are not valid removed. */
    std::vector<PatternWord> laneWords (int lane) const;

    /** Replaces the lane from such a list: at most 512 words, slot positions kept, words that
        are not valid stored as 0. */
    void setLaneWords (int lane, std::span<const PatternWord> newWords) noexcept;

    /** The lane's 512 slots for readers (empty when out of range); the scheduler scans them. */
    std::span<const std::atomic<PatternWord>> laneSlots (int lane) const noexcept;

    // Slot writes for writers that know the slot; a slot outside 0..511 is never written.
    PatternWord exchangeWord (int lane, int slot, PatternWord word) noexcept;
    bool compareAndSwapWord (int lane, int slot, PatternWord& expected, PatternWord word) noexcept;

    /** Number of slots to scan: every valid word of the lane lies below it; 0 when out of range. */
    int laneCount (int lane) const noexcept;

    /** Word i of the lane mask (bit l mod 64 of word l / 64 is lane l); 0 when out of range. */
    std::uint64_t laneMaskWord (int index) const noexcept;

private:
    std::unique_ptr<std::atomic<PatternWord>[]> words;
    std::unique_ptr<std::atomic<std::int32_t>[]> counts;
    std::array<std::atomic<std::uint64_t>, numMaskWords> laneMask{};

    std::atomic<PatternWord>* lane (int index) const noexcept;
    void raiseCount (int laneIndex, int atLeast) noexcept;
    void setMaskBit (int laneIndex, bool on) noexcept;
};

} // namespace tsr
