// The refreshable list: registration order, one entry per object, and a walk that calls only
// components that are showing and never an entry that went while it ran.
#include "ui/editor/RefreshList.h"
#include "OnScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using tsr::ui::Refreshable;
using tsr::ui::RefreshList;

struct Probe : juce::Component, Refreshable
{
    void refresh() override
    {
        ++refreshes;
        if (onRefresh != nullptr)
            onRefresh();
    }
    int refreshes = 0;
    std::function<void()> onRefresh;
};

/** Refreshable but not a component: the walk has nothing to ask whether it shows. */
struct Bare : Refreshable
{
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

// A window on the screen holding probes a, b, c (visible) and hidden (not visible).
class RefreshListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TSR_SKIP_WITHOUT_WINDOWS();
        window.setBounds (0, 0, 200, 200);
        for (auto* p : {&a, &b, &c, &hidden})
            window.addAndMakeVisible (*p);
        hidden.setVisible (false);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        ASSERT_TRUE (a.isShowing());
    }
    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    juce::Component window;
    Probe a, b, c, hidden;
    RefreshList list;
};

TEST (RefreshListOrderTest, KeepsRegistrationOrderAndEachObjectOnce)
{
    Probe a, b, c;
    RefreshList list;
    list.add (&b);
    list.add (&a);
    list.add (&b);
    list.add (nullptr);
    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (list[0], &b);
    EXPECT_EQ (list[1], &a);

    list.remove (&c); // never registered
    EXPECT_EQ (list.size(), 2);
    list.remove (&b);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0], &a);
    EXPECT_FALSE (list.contains (&b));
}

TEST_F (RefreshListTest, WalkReachesEveryShowingComponentAndSkipsTheRest)
{
    Bare bare;
    for (Refreshable* r : std::initializer_list<Refreshable*>{&a, &hidden, &bare, &b, &c})
        list.add (r);
    list.refreshShowing();
    list.refreshShowing();
    EXPECT_EQ (a.refreshes, 2);
    EXPECT_EQ (b.refreshes, 2);
    EXPECT_EQ (c.refreshes, 2);
    EXPECT_EQ (hidden.refreshes, 0);
    EXPECT_EQ (bare.refreshes, 0);

    hidden.setVisible (true); // its page is shown again
    list.refreshShowing();
    EXPECT_EQ (hidden.refreshes, 1);
}

TEST_F (RefreshListTest, ComponentOffTheScreenGetsNoRefresh)
{
    Probe loose; // visible, but in no window
    loose.setVisible (true);
    list.add (&loose);
    list.add (&a);
    list.refreshShowing();
    EXPECT_EQ (loose.refreshes, 0);
    EXPECT_EQ (a.refreshes, 1);
}

TEST_F (RefreshListTest, RemovedEntriesAreNeverCalled)
{
    for (auto* p : {&a, &b, &c})
        list.add (p);
    list.remove (&b);
    list.refreshShowing();
    EXPECT_EQ (b.refreshes, 0);
    EXPECT_EQ (a.refreshes + c.refreshes, 2);
}

TEST_F (RefreshListTest, RefreshThatDestroysALaterEntryNeverCallsIt)
{
    // b's refresh closes a page whose panel (the heap probe) unregisters as it is destroyed.
    auto doomed = std::make_unique<Probe>();
    window.addAndMakeVisible (*doomed);
    list.add (&a);
    list.add (&b);
    list.add (doomed.get());
    list.add (&c);
    b.onRefresh = [&]
    {
        list.remove (doomed.get());
        doomed.reset();
    };
    list.refreshShowing();
    EXPECT_TRUE (doomed == nullptr);
    EXPECT_EQ (a.refreshes, 1);
    EXPECT_EQ (b.refreshes, 1);
    EXPECT_EQ (c.refreshes, 1);
}

TEST_F (RefreshListTest, RefreshThatRemovesItselfOrAnEarlierEntryKeepsTheWalkInStep)
{
    for (auto* p : {&a, &b, &c, &hidden})
        list.add (p);
    hidden.setVisible (true);
    b.onRefresh = [&]
    {
        list.remove (&b);
        list.remove (&a);
    };
    list.refreshShowing();
    EXPECT_EQ (b.refreshes, 1);
    EXPECT_EQ (c.refreshes, 1);
    EXPECT_EQ (hidden.refreshes, 1);
    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (list[0], &c);
}

TEST_F (RefreshListTest, EntryAddedDuringAWalkWaitsForTheNext)
{
    list.add (&a);
    a.onRefresh = [&] { list.add (&b); };
    list.refreshShowing();
    EXPECT_EQ (b.refreshes, 0);
    a.onRefresh = nullptr;
    list.refreshShowing();
    EXPECT_EQ (b.refreshes, 1);
}

TEST_F (RefreshListTest, RepaintWalkCallsNoRefresh)
{
    list.add (&a);
    list.add (&hidden);
    list.repaintShowing();
    EXPECT_EQ (a.refreshes, 0);
    EXPECT_EQ (hidden.refreshes, 0);
}

} // namespace
