#include "ModelAssets.h"
#include "engine/model/PadTable.h"
#include "engine/sample/AssetPool.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tsr
{
namespace
{
// A pad's sample is replaced while the audio thread is inside its read scope:
//
//   audio thread   ──[ scope ................ ]──────────────────────────────
//   message thread        setPadSample (new)     (only the message loop runs)
//   asset pool                                    tick: idle ... > 3 s: released
//
// Nobody touches the pad table again, yet once the audio thread has left its scope the table
// must let go of the old sample on its own, so that the pool's idle release takes it.
struct RetiredSampleRelease : testing::Test
{
    test::TempFolder folder;
    const juce::File kickFile = folder.file ("kick.wav");
    PadTable table;
    AssetPool pool;
    double now = 100.0;

    RetiredSampleRelease()
    {
        pool.setClockForTesting ([this] { return now; });
    }

    // Replaces the pad's sample while a stand-in audio thread holds a read scope open, and
    // returns once that thread has left it.
    void replaceWhileTheAudioThreadReads (int padIndex, SampleAsset::Ptr replacement)
    {
        std::atomic<bool> inside{false};
        std::atomic<bool> leave{false};
        std::thread audio (
            [&]
            {
                const PadTable::AudioReadScope scope (table);
                inside.store (true);
                while (!leave.load())
                    std::this_thread::yield();
            });

        while (!inside.load())
            std::this_thread::yield();
        table.setPadSample (padIndex, std::move (replacement), 0, 0);
        EXPECT_EQ (table.numRetiredSamples(), 1) << "the audio thread may still read it";
        leave.store (true);
        audio.join();
    }
};

TEST_F (RetiredSampleRelease, ThePoolReleasesAReplacedSampleWithinItsIdleTime)
{
    {
        auto kick = test::makeAsset (4800, "kick", kickFile);
        pool.addAsset (kick);
        table.setPadSample (0, kick, 0, 0);
    }
    replaceWhileTheAudioThreadReads (0, test::makeAsset (4800, "snare"));

    // The message loop alone runs; the table's timer drops the retired reference.
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return table.numRetiredSamples() == 0; }, 2000));
    ASSERT_NE (pool.findCached (kickFile), nullptr);
    EXPECT_EQ (pool.findCached (kickFile)->getReferenceCount(), 2); // the pool's and this one

    // The pool's ticks: first seen idle, kept for 3 seconds, released on the tick after.
    pool.timerCallback();
    now += 3.0;
    pool.timerCallback();
    EXPECT_NE (pool.findCached (kickFile), nullptr);
    now += 1.0;
    pool.timerCallback();
    EXPECT_EQ (pool.findCached (kickFile), nullptr);
}

// Clearing the pad while the audio thread reads is the same: the sample is retired, then let go.
TEST_F (RetiredSampleRelease, AClearedPadsSampleIsLetGoOnceTheAudioThreadLeaves)
{
    auto kick = test::makeAsset (4800, "kick", kickFile);
    table.setPadSample (3, kick, 0, 0);

    std::atomic<bool> inside{false};
    std::atomic<bool> leave{false};
    std::thread audio (
        [&]
        {
            const PadTable::AudioReadScope scope (table);
            inside.store (true);
            while (!leave.load())
                std::this_thread::yield();
        });
    while (!inside.load())
        std::this_thread::yield();

    table.clearPad (3);
    test::pumpMessages (3 * RetiredSamples::releaseTickMs);
    EXPECT_EQ (kick->getReferenceCount(), 2) << "freed while the audio thread could read it";

    leave.store (true);
    audio.join();
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return kick->getReferenceCount() == 1; }, 2000));
}

} // namespace
} // namespace tsr
