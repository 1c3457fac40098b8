// The focus of a pad parameter: its step by kind, and a row decided at every call, so the DATA
// wheel follows the selected pad rather than the pad the control was touched on.
#include "ui/look/PadParamFocus.h"
#include "EditorTestSupport.h"
#include "engine/model/PadParamRules.h"

#include <array>

namespace
{

TEST (PadParamFocusTest, StepsByKind)
{
    struct Case
    {
        const char* id;
        float step;
        bool whole;
    };
    constexpr std::array<Case, 6> cases{{{"volume", 0.004f, false},
                                         {"fine", 0.004f, false},
                                         {"tune", 1.0f / 72.0f, true},
                                         {"loopmode", 0.5f, true},
                                         {"reverse", 1.0f, true},
                                         {"flt_type", 0.25f, true}}};
    tsr::TSRProcessor processor;
    tsr::test::RecordingServices services (processor);
    for (const auto& c : cases)
    {
        const auto target = tsr::ui::padParamFocus (services, tsr::paramIndexForId (c.id));
        EXPECT_FLOAT_EQ (target.step, c.step) << c.id;
        EXPECT_EQ (target.wholeSteps, c.whole) << c.id;
    }
}

TEST (PadParamFocusTest, TheTargetFollowsTheSelectedPad)
{
    tsr::TSRProcessor processor;
    tsr::test::RecordingServices services (processor);
    const int tune = tsr::paramIndexForId ("tune");
    const auto target = tsr::ui::padParamFocus (services, tune);
    EXPECT_EQ (target.label, "Coarse Tune");

    services.selected = 5;
    target.set (1.0f);
    EXPECT_EQ (processor.padTable.param (5, tune), 36.0f);
    EXPECT_EQ (processor.padTable.param (0, tune), 0.0f);
    services.selected = 7;
    EXPECT_FLOAT_EQ (target.get(), 0.5f);
    EXPECT_EQ (target.text(), tsr::paramValueToText (tune, 0.0f));
    target.set (2.0f); // clamped to the top
    EXPECT_EQ (processor.padTable.param (7, tune), 36.0f);
}

} // namespace
