/*
 * Checks the one-shot timers of the real machine environment, then the fake environment that takes
 * its place in tests. The machine tests pump the message loop and wait for real timers, while the
 * fake's clock moves only when a test advances it, so its call times can be compared exactly.
 * While a ScopedEnvironment lives, EditorEnvironment::current() answers with the fake. A pending
 * call or an open chooser belongs to the handle its caller holds, and dropping that handle cancels
 * it.
 */
#include "support/FakeEnvironment.h"
#include "support/MessagePump.h"
#include "ui/look/EditorEnvironment.h"

#include <gtest/gtest.h>

namespace tsr::test
{
namespace
{
using ui::EditorEnvironment;

TEST (MachineEnvironment, OneShotCallsOnceAndNotAfterItsHandleIsGone)
{
    const auto& machine = EditorEnvironment::current();
    int fired = 0, cancelled = 0;
    auto kept = machine.callAfter (1, [&] { ++fired; });
    auto dropped = machine.callAfter (1, [&] { ++cancelled; });
    // Dropped before any message is pumped, so the call is cancelled while still pending.
    dropped.reset();
    // A later timer's firing proves the earlier ones had their chance.
    bool later = false;
    auto marker = machine.callAfter (30, [&] { later = true; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return later; }, 60000));
    // Pumping on after the marker gives a timer that wrongly repeats the time to raise the count
    // above one.
    pumpMessages (50);
    EXPECT_EQ (fired, 1);
    EXPECT_EQ (cancelled, 0);
}

TEST (MachineEnvironment, OneShotMayDestroyItsOwnHandle)
{
    const auto& machine = EditorEnvironment::current();
    std::unique_ptr<EditorEnvironment::Ticker> handle;
    bool fired = false;
    // The flag is set after the reset and reached through the lambda's own capture, so the
    // callback must stay alive until it returns even though its handle is gone.
    handle = machine.callAfter (1, [&] { handle.reset(); fired = true; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fired; }, 60000));
    EXPECT_EQ (handle, nullptr);
}

TEST (FakeEnvironment, OneShotsFireAtTheirOwnTimeInOrder)
{
    FakeEnvironment fake;
    // Declared after the fake, so it is taken down before the fake is destroyed.
    EditorEnvironment::ScopedEnvironment installed (fake);
    std::vector<std::pair<int, double>> calls;
    const double start = fake.highResolution;
    const auto system0 = fake.system;
    std::unique_ptr<EditorEnvironment::Ticker> repeat;
    // A repeat that re-arms itself, as a held key does: first after 380 ms, then every 65.
    std::function<void()> arm = [&]
    {
        calls.push_back ({1, fake.highResolution - start});
        // Replaces the handle whose callback is running at this moment, so a one-shot must bear
        // that here too.
        repeat = EditorEnvironment::current().callAfter (65, arm);
    };
    repeat = EditorEnvironment::current().callAfter (380, arm);
    auto other = EditorEnvironment::current().callAfter (400, [&] { calls.push_back ({2, fake.highResolution - start}); });
    auto gone = EditorEnvironment::current().callAfter (100, [&] { calls.push_back ({3, 0}); });
    gone.reset();

    fake.advance (379);
    EXPECT_TRUE (calls.empty());
    // One step of 131 ms has to run calls that are armed during it: the call at 380 arms 445,
    // which arms 510, and a call due exactly at the end still fires. Each callback must read the
    // clock at its own due time, not at 510.
    fake.advance (131); // to 510
    const std::vector<std::pair<int, double>> expected{{1, 380}, {2, 400}, {1, 445}, {1, 510}};
    EXPECT_EQ (calls, expected);
    EXPECT_EQ (fake.system - system0, 510u);
    // The one left is the repeat armed at 510 for 575. The call at 400 no longer counts, though
    // its handle is still held.
    EXPECT_EQ (fake.pendingCalls(), 1);
    repeat.reset();
    EXPECT_EQ (fake.pendingCalls(), 0);
    other.reset(); // fired handles may be destroyed later
}

TEST (FakeEnvironment, ChoosersAnswerLatestAndClosedOnesNever)
{
    FakeEnvironment fake;
    EditorEnvironment::ScopedEnvironment installed (fake);
    juce::StringArray answers;
    auto first = EditorEnvironment::current().launchChooser ({"One", {}, "*.wav", 0},
                                                             [&] (const juce::Array<juce::File>&) { answers.add ("one"); });
    // A new chooser replaces the old one, as an owner keeps only one.
    first = EditorEnvironment::current().launchChooser (
        {"Two", {}, "", 0}, [&] (const juce::Array<juce::File>& files) { answers.add ("two " + juce::String (files.size())); });
    // The second chooser is launched before the assignment drops the first handle, so both exist
    // for a moment. Afterwards one is open, but the list of requests still holds both.
    EXPECT_EQ (fake.openChoosers(), 1);
    ASSERT_EQ (fake.chooserRequests().size(), 2u);
    EXPECT_EQ (fake.chooserRequests()[0].patterns, "*.wav");
    EXPECT_TRUE (fake.answerChooser ({juce::File ("/a.wav"), juce::File ("/b.wav")}));
    // The first answer used up the chooser, so nothing is left to answer although its handle lives
    // on.
    EXPECT_FALSE (fake.answerChooser ({}));
    EXPECT_EQ (answers, juce::StringArray ("two 2"));
}

TEST (FakeEnvironment, KeysModifiersAndFocusAreTheTestsToSet)
{
    FakeEnvironment fake;
    EditorEnvironment::ScopedEnvironment installed (fake);
    const auto& env = EditorEnvironment::current();
    juce::Component parent, child, other;
    // This link is what lets the parent count as focused when only the child is; the third
    // component has no such link.
    parent.addChildComponent (child);
    fake.focused = &child;
    fake.keysDown.insert ('Z');
    fake.modifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (env.hasKeyboardFocus (parent));
    EXPECT_TRUE (env.hasKeyboardFocus (child));
    EXPECT_FALSE (env.hasKeyboardFocus (other));
    EXPECT_TRUE (env.isKeyDown ('Z'));
    EXPECT_FALSE (env.isKeyDown ('X'));
    EXPECT_TRUE (env.currentModifiers().isShiftDown());
    fake.foreground = false;
    EXPECT_FALSE (env.isForeground());
}

} // namespace
} // namespace tsr::test
