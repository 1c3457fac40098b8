// An owner that closes while its job is in a step that takes longer than the deadlines a
// thread pool might give before it kills a worker (JUCE's waits 8 s for the runner, 5 s more
// in its own destructor, then 500 ms before the kill). The job polls its cancel flag only between
// steps, so it sees the request late and then still finishes the step it is in:
//
//   message thread:  close ----------------------- waits ----------------------> returns
//   job thread:        step, step, [cancel seen] last step (16 s) ... done ----^
//
// The close must wait for the job to end by itself, however long that takes: killing the
// thread mid-step aborts the process or leaves the step cut short. The 16 s step is the
// situation under test, not a wait for an outcome: on a loaded machine it only gets longer.

#include "processor/JobRunner.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace tsr
{
namespace
{
constexpr auto lastStepAfterCancel = std::chrono::seconds (16);

TEST (JobRunnerSlowStop, ClosingWaitsForAJobThatSeesItsCancelLateAndFinishesItsStep)
{
    juce::CriticalSection lock;
    auto alive = std::make_shared<bool> (true);
    auto runner = std::make_unique<JobRunner> (
        lock, [] (const juce::String&, int) {}, [] {}, alive);

    std::atomic<bool> stepping{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> finished{false};
    auto& state = runner->state;

    ASSERT_TRUE (runner->startJob ("Exporting A01",
                                   [&]
                                   {
                                       while (! state.cancel.load())
                                       {
                                           stepping = true;
                                           std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                       }
                                       sawCancel = true;
                                       std::this_thread::sleep_for (lastStepAfterCancel);
                                       finished = true;
                                   }));
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return stepping.load(); }, 30000));

    *alive = false;
    runner.reset();

    EXPECT_TRUE (sawCancel.load());
    EXPECT_TRUE (finished.load());
    alive.reset();
    test::pumpMessages (50);
}

} // namespace
} // namespace tsr
