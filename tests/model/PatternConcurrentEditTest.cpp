/*
 * Races threads on one lane of a shared PatternStore and asserts on what is left after they have
 * joined. A round clears the lane, lowers the start gate, creates the threads, raises the gate and
 * joins; it is repeated because a single run may miss a bad interleaving. Three kinds of change
 * are covered: claiming a free slot with addEvent, editing a known slot by compare-and-swap, and
 * exchanging a word before markSlotUsed.
 */
#include "engine/model/PatternStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tsr
{
namespace
{
// Two writers (the message thread's editor and the audio thread's recorder) and a reader (the
// scheduler) work on one lane at the same time. Built with TSR_TSAN the sanitizer watches them.
struct PatternConcurrentEditTest : testing::Test
{
    std::unique_ptr<PatternStore> store = std::make_unique<PatternStore>();
    // Stays true after a round, so it has to be lowered before the next threads are created;
    // otherwise the first would start running before the second exists.
    std::atomic<bool> go{false};

    // Copies fn into the thread, but whatever fn captured by reference stays with the caller, who
    // must join before those locals go.
    template <typename Fn>
    std::thread startThread (Fn fn)
    {
        return std::thread (
            [this, fn]
            {
                while (!go.load())
                    std::this_thread::yield();
                fn();
            });
    }
};

constexpr int lane = 77;
constexpr int rounds = 20;
constexpr int perWriter = patternLaneSlots / 2;

// Writer 0 adds the even start ticks with velocity 10, writer 1 the odd ones with velocity 20.
NoteEvent writerNote (int writer, int i)
{
    return {2 * i + writer, 30, writer == 0 ? 10 : 20, false};
}

// The parity of the start tells which velocity belongs to it, so a word mixed from both writers
// shows up: start 7 with velocity 10 is refused.
bool isWriterNote (PatternWord word)
{
    const auto e = unpackEvent (word);
    return e.length == 30 && e.velocity == (e.start % 2 == 0 ? 10 : 20) && !e.muted &&
           e.start < 2 * perWriter;
}

TEST_F (PatternConcurrentEditTest, TwoWritersClaimDistinctSlotsWhileAReaderScans)
{
    for (int round = 0; round < rounds; ++round)
    {
        store->clearLane (lane);
        go = false;
        std::atomic<int> failedAdds{0};
        std::atomic<int> tornWords{0};
        std::atomic<bool> writing{true};

        std::vector<std::thread> threads;
        for (int writer = 0; writer < 2; ++writer)
            threads.push_back (startThread (
                [&, writer]
                {
                    for (int i = 0; i < perWriter; ++i)
                        if (store->addEvent (lane, writerNote (writer, i)) < 0)
                            ++failedAdds;
                }));

        auto reader = startThread (
            [&]
            {
                while (writing.load())
                {
                    const auto slots = store->laneSlots (lane);
                    const auto count = store->laneCount (lane);

                    // A counted slot that reads as 0 is let pass; only a non-zero word that
                    // neither writer could have made counts as torn.
                    for (int s = 0; s < count; ++s)
                        if (const auto w = slots[static_cast<std::size_t> (s)].load();
                            w != 0 && !isWriterNote (w))
                            ++tornWords;
                }
            });

        go = true;
        for (auto& t : threads)
            t.join();
        // The writers are joined first so that the reader scans during all of their work; lowering
        // this flag is what ends its loop.
        writing = false;
        reader.join();

        ASSERT_EQ (failedAdds.load(), 0);
        ASSERT_EQ (tornWords.load(), 0);
        ASSERT_EQ (store->laneCount (lane), patternLaneSlots);

        std::vector<int> starts;
        for (const auto& [slot, event] : store->laneEvents (lane))
            starts.push_back (event.start);

        ASSERT_EQ (starts.size(), std::size_t (patternLaneSlots));
        // Which slot a note gets depends on the race, but laneEvents sorts by start, so a lost or
        // doubled note would break the run 0 to 511.
        for (int i = 0; i < patternLaneSlots; ++i)
            ASSERT_EQ (starts[static_cast<std::size_t> (i)], i) << "round " << round;

        ASSERT_EQ (store->addEvent (lane, writerNote (0, 0)), -1);
    }
}

// Both threads raise the velocity of one note by compare-and-swap; no raise may be lost.
TEST_F (PatternConcurrentEditTest, CompareAndSwapEditsOfOneNoteAreNotLost)
{
    // Two threads raise the velocity from 1 by 126 to 127, the top of its range; further raises
    // would be clamped by packEvent and could hide a lost one.
    constexpr int raisesPerThread = 63;

    for (int round = 0; round < rounds; ++round)
    {
        store->clearLane (lane);
        go = false;
        const auto slot = store->addEvent (lane, {480, 120, 1, false});

        auto raise = [&]
        {
            for (int i = 0; i < raisesPerThread; ++i)
            {
                auto seen = store->laneSlots (lane)[static_cast<std::size_t> (slot)].load();
                NoteEvent edited;

                // The loop never loads the slot again, so it relies on a failed swap to leave the
                // present word in seen; the raise is then redone on that word.
                do
                {
                    edited = unpackEvent (seen);
                    ++edited.velocity;
                } while (!store->compareAndSwapWord (lane, slot, seen, packEvent (edited)));
            }
        };

        auto a = startThread (raise);
        auto b = startThread (raise);
        go = true;
        a.join();
        b.join();

        const auto result = unpackEvent (store->laneSlots (lane)[static_cast<std::size_t> (slot)].load());
        ASSERT_EQ (result, (NoteEvent{480, 120, 1 + 2 * raisesPerThread, false})) << "round " << round;
    }
}

// Writers that put words into known slots by exchange raise the count from both ends.
TEST_F (PatternConcurrentEditTest, CountsOnlyGrowUnderConcurrentMarks)
{
    for (int round = 0; round < rounds; ++round)
    {
        store->clearLane (lane);
        go = false;

        auto up = startThread (
            [&]
            {
                for (int s = 0; s < patternLaneSlots; ++s)
                {
                    store->exchangeWord (lane, s, packEvent ({s, 10, 64, false}));
                    store->markSlotUsed (lane, s);
                }
            });
        auto down = startThread (
            [&]
            {
                // The first mark, slot 511, already calls for a count of 512; the later ones down
                // to slot 0 must not lower it.
                for (int s = patternLaneSlots - 1; s >= 0; --s)
                    store->markSlotUsed (lane, s);
            });

        go = true;
        up.join();
        down.join();

        ASSERT_EQ (store->laneCount (lane), patternLaneSlots);
        ASSERT_TRUE (store->laneHasEvents (lane));
        // 77 / 64 = 1 and 77 % 64 = 13, so lane 77 is bit 13 of mask word 1.
        ASSERT_EQ (store->laneMaskWord (lane / 64), std::uint64_t{1} << (lane % 64));
    }
}
} // namespace
} // namespace tsr
