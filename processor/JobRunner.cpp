#include "JobRunner.h"

#include <juce_events/juce_events.h>

namespace tsr
{
bool JobRunner::isAlive (const std::weak_ptr<bool>& token)
{
    const auto held = token.lock();
    return held != nullptr && *held;
}

JobRunner::JobRunner (juce::CriticalSection& statusLock, std::function<void (const juce::String&, int)> setStatus,
                      std::function<void()> changed, std::weak_ptr<bool> ownerAlive)
    : lock (statusLock), report (std::move (setStatus)), onChange (std::move (changed)), alive (std::move (ownerAlive))
{
}

JobRunner::~JobRunner()
{
    shutdown();
}

bool JobRunner::startJob (const juce::String& jobTitle, std::function<void()> job)
{
    if (state.busy.exchange (true))
    {
        report ("Please wait - " + jobName() + " is still running.", 1);
        return false;
    }

    state.cancel.store (false);
    state.progress.store (0.0f);
    {
        const juce::ScopedLock sl (lock);
        name = jobTitle;
    }

    const bool queued = pool.addJob (
        [this, job = std::move (job), token = alive,
         runner = std::weak_ptr<bool> (self)] (const std::atomic<bool>&)
        {
            // The job polls state.cancel, which shutdown raises along with the pool's flag.
            job();
            // Only whether the token still exists is asked here: its value belongs to the
            // message thread, which clears it while it waits for this job.
            if (token.expired())
                return;
            state.busy.store (false);
            juce::MessageManager::callAsync (
                [this, token, runner]
                {
                    if (isAlive (token) && isAlive (runner) && onChange)
                        onChange();
                });
        });
    if (! queued) // the runner has shut down: nothing starts any more
    {
        state.busy.store (false);
        return false;
    }

    if (onChange)
        onChange();
    return true;
}

void JobRunner::shutdown()
{
    *self = false;
    state.cancel.store (true);
    pool.stop();
}

juce::String JobRunner::jobName() const
{
    const juce::ScopedLock sl (lock);
    return name;
}

} // namespace tsr
