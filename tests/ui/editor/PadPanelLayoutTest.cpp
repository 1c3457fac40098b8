// The PAD page's rows: their natural widths as the parameter table's units add them up, a
// narrow row that cuts its later groups whole, and a wide row whose scale is capped.
#include "PanelFixture.h"
#include "ui/panels/PadPanel.h"
#include "ui/panels/ParamControl.h"
#include "engine/model/PadParamRules.h"

#include <array>

namespace
{
struct PadPage : tsr::test::PanelFixture<tsr::ui::PadPanel>
{
};

TEST_F (PadPage, RowsHaveTheNaturalWidthsOfTheirControls)
{
    // A knob wants 62 px, an on/off switch 72 and a choice switch 84; each group adds 20 and
    // two groups are 10 apart: 592 + 10 + 250, 392 + 10 + 454 and 176 + 10 + 340.
    constexpr std::array<int, 3> widths{852, 856, 526};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ (panel.row (r).naturalWidth(), widths[(size_t)r]) << "row " << r + 1;
}

TEST_F (PadPage, ControlKindFollowsTheUnit)
{
    struct Case
    {
        const char* id;
        int width;
    };
    constexpr std::array<Case, 5> cases{{{"tune", 62}, {"timemode", 84}, {"sync", 72}, {"reverse", 72}, {"choke", 62}}};
    for (const auto& c : cases)
        EXPECT_EQ (tsr::ui::paramControlNaturalWidth (tsr::paramIndexForId (c.id)), c.width) << c.id;
}

TEST_F (PadPage, NarrowRowCutsItsLaterGroupsWhole)
{
    // Row 1 at 300 px: the scale stops at 0.7, PITCH / TIME takes it all and TRIGGER / VOICE
    // gets no width, so its controls have empty bounds.
    auto& row = panel.row (0);
    row.setBounds (0, 0, 300, 100);
    EXPECT_EQ (row.groupBounds (0).getWidth(), 300);
    EXPECT_EQ (row.groupBounds (1).getWidth(), 0);
    for (const auto& c : row.controlsOf (1))
        EXPECT_TRUE (c->getBounds().isEmpty());
    // The first knob keeps 0.7 of 62 px, less a pixel each side.
    EXPECT_EQ (row.controlsOf (0)[0]->getWidth(), 43 - 2);
}

TEST_F (PadPage, WideRowCapsItsScale)
{
    struct Case
    {
        int row;
        int firstControlWidth; // floor (natural x cap) less a pixel each side
        int usedWidth;         // 0: not checked
    };
    // Twice the natural width: rows 1 and 2 stop at 1.25 (TUNE, ATTACK: 62 px knobs), row 3
    // at 1.0 (REVERSE: a 72 px switch).
    constexpr std::array<Case, 3> cases{{{0, 77 - 2, 0}, {1, 77 - 2, 0}, {2, 72 - 2, 526}}};
    for (const auto& c : cases)
    {
        auto& row = panel.row (c.row);
        row.setBounds (0, 0, 2 * row.naturalWidth(), 100);
        const auto& last = row.groupBounds (row.numGroups() - 1);
        EXPECT_LT (last.getRight(), row.getWidth()) << "row " << c.row + 1;
        if (c.usedWidth > 0)
        {
            EXPECT_EQ (last.getRight(), c.usedWidth);
        }
        EXPECT_EQ (row.controlsOf (0)[0]->getWidth(), c.firstControlWidth)
            << "row " << c.row + 1;
    }
}

TEST_F (PadPage, PanelPutsTheSampleTuningBesideRowThree)
{
    panel.setBounds (0, 0, 1000, 400);
    const auto r3 = panel.row (2).getBounds();
    EXPECT_EQ (r3.getX(), 6);
    EXPECT_EQ (r3.getWidth(), 526);
    const auto tune = panel.sampleTune().getBounds();
    EXPECT_EQ (tune.getX(), 6 + 526 + 10);
    EXPECT_EQ (tune.getRight(), 6 + 988);
    EXPECT_EQ (tune.getY(), r3.getY());
    EXPECT_EQ (panel.row (0).getBounds(), juce::Rectangle<int> (6, 2, 988, (400 - 16) / 3));
}

} // namespace
