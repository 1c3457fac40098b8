#pragma once

#include "platform/HttpAbort.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace tsr
{

/** What a check or download job touches while it runs. The manager and every job hold it by
    shared pointer, so a job that is still finishing after the manager is gone writes into
    this record, never into freed memory.

    Threads: the message thread raises cancel and closing; the job thread writes progress
    and reads both flags. The request in flight is registered here so that raising either
    flag also breaks a blocking connect or read. */
class UpdateJobState
{
public:
    std::atomic<bool> cancel { false };   // the user stopped the download
    std::atomic<bool> closing { false };  // the manager is being destroyed; never lowered
    std::atomic<double> progress { 0.0 };

    /** Tests only: runs on the job thread after every hashed block of the installer. */
    std::function<void()> afterHashBlock;

    /** Tests only: when above 0, the whole-request deadline of every job in milliseconds, in
        place of the jobs' own (a minute for the feed, an hour for the installer). */
    std::atomic<int> deadlineMsForTesting { 0 };

    /** The deadline a job's request gets: its own, or the one set for a test. */
    int requestDeadlineMs (int jobsOwn) const noexcept
    {
        const auto forTesting = deadlineMsForTesting.load();
        return forTesting > 0 ? forTesting : jobsOwn;
    }

    bool shouldStopDownload() const noexcept { return cancel.load() || closing.load(); }

    /** Raises cancel (and closing when the manager goes) and breaks the request in flight. */
    void stop (bool managerClosing);

    /** Registers a job's request for the time of its life; raising a flag later, or having
        raised it before, triggers it. */
    class ActiveRequest
    {
    public:
        ActiveRequest (UpdateJobState& state, bool stopsOnCancel);
        ~ActiveRequest();

        platform::HttpAbort& abort() noexcept { return request; }

    private:
        friend class UpdateJobState;

        UpdateJobState& owner;
        platform::HttpAbort request;
        bool cancellable;
    };

private:
    std::mutex lock;
    ActiveRequest* active = nullptr;
};

} // namespace tsr
