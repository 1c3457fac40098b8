#pragma once

#include <cstdint>

namespace tsr
{

class SampleAsset;

/** One timed action of a block: made from a command, a MIDI message, the sequencer, note
    repeat or the count-in, sorted by frame and carried out at that frame. */
struct EngineEvent
{
    enum Kind : std::uint8_t
    {
        noteOn = 0,
        noteOff = 1,
        auditionStart = 2,
        auditionStop = 3,
        panic = 4,
        releasePad = 5,
        playheadQuery = 7
    };

    enum Source : std::int32_t
    {
        pointer = 0,
        keyboard = 1,
        midi = 2,
        sequencer = 3,
        noteRepeat = 4
    };

    // Note ids of the sources that have no MIDI note number of their own.
    static constexpr std::int32_t pointerNoteId = 1000;
    static constexpr std::int32_t keyboardNoteId = 1001;
    static constexpr std::int32_t sequencerNoteId = 1002;
    static constexpr std::int32_t noteRepeatNoteId = 1003;
    // In INSTRUMENT and 16 LEVELS play, plus the key index 0..15.
    static constexpr std::int32_t pointerKeyNoteId = 1100;
    static constexpr std::int32_t keyboardKeyNoteId = 1116;

    std::uint8_t kind = noteOn;
    std::int32_t frame = 0; // within the block; clamped into it before it acts
    std::int32_t pad = 0;   // pad row; the request id of a playhead query
    std::int32_t noteId = 0;
    float velocity = 0.0f;
    std::int32_t source = pointer;
    float pitchOffset = 0.0f;     // semitones
    SampleAsset* asset = nullptr; // audition start only
    std::int32_t start = 0;
    std::int32_t end = 0;
};

} // namespace tsr
