/*
 * Answers the editor's questions about time, keys, focus, display, choosers and file drags through
 * JUCE, and lets a scope put another object in its place. Callers go through current(), which
 * picks the installed replacement or else a default instance. Timers and choosers come back as
 * owned handles: the caller keeps the unique_ptr, and destroying it cancels what is still pending.
 * The installed pointer is shared by the whole program and has no lock, so installing and reading
 * it belong on one thread.
 */
#include "EditorEnvironment.h"

namespace tsr::ui
{
namespace
{
// Not owned: a replacement must outlive the ScopedEnvironment that installs it. Null means the
// default instance answers.
const EditorEnvironment* installed = nullptr;

class TimerTicker final : public EditorEnvironment::Ticker, private juce::Timer
{
public:
    TimerTicker (int periodMs, std::function<void()> tick) : onTick (std::move (tick))
    {
        startTimer (periodMs);
    }
    ~TimerTicker() override { stopTimer(); }

private:
    void timerCallback() override { onTick(); }

    std::function<void()> onTick;
};

class OneShot final : public EditorEnvironment::Ticker, private juce::Timer
{
public:
    OneShot (int delayMs, std::function<void()> call) : onTime (std::move (call))
    {
        // A delay of 0 or less becomes 1 ms, so the call comes later from the message loop and not
        // from within callAfter, before the caller holds its handle.
        startTimer (juce::jmax (1, delayMs));
    }
    ~OneShot() override { stopTimer(); }

private:
    void timerCallback() override
    {
        // A juce::Timer repeats until stopped, so stopping it here is what makes this fire once.
        stopTimer();
        // The call may destroy this handle's owner and with it this object, so nothing of
        // this object is touched after it.
        auto call = std::move (onTime);
        if (call != nullptr)
            call();
    }

    std::function<void()> onTime;
};

class OpenChooser final : public EditorEnvironment::Ticker
{
public:
    OpenChooser (const EditorEnvironment::ChooserRequest& request,
                 std::function<void (const juce::Array<juce::File>&)> result)
        : chooser (request.title, request.initial, request.patterns), onResult (std::move (result))
    {
        // Destroying the chooser drops its callback, so a closed handle never answers.
        chooser.launchAsync (request.flags, [this] (const juce::FileChooser& fc)
                             {
                                 // A copy, because the call may destroy this handle and onResult
                                 // with it; the local keeps the running function alive until it
                                 // returns.
                                 auto call = onResult;
                                 if (call != nullptr)
                                     call (fc.getResults());
                             });
    }

private:
    juce::FileChooser chooser;
    std::function<void (const juce::Array<juce::File>&)> onResult;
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
    // A missing primary display and one with an empty area both count as no display.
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

std::unique_ptr<EditorEnvironment::Ticker> EditorEnvironment::callAfter (int delayMs,
                                                                         std::function<void()> onTime) const
{
    return std::make_unique<OneShot> (delayMs, std::move (onTime));
}

juce::ModifierKeys EditorEnvironment::currentModifiers() const
{
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}

bool EditorEnvironment::isKeyDown (int keyCode) const
{
    return juce::KeyPress::isKeyCurrentlyDown (keyCode);
}

bool EditorEnvironment::hasKeyboardFocus (const juce::Component& component) const
{
    return component.hasKeyboardFocus (true);
}

bool EditorEnvironment::isForeground() const
{
    return juce::Process::isForegroundProcess();
}

std::unique_ptr<EditorEnvironment::Ticker>
    EditorEnvironment::launchChooser (const ChooserRequest& request,
                                      std::function<void (const juce::Array<juce::File>&)> onResult) const
{
    return std::make_unique<OpenChooser> (request, std::move (onResult));
}

bool EditorEnvironment::dragFilesOut (const juce::StringArray& files) const
{
    return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false);
}

const EditorEnvironment& EditorEnvironment::current()
{
    // Built on the first call and kept until the program ends, so references to it stay valid.
    static const EditorEnvironment machine;
    return installed != nullptr ? *installed : machine;
}

EditorEnvironment::ScopedEnvironment::ScopedEnvironment (const EditorEnvironment& replacement)
    : previous (installed)
{
    installed = &replacement;
}

EditorEnvironment::ScopedEnvironment::~ScopedEnvironment()
{
    // Scopes must end in the reverse order of their start: with B opened inside A, B's end brings
    // back A's replacement, and A's end brings back whatever preceded it.
    installed = previous;
}

} // namespace tsr::ui
