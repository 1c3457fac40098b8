/*
 * Matches note-offs to their note-ons by linear search over a fixed array. A stamp of 0 marks an
 * entry free, and rising stamps record age, so nothing is ever shifted.
 */
#include "OpenNoteTable.h"

namespace tsr
{

int OpenNoteTable::find (std::int32_t source, std::int32_t eventPad, std::int32_t eventNoteId) const noexcept
{
    for (int i = 0; i < capacity; ++i)
    {
        const auto& e = entries[(std::size_t)i];
        // Freed entries keep their old note, so the stamp must be tested too.
        if (e.stamp != 0 && e.note.source == source && e.note.eventPad == eventPad &&
            e.note.eventNoteId == eventNoteId)
            return i;
    }
    return -1;
}

void OpenNoteTable::open (const Note& note) noexcept
{
    int slot = find (note.source, note.eventPad, note.eventNoteId);
    if (slot < 0)
    {
        // A free entry, else the oldest.
        slot = 0;
        for (int i = 0; i < capacity; ++i)
        {
            const auto& e = entries[(std::size_t)i];
            if (e.stamp == 0)
            {
                slot = i;
                break;
            }
            // Reached only while no free entry has turned up; in a full table the lowest stamp
            // wins.
            if (e.stamp < entries[(std::size_t)slot].stamp)
                slot = i;
        }
    }
    // A reused slot gets a fresh stamp too, so a repeated note-on becomes the newest.
    entries[(std::size_t)slot] = {note, nextStamp++};
}

bool OpenNoteTable::close (std::int32_t source, std::int32_t eventPad, std::int32_t eventNoteId,
                           Note& out) noexcept
{
    const int slot = find (source, eventPad, eventNoteId);
    // Without a match, out stays untouched.
    if (slot < 0)
        return false;
    out = entries[(std::size_t)slot].note;
    entries[(std::size_t)slot].stamp = 0;
    return true;
}

void OpenNoteTable::clear() noexcept
{
    for (auto& e : entries)
        e.stamp = 0;
}

int OpenNoteTable::size() const noexcept
{
    int n = 0;
    for (const auto& e : entries)
        n += e.stamp != 0 ? 1 : 0;
    return n;
}

} // namespace tsr
