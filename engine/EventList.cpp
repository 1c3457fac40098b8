#include "EventList.h"

#include <algorithm>
#include <utility>

namespace tsr
{

bool EventList::append (const EngineEvent& event) noexcept
{
    if (count >= capacity)
        return false;
    events[(size_t)count++] = event;
    return true;
}

void EventList::sortByFrame() noexcept
{
    const auto earlier = [] (const EngineEvent& a, const EngineEvent& b) { return a.frame < b.frame; };
    if (std::is_sorted (events.begin(), events.begin() + count, earlier))
        return;

    // Bottom-up merge sort between the two lists: runs of width 1, 2, 4 … merged pairwise,
    // taking from the left run on ties so equal frames keep their order.
    auto* from = events.data();
    auto* to = scratch.data();
    for (int width = 1; width < count; width *= 2)
    {
        for (int lo = 0; lo < count; lo += 2 * width)
        {
            const int mid = std::min (lo + width, count);
            const int hi = std::min (lo + 2 * width, count);
            std::merge (from + lo, from + mid, from + mid, from + hi, to + lo, earlier);
        }
        std::swap (from, to);
    }
    if (from != events.data())
        std::copy (from, from + count, events.data());
}

} // namespace tsr
