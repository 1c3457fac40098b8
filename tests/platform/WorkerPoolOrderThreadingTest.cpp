// The worker pool runs every job it is given exactly once, as many at a time as it has
// workers and never more, and a one-worker pool (the job runner's, the updater's) one job at
// a time in the order they were added:
//
//   one worker:   [0][1][2] ... [N-1]
//   two workers:  [0 ][2][4] ...          (the first jobs wait for each other, so both
//                 [1 ][3]  ...             workers are seen busy at once)
//
// Checked under ThreadSanitizer too (the suite's name ends in "Threading").

#include "platform/WorkerPool.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace tsr::platform
{
namespace
{
struct OrderCase
{
    int threads;
    int jobs;
};

constexpr std::array orderCases{OrderCase{1, 200}, OrderCase{2, 200}, OrderCase{3, 200}};

// Only a bound against a pool that never gets there, not a wait for an outcome.
constexpr int deadlineMs = 30000;

TEST (WorkerPoolOrderThreading, RunsEveryJobOnceWithAsManyAtOnceAsItHasWorkers)
{
    for (const auto& row : orderCases)
    {
        SCOPED_TRACE (testing::Message() << row.threads << " workers");
        std::mutex lock;
        std::vector<int> started;
        std::atomic<int> running{0};
        std::atomic<int> mostAtOnce{0};
        std::atomic<int> ended{0};

        WorkerPool pool (row.threads, "test workers");
        for (int i = 0; i < row.jobs; ++i)
        {
            ASSERT_TRUE (pool.addJob (
                [&, i, threads = row.threads] (const std::atomic<bool>& shouldStop)
                {
                    const auto now = ++running;
                    for (auto most = mostAtOnce.load();
                         now > most && ! mostAtOnce.compare_exchange_weak (most, now);)
                    {
                    }
                    {
                        const std::lock_guard<std::mutex> guard (lock);
                        started.push_back (i);
                    }
                    // The first jobs hold their workers until every worker has one.
                    if (i < threads)
                        while (mostAtOnce.load() < threads && ! shouldStop.load())
                            std::this_thread::yield();
                    --running;
                    ++ended;
                }));
        }

        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ended.load() == row.jobs; }, deadlineMs));
        EXPECT_EQ (mostAtOnce.load(), row.threads);

        const std::lock_guard<std::mutex> guard (lock);
        std::vector<int> expected ((size_t)row.jobs);
        std::iota (expected.begin(), expected.end(), 0);
        if (row.threads == 1)
        {
            EXPECT_EQ (started, expected);
        }
        else
        {
            auto sorted = started;
            std::sort (sorted.begin(), sorted.end());
            EXPECT_EQ (sorted, expected);
        }
    }
}

} // namespace
} // namespace tsr::platform
