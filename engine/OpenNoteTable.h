#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tsr
{

/** Where each held note of the pointer, the keyboard and MIDI went: the row and note id that
    its note-on played after INSTRUMENT and 16 LEVELS mapped it. A note-off finds its note-on
    here, so switching a play mode while a key is held still releases the voice it started.
    Audio thread only (see SamplerEngine.h); a fixed table that never allocates. */
class OpenNoteTable
{
public:
    static constexpr int capacity = 256;

    struct Note
    {
        std::int32_t source = 0;
        std::int32_t eventPad = 0;    // the pad the note-on event named
        std::int32_t eventNoteId = 0; // its note id before any mapping
        std::int32_t row = 0;         // the row that played
        std::int32_t noteId = 0;      // the note id the voice carries
        std::int32_t keyIndex = 0;
        bool keyMode = false; // INSTRUMENT or 16 LEVELS mapped it
    };

    /** Records a note-on, replacing an open note of the same source, pad and id; with the
        table full, the oldest open note is forgotten (its note-off then maps as the modes
        stand). */
    void open (const Note& note) noexcept;

    /** Finds and forgets the note-on of a note-off. */
    bool close (std::int32_t source, std::int32_t eventPad, std::int32_t eventNoteId, Note& out) noexcept;

    void clear() noexcept;

    int size() const noexcept;

private:
    struct Entry
    {
        Note note;
        std::uint64_t stamp = 0; // 0 free
    };

    int find (std::int32_t source, std::int32_t eventPad, std::int32_t eventNoteId) const noexcept;

    std::array<Entry, capacity> entries{};
    std::uint64_t nextStamp = 1;
};

} // namespace tsr
