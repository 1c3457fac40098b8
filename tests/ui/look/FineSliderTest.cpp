// The knob's dial: 300 px of drag for the full range, 2000 px when SHIFT is held at the press
// (kept until the next press), the right button opens the menu and never drags, a
// double-click calls its hook only.
#include "MouseEvents.h"
#include "support/FakeEnvironment.h"
#include "ui/look/Knob.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tsr::test::leftButton;
using tsr::test::mouseAt;

// Reaches the dial through a whole knob and logs its hooks as words, so a test can check which
// were called and in what order.
struct DialFixture : ::testing::Test
{
    DialFixture()
    {
        knob.setBounds (0, 0, 80, 100);
        dial.setValue (0.5, juce::dontSendNotification);
        dial.onPress = [this] { calls.add ("press"); };
        dial.onRightClick = [this] { calls.add ("menu"); };
        dial.onDoubleClick = [this] { calls.add ("double"); };
    }

    /** Drags up by `pixels` from the dial's centre. */
    void dragUp (float pixels, juce::ModifierKeys mods)
    {
        const juce::Point<float> from (25.0f, 25.0f);
        dial.mouseDown (mouseAt (dial, from, mods));
        // Screen y grows downwards, so dragging up means a smaller y, and that raises the value.
        dial.mouseDrag (mouseAt (dial, from.translated (0.0f, -pixels), mods, 1, from));
    }

    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    tsr::ui::Knob knob{"TEST"};
    // A reference into the knob, which must therefore be declared first.
    tsr::ui::FineSlider& dial = knob.getSlider();
    juce::StringArray calls;
};

TEST_F (DialFixture, FullRangeTravelWithAndWithoutShift)
{
    struct Case
    {
        float pixels;
        bool shift;
        double value;
    };
    // Every row starts at 0.5. 30 of 300 px and 200 of 2000 px both add 0.1; 150 px down and 1000
    // fine px up each take half the range and land exactly on its ends.
    constexpr std::array<Case, 4> cases{
        {{30.0f, false, 0.6}, {200.0f, true, 0.6}, {-150.0f, false, 0.0}, {1000.0f, true, 1.0}}};
    for (const auto& c : cases)
    {
        dial.setValue (0.5, juce::dontSendNotification);
        dragUp (c.pixels, leftButton (c.shift));
        EXPECT_NEAR (dial.getValue(), c.value, 1.0e-9) << c.pixels << (c.shift ? " shift" : "");
        dial.mouseUp (mouseAt (dial, {25.0f, 25.0f}));
    }
}

TEST_F (DialFixture, ReleasingShiftMidDragKeepsTheFineTravelUntilTheNextPress)
{
    machine.modifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    // SHIFT is told through the environment here. 100 of 2000 px adds 0.05.
    dragUp (100.0f, leftButton());
    EXPECT_NEAR (dial.getValue(), 0.55, 1.0e-9);
    machine.modifiers = {};
    // y = -175 is 200 px above the press, so the fine travel gives 0.5 + 0.1. Switching to 300 px
    // now that SHIFT is up would run the value into the top of the range.
    dial.mouseDrag (mouseAt (dial, {25.0f, -175.0f}, leftButton(), 1, juce::Point<float> (25.0f, 25.0f)));
    EXPECT_NEAR (dial.getValue(), 0.6, 1.0e-9);
    dial.mouseUp (mouseAt (dial, {25.0f, -175.0f}));
    // The release does not restore the coarse travel; the press in the next drag chooses it anew.
    EXPECT_EQ (dial.getMouseDragSensitivity(), 2000);
    dragUp (30.0f, leftButton());
    EXPECT_EQ (dial.getMouseDragSensitivity(), 300);
}

TEST_F (DialFixture, TheRightButtonOpensTheMenuAndNeverDrags)
{
    dragUp (120.0f, tsr::test::rightButton());
    // A left-button move after a right press must not drag either: 225 px up would have reached
    // the maximum.
    dial.mouseDrag (mouseAt (dial, {25.0f, -200.0f}, leftButton(), 1, juce::Point<float> (25.0f, 25.0f)));
    dial.mouseUp (mouseAt (dial, {25.0f, -200.0f}, tsr::test::rightButton()));
    EXPECT_EQ (dial.getValue(), 0.5);
    // One entry only: the right press does not call the press hook as well, and the release does
    // not open the menu again.
    EXPECT_EQ (calls, juce::StringArray ({"menu"}));
}

TEST_F (DialFixture, APressCallsThePressHookAndADoubleClickOnlyItsOwn)
{
    dial.mouseDown (mouseAt (dial, {25.0f, 25.0f}));
    dial.mouseUp (mouseAt (dial, {25.0f, 25.0f}));
    // Switches on the slider's built-in reset to 0.0, so a value still at 0.5 shows that the
    // double-click went to the hook alone.
    dial.setDoubleClickReturnValue (true, 0.0);
    dial.mouseDoubleClick (mouseAt (dial, {25.0f, 25.0f}, leftButton(), 2));
    EXPECT_EQ (calls, juce::StringArray ({"press", "double"}));
    EXPECT_EQ (dial.getValue(), 0.5);
}

TEST_F (DialFixture, TheDialIsTheLargestSquareBetweenTheStrips)
{
    // 100 high: 15 px strips above and below leave 70; 80 wide: a 70 px square, centred.
    EXPECT_EQ (dial.getBounds(), juce::Rectangle<int> (5, 15, 70, 70));
    knob.compact = true;
    // Setting the flag does not move anything and the bounds have not changed, so the layout is
    // run by hand.
    knob.resized();
    EXPECT_EQ (dial.getBounds(), juce::Rectangle<int> (3, 13, 74, 74));
    // The two angles lie 0.78 pi either side of 2 pi, the top of the dial, so the sweep is
    // symmetrical and spans 1.56 pi, about 281 degrees.
    EXPECT_EQ (dial.getRotaryParameters().startAngleRadians, juce::MathConstants<float>::pi * 1.22f);
    EXPECT_EQ (dial.getRotaryParameters().endAngleRadians, juce::MathConstants<float>::pi * 2.78f);
}

} // namespace
