#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tsr::platform
{

/** A few named threads that run queued jobs, first in, first out, and that are never killed.

    Stopping raises the stop flag that every job is handed, drops the jobs still queued unrun,
    wakes the workers and joins them, waiting as long as the running jobs take to return. A
    pool that killed a worker after a deadline instead would, on a loaded machine, cut a job
    short mid-step or abort the process; so a job must poll its flag (or its owner's own
    cancel) often enough that closing stays prompt.

    Threads: addJob and stop are for the owner's thread (in practice the message thread),
    never for a worker of the same pool, which could not join itself. Jobs run on the workers
    and read the flag they are handed from there. Nothing here is meant for the audio thread:
    addJob allocates and locks. */
class WorkerPool
{
public:
    /** The flag turns true once the pool is stopping; the job should then return soon. */
    using Job = std::function<void (const std::atomic<bool>& shouldStop)>;

    /** Starts the workers at once; each names its thread threadName. */
    WorkerPool (int numThreads, const juce::String& threadName);

    /** Stops the pool: see stop. */
    ~WorkerPool();

    /** Queues the job behind every job added before it. Once the pool is stopping the job is
        destroyed unrun and false is returned. */
    bool addJob (Job job);

    /** Raises the stop flag, destroys the queued jobs unrun, and waits for the running ones
        to return and the workers to end. Later calls return at once. */
    void stop();

    /** Whether stop has been called. Any thread. */
    bool isStopping() const noexcept { return stopping.load(); }

private:
    void runWorker (const juce::String& threadName);

    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> queue;
    std::atomic<bool> stopping{false};
    std::vector<std::thread> workers;

    JUCE_DECLARE_NON_COPYABLE (WorkerPool)
};

} // namespace tsr::platform
