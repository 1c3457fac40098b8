#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace tsr::ui
{

/** What the editor asks of the machine beyond drawing: its two clocks, its periodic tick and
    the size of the main display. The editor reaches them only through current(), so a test
    can put in a machine of its own (ScopedEnvironment) and never wait on real time or depend
    on the screen it runs on. */
class EditorEnvironment
{
public:
    virtual ~EditorEnvironment() = default;

    /** A monotonic high-resolution clock in milliseconds: activity, idle, hit and resize
        times. */
    virtual double highResolutionMillis() const;

    /** The system millisecond clock: blinking lamps and the bank page keys' hold-off. */
    virtual juce::uint32 systemMillis() const;

    /** The main display's whole area in logical pixels; none when no display is known. */
    virtual std::optional<juce::Rectangle<int>> mainDisplayArea() const;

    /** A periodic tick that runs for the life of this object and stops when it goes. */
    class Ticker
    {
    public:
        virtual ~Ticker() = default;
    };

    /** Calls onTick every periodMs milliseconds on the message thread until the returned
        ticker is destroyed: a juce::Timer on the machine. */
    virtual std::unique_ptr<Ticker> startTicker (int periodMs, std::function<void()> onTick) const;

    /** The environment in force: a test's replacement while one is installed, else the
        machine's own. Message thread. */
    static const EditorEnvironment& current();

    /** Installs a replacement for its own lifetime and puts the previous one back after. */
    class ScopedEnvironment
    {
    public:
        explicit ScopedEnvironment (const EditorEnvironment& replacement);
        ~ScopedEnvironment();

        ScopedEnvironment (const ScopedEnvironment&) = delete;
        ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

    private:
        const EditorEnvironment* previous;
    };
};

} // namespace tsr::ui
