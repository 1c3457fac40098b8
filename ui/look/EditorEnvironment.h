#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace tsr::ui
{

/** What the editor and its widgets ask of the machine beyond drawing: the clocks, periodic
    ticks and one-shot timers, the state of the modifier and other keys, the keyboard focus and
    whether the program is in front, the file choosers and the size of the main display. They
    reach them only through current(), so a test can put in a machine of its own
    (ScopedEnvironment) and never wait on real time, open a real dialog or depend on the screen,
    the window manager or the keys a person happens to hold. */
class EditorEnvironment
{
public:
    virtual ~EditorEnvironment() = default;

    /** A monotonic high-resolution clock in milliseconds: activity, idle, hit and resize
        times, drag and repeat timing. */
    virtual double highResolutionMillis() const;

    /** The system millisecond clock: blinking lamps and the bank page keys' hold-off. */
    virtual juce::uint32 systemMillis() const;

    /** The main display's whole area in logical pixels; none when no display is known. */
    virtual std::optional<juce::Rectangle<int>> mainDisplayArea() const;

    /** A tick, a pending call or an open file chooser: it lives as long as this object and
        stops (or is abandoned, its callback never called) when the object goes. */
    class Ticker
    {
    public:
        virtual ~Ticker() = default;
    };

    /** Calls onTick every periodMs milliseconds on the message thread until the returned
        ticker is destroyed: a juce::Timer on the machine. */
    virtual std::unique_ptr<Ticker> startTicker (int periodMs, std::function<void()> onTick) const;

    /** Calls onTime once on the message thread after delayMs milliseconds, unless the returned
        handle is destroyed first. Whoever holds the handle guards the call: a widget or the
        editor that goes takes its pending calls with it. */
    virtual std::unique_ptr<Ticker> callAfter (int delayMs, std::function<void()> onTime) const;

    /** The modifier keys and mouse buttons held right now, not as of the last event. */
    virtual juce::ModifierKeys currentModifiers() const;

    /** True while the key with this key code (a juce::KeyPress code) is held down. */
    virtual bool isKeyDown (int keyCode) const;

    /** True when the component, or one of its children, has the keyboard focus. */
    virtual bool hasKeyboardFocus (const juce::Component& component) const;

    /** True when this program's window is the one in front. */
    virtual bool isForeground() const;

    /** What a file chooser asks. */
    struct ChooserRequest
    {
        juce::String title;
        /** The folder (or file) it opens at. */
        juce::File initial;
        /** Wildcards such as "*.wav;*.flac"; empty for every file. */
        juce::String patterns;
        /** juce::FileBrowserComponent flags: open or save, files or folders, one or many. */
        int flags = 0;
    };

    /** Opens a file chooser without blocking. onResult gets the chosen files (none when the
        user cancelled) on the message thread after the chooser closed, unless the returned
        handle was destroyed first, which closes the chooser. An owner keeps at most one handle,
        so a new chooser replaces its old one. */
    virtual std::unique_ptr<Ticker> launchChooser (const ChooserRequest& request,
                                                   std::function<void (const juce::Array<juce::File>&)> onResult) const;

    /** Drags these files out of the program (to a host's track, say), not to be moved: the
        machine's external file drag. False when none could start. */
    virtual bool dragFilesOut (const juce::StringArray& files) const;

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
