#pragma once

#include "platform/WorkerPool.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tsr
{

/** The processor's one background job: busy from its start until it has returned, the
    user's request to stop it, and its progress. The editor's job strip reads busy and
    progress and sets cancel; the job name is read through JobRunner::jobName. */
struct JobState
{
    std::atomic<bool> busy{false};
    std::atomic<bool> cancel{false};
    std::atomic<float> progress{0.0f};
};

/** Runs long work (resample, export, collect) one job at a time on a thread of its own,
    "TSR jobs", and refuses a second job while one is queued or running.

    Threads: startJob, jobName and the hooks run on the message thread; the job itself runs on
    the job thread, reports through JobState's atomics and posts its own results with
    MessageManager::callAsync. It works on copies taken on the message thread and never
    touches the live model. Each pool job holds a weak copy of its owner's alive token and,
    once the owner is closing or gone, neither clears busy nor posts anything. */
class JobRunner
{
public:
    /** statusLock guards the job name, as it guards the owner's status line; setStatus
        reports a refusal, changed is called on the message thread when a job has ended. */
    JobRunner (juce::CriticalSection& statusLock, std::function<void (const juce::String&, int level)> setStatus,
               std::function<void()> changed, std::weak_ptr<bool> ownerAlive);

    /** Stops the pool: see shutdown. */
    ~JobRunner();

    /** Queues the job under its name, or, while another job is busy, refuses it with the
        status "Please wait - <name> is still running." and destroys it unrun. Message thread. */
    bool startJob (const juce::String& name, std::function<void()> job);

    /** Asks the running job to stop, removes queued ones and waits for it to return, however
        long that takes (its thread is never killed); nothing of a job reaches the owner
        afterwards, and no job starts. */
    void shutdown();

    /** The name of the last job started. */
    juce::String jobName() const;

    /** Whether an alive token still exists and holds true. Message thread only: the
        token's value is written there. */
    static bool isAlive (const std::weak_ptr<bool>& token);

    JobState state;

private:
    juce::CriticalSection& lock;
    std::function<void (const juce::String&, int)> report;
    std::function<void()> onChange;
    std::weak_ptr<bool> alive;
    juce::String name;
    std::shared_ptr<bool> self = std::make_shared<bool> (true);
    platform::WorkerPool pool{1, "TSR jobs"};

    JUCE_DECLARE_NON_COPYABLE (JobRunner)
};

} // namespace tsr
