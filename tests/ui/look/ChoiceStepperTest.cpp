// The stepper: clicks step and wrap, the wheel steps and stops at the ends, setIndex clamps and
// tells onChange only of a real change, and the right button's list picks a choice.
#include "ui/look/ChoiceStepper.h"
#include "MouseEvents.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tsr::test::mouseAt;
using tsr::ui::ChoiceStepper;

// Three choices, so valid indices run 0 to 2, and a width of 100 px, so the x positions in the
// tests read as percentages. Each index passed to onChange is appended to changes, which lets a
// test check how often it was told as well as what.
struct StepperFixture : ::testing::Test
{
    StepperFixture()
    {
        stepper.setBounds (0, 0, 100, 50);
        stepper.onChange = [this] (int i) { changes.add (i); };
    }
    ChoiceStepper stepper{"RATE", {"A", "B", "C"}};
    juce::Array<int> changes;
};

TEST_F (StepperFixture, ClicksStepAndWrapAtBothEnds)
{
    struct Case
    {
        int from;
        float x; // below 34 px of 100 steps back
        int to;
    };
    // From 2 a click at 80 wraps to 0, and from 0 a click at 10 wraps to 2. The pair 34.0 and 33.9
    // pins the boundary: 34 itself already steps forward.
    constexpr std::array<Case, 6> cases{
        {{2, 80.0f, 0}, {0, 10.0f, 2}, {1, 34.0f, 2}, {1, 33.9f, 0}, {0, 50.0f, 1}, {2, 0.0f, 1}}};
    for (const auto& c : cases)
    {
        // Silent, so that changes holds only what the click itself reports; the clear drops the
        // previous case's entry.
        stepper.setIndex (c.from, juce::dontSendNotification);
        changes.clear();
        stepper.mouseDown (mouseAt (stepper, {c.x, 30.0f}));
        EXPECT_EQ (stepper.getIndex(), c.to) << c.from << " at " << c.x;
        EXPECT_EQ (changes, juce::Array<int> ({c.to}));
    }
}

TEST_F (StepperFixture, TheWheelStepsAndStopsAtTheEnds)
{
    struct Case
    {
        int from;
        float deltaY, deltaX;
        int to;
    };
    // The vertical delta decides whenever it is not zero: 0.001 against -5 sideways still goes
    // from 0 to 1, a whole step however small the movement. The sideways delta counts only when
    // the vertical one is zero, and two zeros leave the index alone.
    constexpr std::array<Case, 6> cases{{{2, 1.0f, 0.0f, 2},
                                         {0, -0.1f, 0.0f, 0},
                                         {1, 0.5f, 0.0f, 2},
                                         {1, 0.0f, -3.0f, 0},
                                         {1, 0.0f, 0.0f, 1},
                                         {0, 0.001f, -5.0f, 1}}};
    for (const auto& c : cases)
    {
        stepper.setIndex (c.from, juce::dontSendNotification);
        stepper.mouseWheelMove (mouseAt (stepper, {50.0f, 30.0f}), tsr::test::wheel (c.deltaY, c.deltaX));
        EXPECT_EQ (stepper.getIndex(), c.to) << c.from << " " << c.deltaY << " " << c.deltaX;
    }
}

TEST_F (StepperFixture, SetIndexClampsAndTellsOnlyOfAChange)
{
    stepper.setIndex (5, juce::sendNotification);
    EXPECT_EQ (stepper.getIndex(), 2);
    EXPECT_EQ (changes, juce::Array<int> ({2}));
    // 5 clamps to 2 again, which is already the index, so no second entry appears.
    stepper.setIndex (5, juce::sendNotification);
    EXPECT_EQ (changes, juce::Array<int> ({2}));
    stepper.setIndex (-3, juce::dontSendNotification);
    EXPECT_EQ (stepper.getIndex(), 0);
    EXPECT_EQ (changes.size(), 1);

    // With no choices there is no valid index to clamp to; the index stays 0.
    ChoiceStepper empty{"", {}};
    empty.setIndex (4, juce::sendNotification);
    EXPECT_EQ (empty.getIndex(), 0);
}

TEST_F (StepperFixture, TheListTicksTheCurrentChoiceAndPicksOne)
{
    stepper.setIndex (1, juce::dontSendNotification);
    const auto menu = stepper.buildChoiceMenu();
    juce::StringArray items;
    // Item IDs are the index plus one, because a popup menu returns 0 when it is dismissed. Result
    // 3 therefore picks index 2.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + it.getItem().text +
                   (it.getItem().isTicked ? "*" : ""));
    EXPECT_EQ (items.joinIntoString (" "), "1A 2B* 3C");

    stepper.handleChoiceMenuResult (0); // dismissed
    EXPECT_EQ (stepper.getIndex(), 1);
    stepper.handleChoiceMenuResult (3);
    EXPECT_EQ (stepper.getIndex(), 2);
    EXPECT_EQ (changes, juce::Array<int> ({2}));
}

TEST_F (StepperFixture, ADisabledStepperIgnoresClicksAndTheWheel)
{
    stepper.setEnabled (false);
    // The handlers are called directly, so they must check the enabled state themselves. Both
    // inputs would step forward from 0, so neither could hide the other.
    stepper.mouseDown (mouseAt (stepper, {80.0f, 30.0f}));
    stepper.mouseWheelMove (mouseAt (stepper, {80.0f, 30.0f}), tsr::test::wheel (1.0f));
    EXPECT_EQ (stepper.getIndex(), 0);
}

} // namespace
