#pragma once

#include "EngineEvent.h"

#include <array>
#include <cstddef>

namespace tsr
{

/** The events of one block: a fixed list that producers append to while there is room, then
    sorted by frame, keeping the order of appending among equal frames. Sorting merges through
    a second list owned here, so the audio thread never allocates for it. Audio thread only
    (see SamplerEngine.h). */
class EventList
{
public:
    static constexpr int capacity = 1024;

    void clear() noexcept { count = 0; }

    /** False, and the event is dropped, when the list is full. */
    bool append (const EngineEvent& event) noexcept;

    /** Stable ascending sort by frame. */
    void sortByFrame() noexcept;

    int size() const noexcept { return count; }
    bool isFull() const noexcept { return count >= capacity; }
    EngineEvent& operator[] (int index) noexcept { return events[(std::size_t)index]; }
    const EngineEvent& operator[] (int index) const noexcept { return events[(std::size_t)index]; }

private:
    std::array<EngineEvent, capacity> events{};
    std::array<EngineEvent, capacity> scratch{};
    int count = 0;
};

} // namespace tsr
