#include "StatusLine.h"

namespace tsr
{

void StatusLine::set (const juce::String& text, std::uint8_t level)
{
    Message copy;
    {
        const juce::ScopedLock sl (lock);
        message.text = text;
        // Compared for change only, so wrapping past the top is harmless.
        message.serial = (std::int32_t)((std::uint32_t)message.serial + 1u);
        message.level = level;
        copy = message;
    }
    if (observerForTesting)
        observerForTesting (copy);
}

StatusLine::Message StatusLine::get() const
{
    const juce::ScopedLock sl (lock);
    return message;
}

} // namespace tsr
