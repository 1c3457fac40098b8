#pragma once

#include <functional>

namespace tsr::test
{

/** Runs the message loop of the calling (message) thread until the condition holds or the
    time runs out; returns whether the condition held. Asynchronous callbacks posted with
    MessageManager::callAsync are delivered while it waits. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Delivers every message posted to the message thread before the call, however long the
    machine takes (the bound only guards against a loop that never drains): the queue is
    first in, first out, so a marker posted now arrives after all of them. Returns whether the
    marker arrived. */
bool runPostedMessages (int timeoutMs = 60000);

/** Delivers whatever is already queued for the message thread, waiting at most a little. */
void pumpMessages (int forMs = 20);

} // namespace tsr::test
