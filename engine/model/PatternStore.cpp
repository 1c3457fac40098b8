/*
 * Stores each lane as a fixed run of slots in one flat array, with a count and a mask bit per lane
 * that let readers skip unused parts. Adding a note claims a zero slot, then raises the count and
 * sets the bit; markSlotUsed does those last two steps for a caller that filled a slot through
 * exchangeWord or compareAndSwapWord. Scans load the count once and stay below it, so a word above
 * the count goes unseen. The private helpers index unchecked and rely on the public methods to
 * reject a bad lane first.
 */
#include "PatternStore.h"

#include <algorithm>

namespace tsr
{
namespace
{
bool laneInRange (int lane) noexcept
{
    return lane >= 0 && lane < numPatternLanes;
}

bool slotInRange (int slot) noexcept
{
    return slot >= 0 && slot < patternLaneSlots;
}
} // namespace

// make_unique value-initialises both arrays, so every slot starts at 0, which means free, and
// every count at 0.
PatternStore::PatternStore()
    : words (std::make_unique<std::atomic<PatternWord>[]> (numPatternLanes * patternLaneSlots)),
      counts (std::make_unique<std::atomic<std::int32_t>[]> (numPatternLanes))
{
}

// Lanes lie back to back: lane 2 begins at word 1024. The index must already be in range.
std::atomic<PatternWord>* PatternStore::lane (int index) const noexcept
{
    return words.get() + static_cast<std::size_t> (index) * patternLaneSlots;
}

void PatternStore::raiseCount (int laneIndex, int atLeast) noexcept
{
    auto& count = counts[static_cast<std::size_t> (laneIndex)];
    // A failed exchange reloads seen, so the loop ends either when this call has stored its value
    // or when another writer has reached atLeast: with a count of 5 and atLeast 9, a writer that
    // gets to 12 first leaves it at 12.
    auto seen = count.load();

    // A concurrent larger value wins; the count never goes down here.
    while (seen < atLeast && !count.compare_exchange_weak (seen, atLeast))
    {
    }
}

void PatternStore::setMaskBit (int laneIndex, bool on) noexcept
{
    // Lane 70 is bit 6 of mask word 1. The atomic or / and leaves the other 63 lanes of the word
    // alone even when they change at the same moment.
    const auto bit = std::uint64_t{1} << (laneIndex % 64);
    auto& maskWord = laneMask[static_cast<std::size_t> (laneIndex / 64)];

    if (on)
        maskWord.fetch_or (bit);
    else
        maskWord.fetch_and (~bit);
}

// With slots 0 and 1 taken and 2 free, the note lands in slot 2, the count becomes at least 3 and
// 2 is returned. Gaps left by removed notes are filled first, so slot order says nothing about
// time order.
int PatternStore::addEvent (int laneIndex, const NoteEvent& event) noexcept
{
    if (!laneInRange (laneIndex))
        return -1;

    const auto word = packEvent (event);
    auto* slots = lane (laneIndex);

    for (int slot = 0; slot < patternLaneSlots; ++slot)
    {
        // Reset for each slot, because a failed exchange overwrites expected with the word it
        // found.
        PatternWord expected = 0;

        // The plain load passes over taken slots cheaply; the exchange decides, since another
        // writer can fill the slot between the two.
        if (slots[slot].load() == 0 && slots[slot].compare_exchange_strong (expected, word))
        {
            raiseCount (laneIndex, slot + 1);
            setMaskBit (laneIndex, true);
            return slot;
        }
    }

    return -1;
}

void PatternStore::markSlotUsed (int laneIndex, int slot) noexcept
{
    if (!laneInRange (laneIndex) || !slotInRange (slot))
        return;

    raiseCount (laneIndex, slot + 1);
    setMaskBit (laneIndex, true);
}

void PatternStore::clearLane (int laneIndex) noexcept
{
    if (!laneInRange (laneIndex))
        return;

    auto* slots = lane (laneIndex);
    const auto count = laneCount (laneIndex);

    // Words go before the count, so a reader still using the old count meets free slots instead of
    // removed notes.
    for (int slot = 0; slot < count; ++slot)
        slots[slot].store (0);

    counts[static_cast<std::size_t> (laneIndex)].exchange (0);
    setMaskBit (laneIndex, false);
}

bool PatternStore::laneHasEvents (int laneIndex) const noexcept
{
    if (!laneInRange (laneIndex))
        return false;

    const auto* slots = lane (laneIndex);
    const auto count = laneCount (laneIndex);

    for (int slot = 0; slot < count; ++slot)
        if (isValidWord (slots[slot].load()))
            return true;

    return false;
}

// The mask only narrows the search. exchangeWord can empty a lane without clearing its bit, so a
// set bit still needs a look at the words.
bool PatternStore::hasEvents() const noexcept
{
    for (int maskIndex = 0; maskIndex < numMaskWords; ++maskIndex)
    {
        const auto mask = laneMask[static_cast<std::size_t> (maskIndex)].load();

        for (int bit = 0; bit < 64; ++bit)
            if ((mask >> bit) & 1u)
                if (laneHasEvents (maskIndex * 64 + bit))
                    return true;
    }

    return false;
}

std::vector<std::pair<int, NoteEvent>> PatternStore::laneEvents (int laneIndex) const
{
    std::vector<std::pair<int, NoteEvent>> events;

    if (!laneInRange (laneIndex))
        return events;

    const auto* slots = lane (laneIndex);
    const auto count = laneCount (laneIndex);

    for (int slot = 0; slot < count; ++slot)
        if (const auto word = slots[slot].load(); isValidWord (word))
            events.emplace_back (slot, unpackEvent (word));

    // Notes with equal starts stay in slot order, which keeps the result the same from call to
    // call.
    std::stable_sort (events.begin(), events.end(),
                      [] (const auto& a, const auto& b) { return a.second.start < b.second.start; });
    return events;
}

std::vector<PatternWord> PatternStore::laneWords (int laneIndex) const
{
    std::vector<PatternWord> result;

    if (!laneInRange (laneIndex))
        return result;

    const auto* slots = lane (laneIndex);
    const auto count = laneCount (laneIndex);

    for (int slot = 0; slot < count; ++slot)
        result.push_back (slots[slot].load());

    // Only the tail is trimmed. Free slots between notes stay in the list, so an index in it is
    // still the slot number that setLaneWords restores.
    while (!result.empty() && !isValidWord (result.back()))
        result.pop_back();

    return result;
}

void PatternStore::setLaneWords (int laneIndex, std::span<const PatternWord> newWords) noexcept
{
    if (!laneInRange (laneIndex))
        return;

    auto* slots = lane (laneIndex);
    const auto given = static_cast<int> (std::min<std::size_t> (newWords.size(), patternLaneSlots));
    // Covers old slots beyond the new list too: with a count of 10 and 4 words given, slots 4 to 9
    // are set to 0.
    const auto touched = std::max (laneCount (laneIndex), given);
    int highestValid = -1;

    for (int slot = 0; slot < touched; ++slot)
    {
        const auto word = slot < given && isValidWord (newWords[static_cast<std::size_t> (slot)])
                              ? newWords[static_cast<std::size_t> (slot)]
                              : PatternWord{0};
        slots[slot].exchange (word);

        if (word != 0)
            highestValid = slot;
    }

    // Unlike raiseCount this may lower the count. Valid words at slots 0 and 2 give 3; none at all
    // gives 0 and clears the mask bit.
    counts[static_cast<std::size_t> (laneIndex)].exchange (highestValid + 1);
    setMaskBit (laneIndex, highestValid >= 0);
}

std::span<const std::atomic<PatternWord>> PatternStore::laneSlots (int laneIndex) const noexcept
{
    if (!laneInRange (laneIndex))
        return {};

    return {lane (laneIndex), static_cast<std::size_t> (patternLaneSlots)};
}

// Returns the word that was there; 0 stands for a free slot and for a position out of range alike.
// Count and mask stay as they are, so a note put above the count needs markSlotUsed afterwards.
PatternWord PatternStore::exchangeWord (int laneIndex, int slot, PatternWord word) noexcept
{
    if (!laneInRange (laneIndex) || !slotInRange (slot))
        return 0;

    return lane (laneIndex)[slot].exchange (word);
}

// On a mismatch expected receives the word found, ready for a retry; out of range it is left
// untouched.
bool PatternStore::compareAndSwapWord (int laneIndex, int slot, PatternWord& expected,
                                       PatternWord word) noexcept
{
    if (!laneInRange (laneIndex) || !slotInRange (slot))
        return false;

    return lane (laneIndex)[slot].compare_exchange_strong (expected, word);
}

int PatternStore::laneCount (int laneIndex) const noexcept
{
    return laneInRange (laneIndex) ? counts[static_cast<std::size_t> (laneIndex)].load() : 0;
}

std::uint64_t PatternStore::laneMaskWord (int index) const noexcept
{
    return index >= 0 && index < numMaskWords ? laneMask[static_cast<std::size_t> (index)].load() : 0;
}

} // namespace tsr
