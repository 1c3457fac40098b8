#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace tsr
{

/** The processor's one-line report to the user: the last message, whether it warns, and a
    serial that grows with every message, so the display shows a repeated text again.

    Written on the message thread, read by the editor's timer; the lock is held only while
    the three fields are copied. It also guards the name of the processor's background job,
    which is shown beside the message. */
class StatusLine
{
public:
    enum Level : std::uint8_t
    {
        normal = 0, // a completed action
        warning = 1 // a refusal, a missing input or a failure
    };

    struct Message
    {
        juce::String text;
        std::uint8_t level = normal;
        std::int32_t serial = 0;
    };

    void set (const juce::String& text, std::uint8_t level);
    Message get() const;

    juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Sees every message as it is set (after the lock is released), so a test can tell
        each report apart even when the next one follows before anyone polls. */
    void setObserverForTesting (std::function<void (const Message&)> observer) { observerForTesting = std::move (observer); }

private:
    mutable juce::CriticalSection lock;
    Message message;
    std::function<void (const Message&)> observerForTesting;
};

} // namespace tsr
