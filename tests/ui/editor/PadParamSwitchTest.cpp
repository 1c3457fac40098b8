// A pad switch: a choice wraps both ways under clicks, an on/off switch toggles on a click and
// is set (never toggled) by the wheel, and every step hands the focus over first.
#include "ui/look/PadParamSwitch.h"
#include "../look/MouseEvents.h"
#include "EditorTestSupport.h"
#include "engine/model/PadParamRules.h"

#include <array>

namespace
{
using tsr::test::mouseAt;

struct SwitchFixture : ::testing::Test
{
    // Reads pad 0, the pad these tests work on, as none of them changes the selection.
    float value (int index) { return processor.padTable.param (0, index); }

    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    tsr::TSRProcessor processor;
    tsr::test::RecordingServices services{processor};
};

TEST_F (SwitchFixture, AChoiceWrapsBothWays)
{
    const int loop = tsr::paramIndexForId ("loopmode"); // 0..2
    tsr::ui::PadParamSwitch choice (services, loop);
    choice.setBounds (0, 0, 100, 44);
    struct Case
    {
        float from;
        float x;
        float to;
    };
    // The left part of the switch steps back and the rest forward, with the border between 33 and
    // 35 of 100 px: from 1 they lead to 0 and 2. Past either end the value wraps, 2 to 0 and 0 to
    // 2.
    constexpr std::array<Case, 4> cases{
        {{2.0f, 80.0f, 0.0f}, {0.0f, 20.0f, 2.0f}, {1.0f, 33.0f, 0.0f}, {1.0f, 35.0f, 2.0f}}};
    for (const auto& c : cases)
    {
        processor.padTable.setParam (0, loop, c.from);
        choice.mouseDown (mouseAt (choice, {c.x, 30.0f}));
        EXPECT_EQ (value (loop), c.to) << c.from << " at " << c.x;
    }
    // The first entry recorded is the focus of the first press. The text below shows 2 because the
    // last row left the parameter there.
    EXPECT_EQ (services.calls[0], "setFocus Loop Mode");
    EXPECT_EQ (choice.getValueText(), tsr::paramValueToText (loop, 2.0f));
}

TEST_F (SwitchFixture, TheWheelOnAnOnOffSwitchSetsAndNeverToggles)
{
    const int reverse = tsr::paramIndexForId ("reverse");
    tsr::ui::PadParamSwitch onOff (services, reverse);
    onOff.setBounds (0, 0, 100, 44);
    struct Case
    {
        float from, deltaY, to;
    };
    // Up means on, down means off, and no movement leaves the value alone. The second and fourth
    // rows would fail if the wheel toggled, since the switch is already where the wheel sends it.
    constexpr std::array<Case, 5> cases{{{0.0f, 1.0f, 1.0f},
                                         {1.0f, 1.0f, 1.0f},
                                         {1.0f, -1.0f, 0.0f},
                                         {0.0f, -1.0f, 0.0f},
                                         {1.0f, 0.0f, 1.0f}}};
    for (const auto& c : cases)
    {
        processor.padTable.setParam (0, reverse, c.from);
        onOff.mouseWheelMove (mouseAt (onOff, {50.0f, 30.0f}), tsr::test::wheel (c.deltaY));
        EXPECT_EQ (value (reverse), c.to) << c.from << " " << c.deltaY;
    }
    // A click toggles, wherever it lands.
    processor.padTable.setParam (0, reverse, 0.0f);
    // The two clicks land near opposite edges: an on/off switch has no back and forward parts like
    // a choice.
    onOff.mouseDown (mouseAt (onOff, {5.0f, 30.0f}));
    EXPECT_EQ (value (reverse), 1.0f);
    onOff.mouseDown (mouseAt (onOff, {95.0f, 30.0f}));
    EXPECT_EQ (value (reverse), 0.0f);
}

TEST_F (SwitchFixture, TheWheelOnAChoiceStepsAndWraps)
{
    const int loop = tsr::paramIndexForId ("loopmode");
    tsr::ui::PadParamSwitch choice (services, loop);
    processor.padTable.setParam (0, loop, 2.0f);
    // The vertical travel, the first argument, is 0 here, so the second alone makes the step. Even
    // 0.3 counts as one whole step, from 2 round to 0.
    choice.mouseWheelMove (mouseAt (choice, {50.0f, 30.0f}), tsr::test::wheel (0.0f, 0.3f));
    EXPECT_EQ (value (loop), 0.0f);
}

TEST_F (SwitchFixture, RightClickOpensTheMenuAndChangesNothing)
{
    const int reverse = tsr::paramIndexForId ("reverse");
    tsr::ui::PadParamSwitch onOff (services, reverse, "REV");
    onOff.mouseDown (mouseAt (onOff, {50.0f, 30.0f}, tsr::test::rightButton()));
    // Comparing the whole list also shows that a right-click does not hand the focus over.
    EXPECT_EQ (services.calls, juce::StringArray ({"showPadParamMenu " + juce::String (reverse)}));
    EXPECT_EQ (value (reverse), 0.0f);
}

} // namespace
