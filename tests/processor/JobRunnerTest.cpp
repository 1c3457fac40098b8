// The one-job-at-a-time runner: refusal of a second job, progress, cancel before and during a
// job, the change call on the message thread, and an owner that closes while a job runs.

#include "processor/JobRunner.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tsr
{
namespace
{
using test::pumpMessagesUntil;

/** An owner as the processor is one: a status lock, the statuses it was told, a count of
    change calls and its alive token. */
struct Owner
{
    Owner()
        : runner (std::make_unique<JobRunner> (
              lock, [this] (const juce::String& text, int level) { statuses.push_back ({text, level}); },
              [this] { ++changes; }, alive))
    {
    }

    ~Owner() { close(); }

    void close()
    {
        if (runner == nullptr)
            return;
        *alive = false;
        runner.reset();
        alive.reset();
    }

    juce::CriticalSection lock;
    std::vector<std::pair<juce::String, int>> statuses;
    int changes = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::unique_ptr<JobRunner> runner;
};

/** A job that waits for the test's go, then runs steps that report progress and stop on
    cancel. */
struct SteppedJob
{
    std::atomic<bool> go{false};
    std::atomic<bool> started{false};
    std::atomic<int> steps{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> sawCancel{false};

    std::function<void()> body (JobState& state, int totalSteps = 1000000)
    {
        return [this, &state, totalSteps]
        {
            started = true;
            while (! go.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            for (int i = 0; i < totalSteps; ++i)
            {
                if (state.cancel.load())
                {
                    sawCancel = true;
                    break;
                }
                state.progress.store ((float)(i + 1) / (float)totalSteps);
                ++steps;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
            finished = true;
        };
    }
};

TEST (JobRunner, SecondJobIsRefusedWhileOneRuns)
{
    Owner owner;
    auto& state = owner.runner->state;
    SteppedJob first;
    bool secondRan = false;

    ASSERT_TRUE (owner.runner->startJob ("Resampling A01", first.body (state, 20)));
    EXPECT_TRUE (state.busy.load());
    EXPECT_EQ (owner.changes, 1);
    EXPECT_EQ (owner.runner->jobName(), "Resampling A01");

    EXPECT_FALSE (owner.runner->startJob ("Exporting A02", [&secondRan] { secondRan = true; }));
    ASSERT_EQ (owner.statuses.size(), 1u);
    EXPECT_EQ (owner.statuses[0].first, "Please wait - Resampling A01 is still running.");
    EXPECT_EQ (owner.statuses[0].second, 1);
    EXPECT_EQ (owner.runner->jobName(), "Resampling A01");

    first.go = true;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! state.busy.load() && owner.changes == 2; }, 10000));
    EXPECT_TRUE (first.finished.load());
    EXPECT_EQ (first.steps.load(), 20);
    EXPECT_EQ (state.progress.load(), 1.0f);
    test::pumpMessages (50);
    EXPECT_FALSE (secondRan);
}

// CANCEL pressed before the job's first step stops it at that step; the next job starts
// with the request cleared and its progress back at 0.
TEST (JobRunner, CancelBeforeTheFirstStepAndTheNextJobClearsIt)
{
    Owner owner;
    auto& state = owner.runner->state;
    SteppedJob job;
    ASSERT_TRUE (owner.runner->startJob ("Collecting samples", job.body (state)));
    state.cancel = true;
    job.go = true;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! state.busy.load(); }, 10000));
    EXPECT_TRUE (job.sawCancel.load());
    EXPECT_EQ (job.steps.load(), 0);

    SteppedJob next;
    next.go = true;
    ASSERT_TRUE (owner.runner->startJob ("Exporting A01", next.body (state, 10)));
    EXPECT_FALSE (state.cancel.load());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! state.busy.load(); }, 10000));
    EXPECT_EQ (next.steps.load(), 10);
}

TEST (JobRunner, CancelStopsARunningJobPromptly)
{
    Owner owner;
    auto& state = owner.runner->state;
    SteppedJob job;
    job.go = true;
    ASSERT_TRUE (owner.runner->startJob ("Exporting A01", job.body (state)));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return job.steps.load() > 10; }, 10000));
    EXPECT_GT (state.progress.load(), 0.0f);

    const auto pressed = juce::Time::getMillisecondCounterHiRes();
    state.cancel = true;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! state.busy.load(); }, 10000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - pressed, 1000.0);
    EXPECT_TRUE (job.sawCancel.load());
}

// The owner closes while a job runs: the job is asked to stop and ends by itself (its thread
// is not killed), and neither busy nor any change call reaches the closed owner.
TEST (JobRunner, ClosingTheOwnerStopsTheJobAndSilencesIt)
{
    auto owner = std::make_unique<Owner>();
    auto& state = owner->runner->state;
    SteppedJob job;
    job.go = true;
    ASSERT_TRUE (owner->runner->startJob ("Resampling A01", job.body (state)));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return job.steps.load() > 5; }, 10000));

    int changesSeen = owner->changes;
    const auto closing = juce::Time::getMillisecondCounterHiRes();
    int* changes = &owner->changes;
    owner->close();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - closing, 2000.0);
    EXPECT_TRUE (job.finished.load());
    EXPECT_TRUE (job.sawCancel.load());
    test::pumpMessages (100);
    EXPECT_EQ (*changes, changesSeen);
    owner.reset();
    test::pumpMessages (50);
}

} // namespace
} // namespace tsr
