#pragma once

#include "ui/look/EditorEnvironment.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tsr::test
{

/** A machine for the editor and its widgets that a test drives by hand: clocks that stand
    still until advance() moves them (firing the one-shot calls that fall due, at their own
    time, in order), tickers that tick only on tick(), modifier and key state, focus and
    foreground as the test sets them, file choosers that never open a window and are answered
    by answerChooser(), and whatever main display the test says (none at all, too). */
struct FakeEnvironment : ui::EditorEnvironment
{
    double highResolution = 5000.0;
    juce::uint32 system = 100000;
    std::optional<juce::Rectangle<int>> display = juce::Rectangle<int> (0, 0, 1920, 1080);
    juce::ModifierKeys modifiers;
    std::set<int> keysDown;
    bool foreground = true;
    /** The component holding the keyboard focus; its parents count as having it too. */
    const juce::Component* focused = nullptr;

    double highResolutionMillis() const override { return highResolution; }
    juce::uint32 systemMillis() const override { return system; }
    std::optional<juce::Rectangle<int>> mainDisplayArea() const override { return display; }
    juce::ModifierKeys currentModifiers() const override { return modifiers; }
    bool isKeyDown (int keyCode) const override { return keysDown.count (keyCode) > 0; }
    bool isForeground() const override { return foreground; }
    bool hasKeyboardFocus (const juce::Component& c) const override
    {
        return focused != nullptr && (focused == &c || c.isParentOf (focused));
    }

    std::unique_ptr<Ticker> startTicker (int, std::function<void()> onTick) const override
    {
        return std::make_unique<Entry> (running, std::move (onTick), 0.0);
    }

    std::unique_ptr<Ticker> callAfter (int delayMs, std::function<void()> onTime) const override
    {
        return std::make_unique<Entry> (pending, std::move (onTime), highResolution + delayMs);
    }

    /** Every external file drag asked for, in order; none starts. */
    mutable std::vector<juce::StringArray> filesDraggedOut;
    bool dragFilesOut (const juce::StringArray& files) const override
    {
        filesDraggedOut.push_back (files);
        return true;
    }

    std::unique_ptr<Ticker> launchChooser (const ChooserRequest& request,
                                           std::function<void (const juce::Array<juce::File>&)> onResult) const override
    {
        launched.push_back (request);
        auto chooser = std::make_unique<Entry> (choosers, nullptr, 0.0);
        chooser->onResult = std::move (onResult);
        return chooser;
    }

    /** Ticks every running ticker, in the order they started, the given number of times. */
    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            for (auto* ticker : std::vector<Entry*> (running))
                if (isIn (running, ticker))
                    ticker->call();
    }

    /** Moves both clocks on by ms, firing each one-shot call that falls due on the way with
        the clocks standing at its due time; calls made by those calls fire too when they
        fall due within the step. */
    void advance (double ms)
    {
        const double target = highResolution + ms;
        for (;;)
        {
            auto due = std::min_element (pending.begin(), pending.end(),
                                         [] (Entry* a, Entry* b) { return a->due < b->due; });
            if (due == pending.end() || (*due)->due > target)
                break;
            Entry* entry = *due;
            moveClocksTo (std::max (highResolution, entry->due));
            pending.erase (due);
            entry->list = nullptr; // fired: its handle may still be held and destroyed later
            entry->call();
        }
        moveClocksTo (target);
    }

    /** Answers the chooser opened last and still open with these files (none: cancelled);
        false when no chooser is open. */
    bool answerChooser (const juce::Array<juce::File>& files)
    {
        if (choosers.empty())
            return false;
        Entry* chooser = choosers.back();
        choosers.pop_back();
        chooser->list = nullptr;
        auto onResult = chooser->onResult;
        if (onResult != nullptr)
            onResult (files);
        return true;
    }

    int runningTickers() const { return (int)running.size(); }
    int pendingCalls() const { return (int)pending.size(); }
    int openChoosers() const { return (int)choosers.size(); }
    /** Every chooser asked for, in order, open or not. */
    const std::vector<ChooserRequest>& chooserRequests() const { return launched; }

private:
    struct Entry : Ticker
    {
        Entry (std::vector<Entry*>& owner, std::function<void()> fn, double dueTime)
            : list (&owner), onCall (std::move (fn)), due (dueTime)
        {
            owner.push_back (this);
        }
        ~Entry() override
        {
            if (list != nullptr)
                list->erase (std::find (list->begin(), list->end(), this));
        }

        void call()
        {
            // The call may destroy this entry's holder, and the entry with it.
            auto fn = onCall;
            if (fn != nullptr)
                fn();
        }

        std::vector<Entry*>* list;
        std::function<void()> onCall;
        std::function<void (const juce::Array<juce::File>&)> onResult;
        double due;
    };

    static bool isIn (const std::vector<Entry*>& list, Entry* e)
    {
        return std::find (list.begin(), list.end(), e) != list.end();
    }

    void moveClocksTo (double t)
    {
        system += (juce::uint32)(t - highResolution + 0.5);
        highResolution = t;
    }

    // The widgets ask through the const view of the environment in force.
    mutable std::vector<Entry*> running, pending, choosers;
    mutable std::vector<ChooserRequest> launched;
};

} // namespace tsr::test
