// Stopping the worker pool, by stop() or by destroying it, while jobs run and more wait:
//
//   workers:  [running job: polls shouldStop ... sees it, finishes its step] -> thread ends
//   queue:    [job][job][job] ... -> destroyed unrun
//   owner:    stop() ---------------------------------------------------------> returns
//
// stop() returns only once every running job has returned by itself (no thread is killed),
// and nothing a job captured is still held afterwards. Checked under ThreadSanitizer too (the
// suite's name ends in "Threading").

#include "platform/WorkerPool.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

namespace tsr::platform
{
namespace worker_pool_stop_threading_test
{
// Only a bound against a pool that never gets there, not a wait for an outcome.
constexpr int deadlineMs = 30000;

// Work a job still does after it has seen the stop flag, so that a stop which did not wait
// for it would be caught with the step half done.
void finishTheStep()
{
    for (int i = 0; i < 2000; ++i)
        std::this_thread::yield();
}

struct StopCase
{
    int threads;
    bool byDestruction;
};

constexpr std::array stopCases{StopCase{1, false}, StopCase{1, true}, StopCase{2, false}, StopCase{2, true}};

TEST (WorkerPoolStopThreading, StopRaisesTheFlagWaitsForRunningJobsAndDropsQueuedOnes)
{
    constexpr int queuedJobs = 10;

    for (const auto& row : stopCases)
    {
        SCOPED_TRACE (testing::Message()
                      << row.threads << " workers, " << (row.byDestruction ? "destroyed" : "stopped"));
        std::atomic<int> running{0};
        std::atomic<int> sawStop{0};
        std::atomic<int> finished{0};
        std::atomic<int> queuedRan{0};
        const auto captured = std::make_shared<int> (0);

        auto pool = std::make_unique<WorkerPool> (row.threads, "test workers");
        for (int i = 0; i < row.threads; ++i)
            ASSERT_TRUE (pool->addJob (
                [&, captured] (const std::atomic<bool>& shouldStop)
                {
                    ++running;
                    while (! shouldStop.load())
                        std::this_thread::yield();
                    ++sawStop;
                    finishTheStep();
                    ++finished;
                }));
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return running.load() == row.threads; }, deadlineMs));

        for (int i = 0; i < queuedJobs; ++i)
            ASSERT_TRUE (pool->addJob ([&, captured] (const std::atomic<bool>&) { ++queuedRan; }));

        if (row.byDestruction)
        {
            pool.reset();
        }
        else
        {
            pool->stop();
            EXPECT_TRUE (pool->isStopping());
        }

        EXPECT_EQ (sawStop.load(), row.threads);
        EXPECT_EQ (finished.load(), row.threads);
        EXPECT_EQ (queuedRan.load(), 0);
        EXPECT_EQ (captured.use_count(), 1);

        if (pool != nullptr)
        {
            pool->stop(); // a second stop returns at once
            pool.reset();
        }
    }
}

TEST (WorkerPoolStopThreading, AJobAddedAfterStopIsDestroyedUnrun)
{
    WorkerPool pool (2, "test workers");
    pool.stop();

    bool ran = false;
    const auto captured = std::make_shared<int> (0);
    EXPECT_FALSE (pool.addJob ([&ran, captured] (const std::atomic<bool>&) { ran = true; }));
    EXPECT_EQ (captured.use_count(), 1);
    EXPECT_FALSE (ran);
}

// Jobs added while the workers take them, then a stop part way: each job either ran once or
// was dropped unrun, and none is lost or run twice.
TEST (WorkerPoolStopThreading, EveryJobRunsOnceOrIsDroppedWhenStoppedPartWay)
{
    constexpr int jobs = 2000;
    std::atomic<int> ran{0};
    std::array<std::atomic<int>, jobs> runs{};
    const auto captured = std::make_shared<int> (0);

    WorkerPool pool (2, "test workers");
    for (int i = 0; i < jobs; ++i)
        ASSERT_TRUE (pool.addJob (
            [&, i, captured] (const std::atomic<bool>&)
            {
                ++runs[(size_t)i];
                ++ran;
                std::this_thread::yield();
            }));
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ran.load() >= 100; }, deadlineMs));
    pool.stop();

    const auto ranAtStop = ran.load();
    EXPECT_GE (ranAtStop, 100);
    int runOnce = 0;
    for (const auto& count : runs)
    {
        EXPECT_LE (count.load(), 1);
        runOnce += count.load();
    }
    EXPECT_EQ (runOnce, ranAtStop);
    EXPECT_EQ (captured.use_count(), 1);
}

} // namespace worker_pool_stop_threading_test
} // namespace tsr::platform
