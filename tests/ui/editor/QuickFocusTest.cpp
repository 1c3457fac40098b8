// The editor's own focus targets and the global pad light: a bank's tune and fine tune on the
// DATA wheel, and the pad-light mode kept in the settings and shown on the status line.
#include "EditorTestSupport.h"
#include "ui/look/LookSettings.h"

#include <array>

namespace
{
using QuickFocusTest = tsr::test::EditorFixture;

TEST_F (QuickFocusTest, BankTuneFocusStepsSemitonesAndCents)
{
    auto& e = open();
    auto& pads = processor->padTable;
    pads.setBankTune (2, 3.0f, 10.0f);

    auto tune = e.bankTuneFocus (2, true);
    EXPECT_EQ (tune.label, "Bank C tune");
    EXPECT_FLOAT_EQ (tune.get(), 27.0f / 48.0f);
    EXPECT_FLOAT_EQ (tune.step, 1.0f / 48.0f);
    tune.set (1.0f);
    EXPECT_EQ (pads.bankSemitones (2), 24.0f);
    EXPECT_EQ (pads.bankCents (2), 10.0f) << "the cents stay";
    EXPECT_EQ (tune.text(), "+24 st +10 ct");

    auto fine = e.bankTuneFocus (30, false); // clamped to the last bank
    EXPECT_EQ (fine.label, "Bank Z fine");
    EXPECT_FLOAT_EQ (fine.step, 0.005f);
    fine.set (0.25f);
    EXPECT_EQ (pads.bankCents (25), -50.0f);
    EXPECT_EQ (pads.bankSemitones (25), 0.0f);
}

TEST_F (QuickFocusTest, GlobalPadLightIsKeptAndAnnounced)
{
    auto& e = open();
    struct Case
    {
        int mode, kept;
        const char* name;
    };
    constexpr std::array<Case, 3> cases{{{1, 1, "ORANGE"}, {2, 2, "RAINBOW"}, {-4, 0, "BLUE"}}};
    for (const auto& c : cases)
    {
        e.setGlobalPadLight (c.mode);
        EXPECT_EQ ((int)settings()["padLight"], c.kept) << c.mode;
        EXPECT_EQ (tsr::ui::padLightMode(), c.kept) << c.mode;
        EXPECT_EQ (processor->getStatus().text, "PAD LIGHT: " + juce::String (c.name) +
                                                    " for all pads (also in PROJECT > DISPLAY & INPUT).");
    }
}

} // namespace
