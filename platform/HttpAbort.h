#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace tsr::platform
{

/** Stops one HTTP request from another thread: a blocking connect or read returns at once
    (Windows) or within about a second (Linux), and the request reports that it stopped.
    Triggering before the request starts makes it stop before it connects. */
class HttpAbort
{
public:
    HttpAbort() = default;
    HttpAbort (const HttpAbort&) = delete;
    HttpAbort& operator= (const HttpAbort&) = delete;

    /** Any thread. */
    void trigger();
    bool isTriggered() const noexcept { return triggered.load(); }

    /** The client's way to be woken: the hook runs on the triggering thread, at once when
        the abort already happened. Cleared before the request's objects go away. */
    void setHook (std::function<void()> hook);
    void clearHook();

private:
    std::atomic<bool> triggered { false };
    std::mutex lock;
    std::function<void()> wake;
};

} // namespace tsr::platform
