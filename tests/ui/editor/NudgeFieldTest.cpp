// The nudge field: its layout, and its keys acting on the press and repeating while held, on
// the fake machine's clock.
#include "ui/editors/NudgeField.h"
#include "support/FakeEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using tsr::ui::NudgeField;

TEST (NudgeFieldTest, LaysOutLabelKeysAndField)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> minus, plus, field;
    };
    // At 240 x 69 the field starts 4 pixels after the 38-pixel minus key (42) and is 240 - 2 x 42
    // = 156 wide. With height 20 the keys keep only 5 pixels, and with width 50 the plus key gets
    // the 12 left beside minus; the field then shrinks to zero, never to a negative size.
    const std::array<Case, 3> cases{{
        {240, 69, {0, 23, 38, 38}, {202, 23, 38, 38}, {42, 29, 156, 26}},
        {240, 20, {0, 15, 38, 5}, {202, 15, 38, 5}, {42, 21, 156, 0}},
        {50, 69, {0, 23, 38, 38}, {38, 23, 12, 38}, {42, 29, 0, 26}},
    }};
    for (const auto& c : cases)
    {
        NudgeField field ("START");
        field.setSize (c.w, c.h);
        EXPECT_EQ (field.minusKey().getBounds(), c.minus) << c.w << "x" << c.h;
        EXPECT_EQ (field.plusKey().getBounds(), c.plus) << c.w << "x" << c.h;
        EXPECT_EQ (field.field().getBounds(), c.field) << c.w << "x" << c.h;
    }
}

TEST (NudgeFieldTest, HeldKeyRepeatsAfter420AndThenEvery55Milliseconds)
{
    tsr::test::FakeEnvironment machine;
    // Declared before the field, so the field is destroyed first and the fake machine is in place
    // for its whole life.
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    NudgeField field ("START");
    std::vector<std::pair<double, int>> nudges;
    field.onNudge = [&] (int direction, bool coarse)
    {
        EXPECT_FALSE (coarse);
        nudges.push_back ({machine.highResolutionMillis(), direction});
    };

    // The fake clock stands still between calls to advance, so the first nudge must carry exactly
    // this time.
    const double pressed = machine.highResolutionMillis();
    field.plusKey().setState (juce::Button::buttonDown);
    machine.advance (1000.0);
    field.plusKey().setState (juce::Button::buttonNormal);
    // A second with the key up: a repeat that survived the release would push the count past 12.
    machine.advance (1000.0);

    // The press, then 420 ms, then every 55 ms up to one second: 420 + 10 x 55 = 970.
    ASSERT_EQ (nudges.size(), 12u);
    EXPECT_EQ (nudges[0].first, pressed);
    EXPECT_EQ (nudges[1].first, pressed + 420.0);
    for (size_t i = 2; i < nudges.size(); ++i)
        EXPECT_EQ (nudges[i].first - nudges[i - 1].first, 55.0) << i;
    for (const auto& n : nudges)
        EXPECT_EQ (n.second, 1);
    EXPECT_EQ (machine.pendingCalls(), 0);
}

TEST (NudgeFieldTest, ShiftMakesEachNudgeCoarseAndMinusGoesDown)
{
    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    NudgeField field ("END");
    std::vector<std::pair<int, bool>> nudges;
    field.onNudge = [&] (int direction, bool coarse) { nudges.push_back ({direction, coarse}); };

    machine.modifiers = juce::ModifierKeys::shiftModifier;
    field.minusKey().setState (juce::Button::buttonDown);
    // Shift is let go while the key stays down, so the repeat must read the modifiers anew and
    // come out fine.
    machine.modifiers = {};
    // Just long enough for the first repeat; the next would be due at 475.
    machine.advance (420.0);
    field.minusKey().setState (juce::Button::buttonNormal);

    ASSERT_EQ (nudges.size(), 2u);
    EXPECT_EQ (nudges[0], std::make_pair (-1, true));
    EXPECT_EQ (nudges[1], std::make_pair (-1, false));
}

TEST (NudgeFieldTest, RepeatsStopWithTheField)
{
    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    int count = 0;
    {
        NudgeField field ("END");
        field.onNudge = [&] (int, bool) { ++count; };
        // The key is never released, so only the field's destruction can end the repeats.
        field.plusKey().setState (juce::Button::buttonDown);
    }
    // A key still held would reach 30 nudges by now: the press, one at 420 and 28 more up to 1960.
    machine.advance (2000.0);
    EXPECT_EQ (count, 1);
}

} // namespace
