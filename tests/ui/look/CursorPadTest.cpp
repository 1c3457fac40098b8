// The CURSOR pad: where a press counts and which way it points, and the repeat while it is held
// at 0, 380 ms and then every 65 ms on the environment's clock.
#include "ui/look/CursorPad.h"
#include "MouseEvents.h"
#include "support/FakeEnvironment.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tsr::test::mouseAt;

struct CursorFixture : ::testing::Test
{
    CursorFixture()
    {
        // 108 x 108 inset by 4: a 100 px square from (4, 4), centre (54, 54).
        pad.setBounds (0, 0, 108, 108);
        pad.onPress = [this] (int direction)
        {
            presses.add (direction);
            times.add (machine.highResolution - start);
        };
    }

    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    tsr::ui::CursorPad pad;
    juce::Array<int> presses;
    juce::Array<double> times;
    double start = machine.highResolution;
};

TEST_F (CursorFixture, DirectionsOfPresses)
{
    struct Case
    {
        float x, y;
        int direction;
    };
    // 0.09 of the side is 9 px from the centre; the square grown by 3 px reaches 1..107.
    constexpr std::array<Case, 10> cases{{{54.0f, 10.0f, 0},
                                          {100.0f, 54.0f, 1},
                                          {54.0f, 100.0f, 2},
                                          {10.0f, 54.0f, 3},
                                          {58.0f, 50.0f, -1}, // the centre
                                          {62.9f, 54.0f, -1},
                                          {63.0f, 54.0f, 1},
                                          {74.0f, 74.0f, 2}, // a tie goes to up or down
                                          {34.0f, 34.0f, 0},
                                          {0.5f, 54.0f, -1}}}; // outside the grown square
    for (const auto& c : cases)
        EXPECT_EQ (pad.directionAt ({c.x, c.y}), c.direction) << c.x << ", " << c.y;
}

TEST_F (CursorFixture, HoldingRepeatsAt0And380ThenEvery65Ms)
{
    pad.mouseDown (mouseAt (pad, {100.0f, 54.0f}));
    machine.advance (380.0 + 3 * 65.0 + 10.0);
    EXPECT_EQ (times, juce::Array<double> ({0.0, 380.0, 445.0, 510.0, 575.0}));
    EXPECT_EQ (presses, juce::Array<int> ({1, 1, 1, 1, 1}));

    pad.mouseUp (mouseAt (pad, {100.0f, 54.0f}));
    EXPECT_EQ (pad.getPressedDirection(), -1);
    machine.advance (1000.0);
    EXPECT_EQ (presses.size(), 5);
    EXPECT_EQ (machine.pendingCalls(), 0);
}

TEST_F (CursorFixture, ReleasingBeforeTheFirstRepeatGivesOnePress)
{
    pad.mouseDown (mouseAt (pad, {54.0f, 10.0f}));
    machine.advance (379.0);
    pad.mouseUp (mouseAt (pad, {54.0f, 10.0f}));
    machine.advance (500.0);
    EXPECT_EQ (presses, juce::Array<int> ({0}));
}

TEST_F (CursorFixture, APressInTheCentreDoesNothingAndStartsNoRepeat)
{
    pad.mouseDown (mouseAt (pad, {56.0f, 52.0f}));
    EXPECT_EQ (machine.pendingCalls(), 0);
    machine.advance (1000.0);
    EXPECT_TRUE (presses.isEmpty());
}

TEST_F (CursorFixture, ThePadGoingAwayTakesItsRepeatWithIt)
{
    {
        tsr::ui::CursorPad held;
        held.setBounds (0, 0, 108, 108);
        held.onPress = [this] (int d) { presses.add (d); };
        held.mouseDown (mouseAt (held, {10.0f, 54.0f}));
        EXPECT_EQ (machine.pendingCalls(), 1);
    }
    EXPECT_EQ (machine.pendingCalls(), 0);
    machine.advance (1000.0);
    EXPECT_EQ (presses, juce::Array<int> ({3}));
}

} // namespace
