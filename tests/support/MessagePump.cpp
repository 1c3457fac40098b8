/*
 * Runs JUCE's message loop from test code in short slices, so that a condition can be polled
 * between them; a marker posted to the queue turns the same wait into a drain.
 */
#include "MessagePump.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace tsr::test
{

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    auto* messageManager = juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();

        messageManager->runDispatchLoopUntil (2);
    }

    return true;
}

bool runPostedMessages (int timeoutMs)
{
    // Shared ownership keeps the flag alive for a marker that is delivered after a timed-out wait
    // has returned.
    auto ran = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([ran] { ran->store (true); });
    return pumpMessagesUntil ([ran] { return ran->load(); }, timeoutMs);
}

void pumpMessages (int forMs)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (forMs);
}

} // namespace tsr::test
