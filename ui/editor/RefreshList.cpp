/*
 * Keeps the list of registered refreshables and walks the showing ones to refresh or repaint them.
 * Both public walks go through walk(), which keeps its position and end in members so that
 * remove() can correct them while a callback is running.
 */
#include "RefreshList.h"

namespace tsr::ui
{

void RefreshList::add (Refreshable* r)
{
    if (r != nullptr)
        entries.addIfNotAlreadyThere (r);
}

void RefreshList::remove (Refreshable* r)
{
    const int index = entries.indexOf (r);
    if (index < 0)
        return;
    entries.remove (index);
    if (walking)
    {
        // Keep the walk on the entry after the one that went.
        if (index <= walkPosition)
            --walkPosition;
        // Entries at walkEnd or later came during the walk and do not count towards it. If entry 2
        // of 5 removes itself, the position drops to 1 and the end to 4, so the loop goes on with
        // the entry that moved into place 2.
        if (index < walkEnd)
            --walkEnd;
    }
}

bool RefreshList::isShowing (const juce::Component& component)
{
    const juce::Component* top = &component;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (!c->isVisible())
            return false;
        top = c;
    }
    if (top != askedTop || askedAtWalk < 0 || walkCount - askedAtWalk >= walksPerMinimisedQuestion)
    {
        askedTop = top;
        askedAtWalk = walkCount;
        // A component without a window has no peer and counts as not showing.
        auto* peer = top->getPeer();
        askedShowing = peer != nullptr && !peer->isMinimised();
    }
    return askedShowing;
}

template <typename Visit>
void RefreshList::walk (Visit&& visit)
{
    if (walking)
        return; // a refresh that asked for another walk: the running one covers it
    walking = true;
    ++walksRunning;
    walkEnd = entries.size();
    ++walkCount;
    for (walkPosition = 0; walkPosition < walkEnd; ++walkPosition)
    {
        auto* component = dynamic_cast<juce::Component*> (entries.getUnchecked (walkPosition));
        if (component != nullptr && isShowing (*component))
            visit (*entries.getUnchecked (walkPosition), *component);
    }
    walking = false;
    --walksRunning;
}

void RefreshList::refreshShowing()
{
    walk ([] (Refreshable& r, juce::Component&) { r.refresh(); });
}

void RefreshList::repaintShowing()
{
    walk ([] (Refreshable&, juce::Component& c) { c.repaint(); });
}

} // namespace tsr::ui
