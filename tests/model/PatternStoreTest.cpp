/*
 * Pins down, on a single thread, how a lane's slots, its count and its bit in the lane mask move
 * together. A slot holds a packed note or 0 for free; the count reaches up to the highest slot
 * used and may span holes. Freeing a slot leaves the count alone, while replacing or clearing the
 * lane sets it anew. Callers that need to know whether notes exist therefore ask laneHasEvents or
 * hasEvents rather than the count.
 */
#include "engine/model/PatternStore.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace tsr
{
namespace
{
// A fresh pattern per test; it is large (416 lanes x 512 slots), so it lives on the heap.
struct PatternStoreTest : testing::Test
{
    std::unique_ptr<PatternStore> store = std::make_unique<PatternStore>();

    static NoteEvent note (int start, int velocity = 100) { return {start, 240, velocity, false}; }
};

TEST_F (PatternStoreTest, NewPatternIsOneEmptyBar)
{
    EXPECT_EQ (store->bars.load(), 1);
    EXPECT_FALSE (store->hasEvents());

    for (int lane = 0; lane < numPatternLanes; ++lane)
    {
        EXPECT_EQ (store->laneCount (lane), 0);
        EXPECT_FALSE (store->laneHasEvents (lane));
    }

    for (int i = 0; i < PatternStore::numMaskWords; ++i)
        EXPECT_EQ (store->laneMaskWord (i), 0u);
}

TEST_F (PatternStoreTest, AddingPublishesWordCountAndMaskBit)
{
    // addEvent returns the slot it took, which follows the order of adding and not the start tick:
    // the later note at tick 0 gets slot 1.
    EXPECT_EQ (store->addEvent (130, note (480)), 0);
    EXPECT_EQ (store->addEvent (130, note (0)), 1);

    EXPECT_EQ (store->laneCount (130), 2);
    // A mask word covers 64 lanes; 130 = 2 * 64 + 2, so lane 130 is bit 2 of word 2.
    EXPECT_EQ (store->laneMaskWord (2), std::uint64_t{1} << 2);
    EXPECT_EQ (store->laneSlots (130)[0].load(), packEvent (note (480)));
    EXPECT_TRUE (store->laneHasEvents (130));
    EXPECT_TRUE (store->hasEvents());
}

TEST_F (PatternStoreTest, LaneHoldsExactly512Notes)
{
    for (int i = 0; i < patternLaneSlots; ++i)
        ASSERT_EQ (store->addEvent (7, note (i * 10)), i);

    // Taken while the lane is full, to show that the refused add overwrites no note.
    const auto before = store->laneWords (7);
    EXPECT_EQ (store->addEvent (7, note (99999)), -1);
    EXPECT_EQ (store->laneWords (7), before);
    EXPECT_EQ (store->laneCount (7), 512);
}

TEST_F (PatternStoreTest, FreedSlotIsReusedByTheNextAdd)
{
    store->addEvent (3, note (0));
    store->addEvent (3, note (240));
    // Exchanging in a 0 frees slot 0 but leaves the count at 2. The next add fills that hole, so
    // the count does not grow to 3.
    store->exchangeWord (3, 0, 0);

    EXPECT_EQ (store->addEvent (3, note (480)), 0);
    EXPECT_EQ (store->laneCount (3), 2);
}

// Slots 0, 1, 2 filled; then one of them freed by an exchange with 0:
//   [a][0][c] -> three words, the hole kept      [a][b][0] -> two words
TEST_F (PatternStoreTest, SnapshotKeepsHolesAndDropsTrailingFreeSlots)
{
    for (const auto freed : {1, 2})
    {
        store->clearLane (0);
        const std::array words{packEvent (note (0)), packEvent (note (240)), packEvent (note (480))};

        for (const auto& w : words)
            store->addEvent (0, unpackEvent (w));

        store->exchangeWord (0, freed, 0);

        auto expected = std::vector<PatternWord> (words.begin(), words.end());
        expected[static_cast<std::size_t> (freed)] = 0;

        // Slot 2 is the last one used, so its 0 is trailing and cut off; the 0 in slot 1 has to
        // stay, or the note behind it would move to another slot.
        if (freed == 2)
            expected.pop_back();

        EXPECT_EQ (store->laneWords (0), expected) << "freed slot " << freed;
    }
}

TEST_F (PatternStoreTest, ReplacingALaneKeepsAtMost512Words)
{
    std::vector<PatternWord> words;

    // 600 words are 88 more than a lane holds; the surplus at the end is dropped.
    for (int i = 0; i < 600; ++i)
        words.push_back (packEvent (note (i)));

    store->setLaneWords (9, words);

    EXPECT_EQ (store->laneCount (9), 512);
    EXPECT_EQ (store->laneWords (9), std::vector<PatternWord> (words.begin(), words.begin() + 512));
}

TEST_F (PatternStoreTest, ReplacingWithFreeOrInvalidWordsEmptiesTheLane)
{
    store->addEvent (64, note (0));
    store->addEvent (64, note (240));

    // The middle word has bit 63 clear, so it is no more a note than the zeros around it.
    const std::array<PatternWord, 3> junk{0, 0x0123456789abcdefULL, 0};
    store->setLaneWords (64, junk);

    EXPECT_EQ (store->laneCount (64), 0);
    // Lane 64 is the first lane of word 1, so that whole word must be 0 again.
    EXPECT_EQ (store->laneMaskWord (1), 0u);
    EXPECT_FALSE (store->laneHasEvents (64));
    // Slot 1 held a note before the replacement, which must not survive it.
    EXPECT_EQ (store->laneSlots (64)[1].load(), 0u);
}

TEST_F (PatternStoreTest, ReplacingStoresInvalidWordsAsFreeAndCountsToTheLastValid)
{
    // The last valid word is at index 2, so the count becomes 3: the 42 is stored as a 0 inside it
    // and the final 0 lies beyond it.
    const std::array<PatternWord, 4> words{packEvent (note (0)), 42, packEvent (note (480)), 0};
    store->setLaneWords (5, words);

    EXPECT_EQ (store->laneCount (5), 3);
    EXPECT_EQ (store->laneSlots (5)[1].load(), 0u);
    EXPECT_EQ (store->laneWords (5), (std::vector<PatternWord>{words[0], 0, words[2]}));
}

TEST_F (PatternStoreTest, ClearingALaneEmptiesItAndItsMaskBit)
{
    store->addEvent (415, note (0));
    store->addEvent (415, note (240));
    store->clearLane (415);

    EXPECT_EQ (store->laneCount (415), 0);
    // 415 / 64 = 6, so the last lane has its bit in the last mask word.
    EXPECT_EQ (store->laneMaskWord (6), 0u);
    EXPECT_EQ (store->laneSlots (415)[0].load(), 0u);
    EXPECT_FALSE (store->hasEvents());
}

TEST_F (PatternStoreTest, EventsComeBackSortedByStartWithMutedNotesAndStableTies)
{
    store->addEvent (1, note (960, 10));
    store->addEvent (1, {0, 120, 20, true});
    store->addEvent (1, note (480, 30));
    store->addEvent (1, note (480, 40));

    const auto events = store->laneEvents (1);

    ASSERT_EQ (events.size(), 4u);
    // The first number of a pair is the slot. The note at 960 was added first and holds slot 0,
    // yet comes last; the two at 480 keep their slot order, and their velocities 30 and 40 tell
    // them apart.
    const std::array<std::pair<int, NoteEvent>, 4> expected{{
        {1, {0, 120, 20, true}},
        {2, note (480, 30)},
        {3, note (480, 40)},
        {0, note (960, 10)},
    }};

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (events[i].first, expected[i].first);
        EXPECT_EQ (events[i].second, expected[i].second);
    }
}

TEST_F (PatternStoreTest, LanesWithOnlyFreeSlotsHaveNoEvents)
{
    store->addEvent (200, note (0));
    store->addEvent (200, note (240));
    store->exchangeWord (200, 0, 0);
    store->exchangeWord (200, 1, 0);

    // Two freed slots still count as used, so emptiness cannot be read from the count.
    EXPECT_EQ (store->laneCount (200), 2);
    EXPECT_FALSE (store->laneHasEvents (200));
    EXPECT_FALSE (store->hasEvents());
}

TEST_F (PatternStoreTest, MarkingASlotUsedRaisesTheCountOnly)
{
    // The word goes in before the slot is marked, so a reader that scans up to the count finds the
    // note there.
    store->exchangeWord (11, 20, packEvent (note (0)));
    store->markSlotUsed (11, 20);
    EXPECT_EQ (store->laneCount (11), 21);
    EXPECT_TRUE (store->laneHasEvents (11));

    // Slot 4 alone would need a count of 5; the count is already 21 and must not drop.
    store->markSlotUsed (11, 4);
    EXPECT_EQ (store->laneCount (11), 21);
}

TEST_F (PatternStoreTest, LanesOutsideThePadsAreIgnored)
{
    // Lane 0 gets a note first, so an index of -1 wrongly taken as lane 0 would show up as a
    // changed lane.
    store->addEvent (0, note (0));
    const auto before = store->laneWords (0);

    // One below the first lane and one past the last, 415.
    for (const auto lane : {-1, 416})
    {
        SCOPED_TRACE (lane);
        const std::array words{packEvent (note (0))};
        PatternWord expected = 0;

        EXPECT_EQ (store->addEvent (lane, note (0)), -1);
        store->markSlotUsed (lane, 0);
        store->clearLane (lane);
        store->setLaneWords (lane, words);
        EXPECT_FALSE (store->laneHasEvents (lane));
        EXPECT_TRUE (store->laneEvents (lane).empty());
        EXPECT_TRUE (store->laneWords (lane).empty());
        EXPECT_TRUE (store->laneSlots (lane).empty());
        EXPECT_EQ (store->exchangeWord (lane, 0, words[0]), 0u);
        EXPECT_FALSE (store->compareAndSwapWord (lane, 0, expected, words[0]));
        EXPECT_EQ (store->laneCount (lane), 0);
    }

    EXPECT_EQ (store->laneWords (0), before);
    EXPECT_EQ (store->laneMaskWord (0), 1u);
    for (int i = 1; i < PatternStore::numMaskWords; ++i)
        EXPECT_EQ (store->laneMaskWord (i), 0u);
}
} // namespace
} // namespace tsr
