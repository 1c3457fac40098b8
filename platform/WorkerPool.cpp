#include "WorkerPool.h"

namespace tsr::platform
{

WorkerPool::WorkerPool (int numThreads, const juce::String& threadName)
{
    workers.reserve ((size_t)juce::jmax (1, numThreads));
    for (int i = 0; i < juce::jmax (1, numThreads); ++i)
        workers.emplace_back ([this, threadName] { runWorker (threadName); });
}

WorkerPool::~WorkerPool()
{
    stop();
}

bool WorkerPool::addJob (Job job)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (! stopping.load())
        {
            queue.push_back (std::move (job));
            wake.notify_one();
            return true;
        }
    }
    // Destroyed here, outside the lock, in case what the job holds takes long to let go.
    job = nullptr;
    return false;
}

void WorkerPool::stop()
{
    std::deque<Job> unrun;
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping.store (true);
        unrun.swap (queue);
        wake.notify_all();
    }
    unrun.clear();

    for (auto& worker : workers)
    {
        // A worker cannot wait for itself: its own job must not stop its pool.
        jassert (worker.get_id() != std::this_thread::get_id());
        if (worker.joinable())
            worker.join();
    }
}

void WorkerPool::runWorker (const juce::String& threadName)
{
    juce::Thread::setCurrentThreadName (threadName);

    for (;;)
    {
        Job job;
        {
            std::unique_lock<std::mutex> guard (lock);
            wake.wait (guard, [this] { return stopping.load() || ! queue.empty(); });
            if (stopping.load())
                return;
            job = std::move (queue.front());
            queue.pop_front();
        }
        job (stopping);
    }
}

} // namespace tsr::platform
