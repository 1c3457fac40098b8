/*
 * Calls the hook with the lock held, so trigger and setHook cannot miss each other and clearHook
 * returns only after a running hook.
 */
#include "HttpAbort.h"

namespace tsr::platform
{

void HttpAbort::trigger()
{
    const std::lock_guard<std::mutex> guard (lock);
    triggered = true;

    if (wake)
        wake();
}

void HttpAbort::setHook (std::function<void()> hook)
{
    const std::lock_guard<std::mutex> guard (lock);
    wake = std::move (hook);

    if (triggered && wake)
        wake();
}

void HttpAbort::clearHook()
{
    const std::lock_guard<std::mutex> guard (lock);
    wake = nullptr;
}

} // namespace tsr::platform
