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
        if (index < walkEnd)
            --walkEnd;
    }
}

namespace
{
/** Component::isShowing, with the window asked once per walk whether it is minimised: on X11
    that question is a round trip to the server, and a walk asks it for every entry. */
class ShowingTest
{
public:
    bool operator() (const juce::Component& component)
    {
        const juce::Component* top = &component;
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        {
            if (!c->isVisible())
                return false;
            top = c;
        }
        if (top != lastTop)
        {
            lastTop = top;
            auto* peer = top->getPeer();
            lastShowing = peer != nullptr && !peer->isMinimised();
        }
        return lastShowing;
    }

private:
    const juce::Component* lastTop = nullptr;
    bool lastShowing = false;
};
} // namespace

template <typename Visit>
void RefreshList::walk (Visit&& visit)
{
    if (walking)
        return; // a refresh that asked for another walk: the running one covers it
    walking = true;
    ++walksRunning;
    walkEnd = entries.size();
    ShowingTest showing;
    for (walkPosition = 0; walkPosition < walkEnd; ++walkPosition)
    {
        auto* component = dynamic_cast<juce::Component*> (entries.getUnchecked (walkPosition));
        if (component != nullptr && showing (*component))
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
