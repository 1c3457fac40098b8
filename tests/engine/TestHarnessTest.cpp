/*
 * Checks the message pump and the audio-thread guard: the pump must run callbacks queued by
 * another thread and give up on a condition that stays false; the guard must pass lock-free work
 * and kill the process on an allocation or lock, which the death tests provoke in a child process.
 */
#include "support/AudioThreadGuard.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tsr::test
{
namespace
{
TEST (MessagePump, DeliversCallbacksPostedFromAnotherThread)
{
    std::atomic<bool> delivered { false };
    std::atomic<bool> onMessageThread { false };

    std::thread worker ([&] {
        juce::MessageManager::callAsync ([&] {
            // Stored before `delivered`, so once the pump sees that flag this result is already in
            // place.
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            delivered = true;
        });
    });
    worker.join();

    EXPECT_TRUE (pumpMessagesUntil ([&] { return delivered.load(); }));
    EXPECT_TRUE (onMessageThread.load());
    // The condition never holds, so only the time limit can end this wait.
    EXPECT_FALSE (pumpMessagesUntil ([] { return false; }, 30));
}

// Real-time-safe work passes under the guard.
TEST (AudioThreadGuard, LetsLockFreeWorkThrough)
{
    std::array<float, 256> buffer {};
    std::atomic<int> counter { 0 };

    runOnAudioThread ([&] {
        for (auto& s : buffer)
            s = 0.5f * s + 1.0f;
        counter.fetch_add (1, std::memory_order_relaxed);
    });

    EXPECT_EQ (counter.load(), 1);
}

void allocateInGuard()
{
    AudioThreadGuard guard;
    // Declared after the guard, so the heap request for 1024 floats falls inside its scope.
    std::vector<float> grown (1024);
    grown[3] = 1.0f;
}

void lockInGuard()
{
    // Static and declared ahead of the guard, so only the locking happens under it.
    static std::mutex mutex;
    AudioThreadGuard guard;
    const std::lock_guard<std::mutex> lock (mutex);
}

TEST (AudioThreadGuardDeathTest, CatchesAllocation)
{
    EXPECT_DEATH (allocateInGuard(), "Real-time violation");
}

TEST (AudioThreadGuardDeathTest, CatchesLocks)
{
    if (! AudioThreadGuard::catchesLocksAndSystemCalls())
        GTEST_SKIP() << "lock detection needs the real-time sanitizer runtime, not available for this target";

    EXPECT_DEATH (lockInGuard(), "Real-time violation");
}

} // namespace
} // namespace tsr::test
