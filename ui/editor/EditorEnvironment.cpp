/*
 * Supplies the machine's clocks, display size and timer, and decides which environment current()
 * returns. ScopedEnvironment swaps one shared pointer, unsynchronised, so it belongs on the
 * message thread.
 */
#include "EditorEnvironment.h"

namespace tsr::ui
{
namespace
{
// Not owned; null selects the machine's own environment.
const EditorEnvironment* installed = nullptr;

class TimerTicker final : public EditorEnvironment::Ticker, private juce::Timer
{
public:
    TimerTicker (int periodMs, std::function<void()> tick) : onTick (std::move (tick))
    {
        startTimer (periodMs);
    }
    // Stops the timer while onTick still exists: members are destroyed before the juce::Timer
    // base.
    ~TimerTicker() override { stopTimer(); }

private:
    void timerCallback() override { onTick(); }

    std::function<void()> onTick;
};
} // namespace

double EditorEnvironment::highResolutionMillis() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::uint32 EditorEnvironment::systemMillis() const
{
    return juce::Time::getMillisecondCounter();
}

std::optional<juce::Rectangle<int>> EditorEnvironment::mainDisplayArea() const
{
    // A display that reports an empty area counts as no display.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        if (!display->totalArea.isEmpty())
            return display->totalArea;
    return std::nullopt;
}

std::unique_ptr<EditorEnvironment::Ticker> EditorEnvironment::startTicker (int periodMs,
                                                                           std::function<void()> onTick) const
{
    return std::make_unique<TimerTicker> (periodMs, std::move (onTick));
}

const EditorEnvironment& EditorEnvironment::current()
{
    static const EditorEnvironment machine;
    return installed != nullptr ? *installed : machine;
}

EditorEnvironment::ScopedEnvironment::ScopedEnvironment (const EditorEnvironment& replacement)
    : previous (installed)
{
    // Only the address is kept, so the replacement must outlive this scope. Nested scopes must end
    // in reverse order, or an older pointer is put back.
    installed = &replacement;
}

EditorEnvironment::ScopedEnvironment::~ScopedEnvironment()
{
    installed = previous;
}

} // namespace tsr::ui
