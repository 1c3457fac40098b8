#pragma once

#include <functional>

namespace tsr::test
{

/** Runs the message loop of the calling (message) thread until the condition holds or the
    time runs out; returns whether the condition held. Asynchronous callbacks posted with
    MessageManager::callAsync are delivered while it waits. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Delivers every message posted to the message thread before the call (the queue is first
    in, first out), waiting at most timeoutMs; returns whether they all ran. */
bool runPostedMessages (int timeoutMs = 5000);

/** Delivers whatever is already queued for the message thread, waiting at most a little. */
void pumpMessages (int forMs = 20);

} // namespace tsr::test
