// The PATTERN and BARS stepper: thirds of its width step down or up, the wheel steps once per
// event by its sign, the right button only opens the owner's menu, a disabled stepper does
// nothing, and a refresh repaints only when the text or the highlight changed.

#include "ui/editors/SeqStepper.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/look/MouseEvents.h"

#include <array>

namespace tsr::test
{
namespace
{

struct SeqStepperTest : ::testing::Test
{
    SeqStepperTest()
    {
        stepper.setBounds (0, 0, 100, 52);
        stepper.setVisible (true);
        stepper.onStep = [this] (int d) { steps.push_back (d); };
        stepper.valueText = [this] { return juce::String (value); };
    }

    ui::SeqStepper stepper{"PATTERN"};
    std::vector<int> steps;
    int value = 1;
};

TEST_F (SeqStepperTest, TheLeftThirdStepsDown)
{
    struct Case
    {
        float x;
        int step;
    };
    constexpr std::array cases{Case{0.0f, -1}, Case{33.0f, -1}, Case{35.0f, 1}, Case{99.0f, 1}};
    for (const auto& c : cases)
    {
        steps.clear();
        stepper.mouseDown (mouseAt (stepper, {c.x, 30.0f}));
        EXPECT_EQ (steps, std::vector<int> ({c.step})) << c.x;
    }
}

TEST_F (SeqStepperTest, TheWheelStepsOncePerEventBySign)
{
    struct Case
    {
        float dy, dx;
        std::vector<int> steps;
    };
    const std::array cases{Case{0.8f, 0.0f, {1}}, Case{-0.05f, 0.0f, {-1}}, Case{0.0f, -0.3f, {-1}},
                           Case{0.0f, 0.3f, {1}}, Case{0.0f, 0.0f, {}},     Case{0.2f, -0.9f, {1}}};
    for (const auto& c : cases)
    {
        steps.clear();
        stepper.mouseWheelMove (mouseAt (stepper, {50.0f, 30.0f}), wheel (c.dy, c.dx));
        EXPECT_EQ (steps, c.steps) << c.dy << " " << c.dx;
    }
}

TEST_F (SeqStepperTest, TheRightButtonOnlyOpensTheMenu)
{
    stepper.mouseDown (mouseAt (stepper, {80.0f, 30.0f}, rightButton()));
    EXPECT_TRUE (steps.empty()) << "no menu hook: nothing";
    int menus = 0;
    stepper.onMenu = [&menus] { ++menus; };
    stepper.mouseDown (mouseAt (stepper, {80.0f, 30.0f}, rightButton()));
    EXPECT_EQ (menus, 1);
    EXPECT_TRUE (steps.empty());
}

TEST_F (SeqStepperTest, ADisabledStepperIgnoresEverything)
{
    stepper.setEnabled (false);
    stepper.mouseDown (mouseAt (stepper, {80.0f, 30.0f}));
    stepper.mouseWheelMove (mouseAt (stepper, {80.0f, 30.0f}), wheel (1.0f));
    EXPECT_TRUE (steps.empty());
}

TEST_F (SeqStepperTest, RefreshRepaintsOnlyOnAChange)
{
    bool lit = false;
    stepper.isLit = [&lit] { return lit; };
    stepper.refreshValue();
    auto& counter = RepaintCounter::attach (stepper);
    stepper.refreshValue();
    EXPECT_EQ (counter.count(), 0);
    value = 2;
    stepper.refreshValue();
    EXPECT_EQ (counter.count(), 1);
    EXPECT_EQ (stepper.getShownValue(), "2");
    lit = true;
    stepper.refreshValue();
    EXPECT_EQ (counter.count(), 2);
    EXPECT_TRUE (stepper.isShownLit());

    // A step fetches the new text at once.
    stepper.onStep = [this] (int d) { value += d; };
    stepper.mouseDown (mouseAt (stepper, {80.0f, 30.0f}));
    EXPECT_EQ (stepper.getShownValue(), "3");
}

} // namespace
} // namespace tsr::test
