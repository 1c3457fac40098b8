// The fader's own drag: a press never jumps, the full range takes four widths of drag (forty
// with SHIFT), SHIFT changing mid-drag re-anchors without a jump, the right button does nothing.
#include "ui/look/FineFader.h"
#include "MouseEvents.h"
#include "support/FakeEnvironment.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tsr::test::leftButton;
using tsr::test::mouseAt;

// The fake environment is installed before the fader is built and outlives it, since members are
// built in order of declaration and destroyed in reverse.
struct FaderFixture : ::testing::Test
{
    FaderFixture()
    {
        // An interval of zero means no snapping, which the SHIFT rows need: one pixel there moves
        // the value by only 0.000125.
        fader.setRange (0.0, 1.0, 0.0);
        fader.setBounds (0, 0, 200, 30);
        fader.setValue (0.5, juce::dontSendNotification);
    }

    // Presses and moves once but does not release, so a test can go on with the same drag or end
    // it itself.
    void drag (float fromX, float toX, bool shift)
    {
        fader.mouseDown (mouseAt (fader, {fromX, 15.0f}, leftButton (shift)));
        fader.mouseDrag (
            mouseAt (fader, {toX, 15.0f}, leftButton (shift), 1, juce::Point<float> (fromX, 15.0f)));
    }

    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    tsr::ui::FineFader fader;
};

TEST_F (FaderFixture, TravelPerPixelWithAndWithoutShift)
{
    // 200 px wide over 0..1: 1 / (4 x 200) per pixel, ten times finer with SHIFT.
    struct Case
    {
        float pixels;
        bool shift;
        double change;
    };
    // The last row drags four widths, a change of 1.0, but from 0.5 the value stops at the end of
    // the range, so only 0.5 is gained.
    constexpr std::array<Case, 5> cases{{{1.0f, false, 0.00125},
                                         {1.0f, true, 0.000125},
                                         {-40.0f, false, -0.05},
                                         {80.0f, true, 0.01},
                                         {800.0f, false, 0.5}}};
    for (const auto& c : cases)
    {
        // Each row starts from the middle again, or the changes would add up from row to row.
        fader.setValue (0.5, juce::dontSendNotification);
        drag (100.0f, 100.0f + c.pixels, c.shift);
        EXPECT_NEAR (fader.getValue(), 0.5 + c.change, 1.0e-9) << c.pixels << (c.shift ? " shift" : "");
        fader.mouseUp (mouseAt (fader, {100.0f + c.pixels, 15.0f}));
    }
}

TEST_F (FaderFixture, APressDoesNotJumpToThePointer)
{
    // At x = 190 of 200 a fader that jumped to the pointer would land near 0.95.
    fader.mouseDown (mouseAt (fader, {190.0f, 15.0f}));
    EXPECT_EQ (fader.getValue(), 0.5);
}

TEST_F (FaderFixture, ShiftChangingMidDragReanchorsWithoutAJump)
{
    drag (100.0f, 140.0f, false); // +0.05
    ASSERT_NEAR (fader.getValue(), 0.55, 1.0e-9);
    // SHIFT goes down at x = 140: the value stays, then 40 px more move 0.005 only.
    machine.modifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    // The pointer has not moved, so this event only lets the fader notice SHIFT and take a new
    // anchor. Measuring the 40 px from the press at the fine rate would drop the value to 0.505.
    fader.mouseDrag (mouseAt (fader, {140.0f, 15.0f}, leftButton(), 1, juce::Point<float> (100.0f, 15.0f)));
    EXPECT_NEAR (fader.getValue(), 0.55, 1.0e-9);
    fader.mouseDrag (mouseAt (fader, {180.0f, 15.0f}, leftButton(), 1, juce::Point<float> (100.0f, 15.0f)));
    EXPECT_NEAR (fader.getValue(), 0.555, 1.0e-9);
    // And up again: coarse from here on.
    machine.modifiers = {};
    fader.mouseDrag (mouseAt (fader, {180.0f, 15.0f}, leftButton(), 1, juce::Point<float> (100.0f, 15.0f)));
    EXPECT_NEAR (fader.getValue(), 0.555, 1.0e-9);
    // 20 px back from the anchor at 180 takes off 0.025. The event still names 100 as its press
    // point, and measuring from there would give 0.575 instead.
    fader.mouseDrag (mouseAt (fader, {160.0f, 15.0f}, leftButton(), 1, juce::Point<float> (100.0f, 15.0f)));
    EXPECT_NEAR (fader.getValue(), 0.53, 1.0e-9);
}

TEST_F (FaderFixture, DragStartAndEndHooksFrameTheDrag)
{
    juce::StringArray calls;
    fader.onDragStart = [&] { calls.add ("start"); };
    fader.onValueChange = [&] { calls.add ("value"); };
    fader.onDragEnd = [&] { calls.add ("end"); };
    drag (100.0f, 120.0f, false);
    fader.mouseUp (mouseAt (fader, {120.0f, 15.0f}));
    // A single "value" shows that the press itself changes nothing; it comes from the one move.
    EXPECT_EQ (calls.joinIntoString (" "), "start value end");
}

TEST_F (FaderFixture, TheRightButtonNeverChangesTheValue)
{
    fader.mouseDown (mouseAt (fader, {100.0f, 15.0f}, tsr::test::rightButton()));
    fader.mouseDrag (
        mouseAt (fader, {190.0f, 15.0f}, tsr::test::rightButton(), 1, juce::Point<float> (100.0f, 15.0f)));
    fader.mouseUp (mouseAt (fader, {190.0f, 15.0f}, tsr::test::rightButton()));
    EXPECT_EQ (fader.getValue(), 0.5);
    // Nor does a left drag that the right button started.
    fader.mouseDrag (mouseAt (fader, {10.0f, 15.0f}, leftButton(), 1, juce::Point<float> (100.0f, 15.0f)));
    // No left press came before this last move, which would otherwise have taken 90 px, or 0.1125,
    // off the value.
    EXPECT_EQ (fader.getValue(), 0.5);
}

TEST_F (FaderFixture, ADisabledFaderIgnoresDrags)
{
    fader.setEnabled (false);
    // The handlers are called directly, so the fader has to refuse by itself; 80 px would have
    // added 0.1.
    drag (100.0f, 180.0f, false);
    EXPECT_EQ (fader.getValue(), 0.5);
}

} // namespace
