#include "MessagePump.h"

#include <juce_events/juce_events.h>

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

bool deliverPostedMessages()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return pumpMessagesUntil ([delivered] { return *delivered; }, 60000);
}

void pumpMessages (int forMs)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (forMs);
}

} // namespace tsr::test
