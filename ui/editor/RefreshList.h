#pragma once

#include "ui/editor/Refreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The editor's registered refreshables, in registration order, each at most once. It owns
    none of them: they add themselves when built and remove themselves when destroyed.

    A walk calls only entries that are components and are showing right now. An entry that a
    refresh removes is never called afterwards, and one that a refresh adds waits for the
    next walk: the walk keeps its place as entries before it go. */
class RefreshList
{
public:
    RefreshList() = default;

    void add (Refreshable* r);
    void remove (Refreshable* r);

    bool contains (Refreshable* r) const noexcept { return entries.contains (r); }
    int size() const noexcept { return entries.size(); }
    Refreshable* operator[] (int index) const noexcept { return entries[index]; }

    /** Calls refresh on every registered component that is showing. */
    void refreshShowing();

    /** Component::isShowing, with the window asked whether it is minimised only every eighth
        walk: on X11 that question is a round trip to the server, and the tick would ask it on
        every frame. A window minimised or shown again is seen within a quarter of a second;
        until then its refreshes go on, or wait, as before. */
    bool isShowing (const juce::Component& component);

    /** Repaints every registered component that is showing (the learn feedback). */
    void repaintShowing();

    /** Whether any list's walk is running now (message thread): a panel must not destroy the
        controls such a walk may be visiting. */
    static bool isAnyWalking() noexcept { return walksRunning > 0; }

private:
    template <typename Visit>
    void walk (Visit&& visit);

    juce::Array<Refreshable*> entries;
    bool walking = false;
    static inline int walksRunning = 0;
    int walkPosition = 0; // the entry being visited
    int walkEnd = 0;      // entries from here on were added during the walk
    static constexpr int walksPerMinimisedQuestion = 8;
    int walkCount = 0;
    const juce::Component* askedTop = nullptr;
    int askedAtWalk = -1;
    bool askedShowing = false;

    JUCE_DECLARE_NON_COPYABLE (RefreshList)
};

} // namespace tsr::ui
