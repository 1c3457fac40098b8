// A quit request while an operation runs must not take the window, the engine or the
// worker's task away under the worker: the quit waits for the operation's end. And when no
// worker can be started, the page must not stay on "progress" for ever.
//
//   INSTALL -> progress (worker held by the test) -> quit request: refused, remembered
//           -> the test lets the worker run -> done -> the program ends once

#include "AppTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace ovrix::setup::test
{
namespace
{
TEST (QuitDuringOperation, WaitsForTheOperationThenEnds)
{
    AppRoot app;
    int closes = 0;
    std::function<void()> heldTask;
    SetupComponent component (app.setup.engine(), app.system, [&closes] { ++closes; });
    component.setWorkerStarter ([&heldTask] (std::function<void()> task)
                                {
                                    heldTask = std::move (task);
                                    return true;
                                });

    component.show (Page::options);
    click (component, "NEXT");
    ASSERT_TRUE (component.isRunning());
    ASSERT_EQ (component.currentPage(), Page::progress);

    EXPECT_FALSE (component.requestQuit());
    click (component, "X");
    tsr::test::runPostedMessages();
    EXPECT_EQ (closes, 0);

    std::thread worker (heldTask);
    worker.join();
    ASSERT_TRUE (waitForOperation (component));

    EXPECT_EQ (component.currentPage(), Page::done);
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (component.requestQuit());
}

// The quit that waited ends the program from the completion the worker posted, and that may
// run while the worker has not yet let go of the window. The test holds the worker right
// there and lets the application's quit destroy the window:
//
//   worker: operation -> posts the completion -> [held] ------------------> lets go
//   window:                  completion -> quit -> destroyed: must wait for ^
TEST (QuitDuringOperation, AQuitAtTheWorkersLastStepWaitsForTheWorkerToLetGo)
{
    AppRoot app;
    int closes = 0;
    std::thread worker;
    juce::WaitableEvent held, mayLetGo { true };
    std::atomic<bool> destroyed { false }, aliveWhenLettingGo { false };

    auto component = std::make_unique<SetupComponent> (app.setup.engine(), app.system, [&closes] { ++closes; });
    component->setWorkerStarter ([&worker] (std::function<void()> task)
                                 {
                                     worker = std::thread (std::move (task));
                                     return true;
                                 });
    component->setWorkerEndSeams ({ [&]
                                    {
                                        held.signal();
                                        mayLetGo.wait();
                                        aliveWhenLettingGo = ! destroyed;
                                    },
                                    [&] { mayLetGo.signal(); } });

    component->show (Page::options);
    click (*component, "NEXT");
    ASSERT_TRUE (component->isRunning());
    EXPECT_FALSE (component->requestQuit());

    held.wait();
    tsr::test::runPostedMessages();
    EXPECT_EQ (component->currentPage(), Page::done);
    EXPECT_EQ (closes, 1);

    // What the application does once it quits.
    component.reset();
    destroyed = true;
    mayLetGo.signal(); // a window that did not wait has let the worker run on into freed memory
    worker.join();

    EXPECT_TRUE (aliveWhenLettingGo);
}

TEST (QuitDuringOperation, AWorkerThatCannotStartEndsOnTheErrorPage)
{
    AppRoot app;
    SetupComponent component (app.setup.engine(), app.system, [] {});
    component.setWorkerStarter ([] (std::function<void()>) { return false; });

    component.show (Page::options);
    click (component, "NEXT");

    EXPECT_FALSE (component.isRunning());
    EXPECT_EQ (component.currentPage(), Page::error);
    EXPECT_EQ (component.getErrorText(),
               "The setup could not start its work. Close it and run it again; nothing was changed.");
    click (component, "BACK");
    EXPECT_EQ (component.currentPage(), Page::options);
}

} // namespace
} // namespace ovrix::setup::test
