// The FX page's module view: which controls each module shows and how they stand in rows,
// COLOR's basic and advanced views, RESET MODULE, the greying and the parameter area's title.
#include "PanelFixture.h"
#include "engine/model/PadParamRules.h"
#include "ui/panels/FxPanel.h"
#include "ui/panels/ParamControl.h"

#include <set>

#include <array>

namespace
{
// Drives the effects panel over a parameter table: each test picks a module with showModule, then
// reads back the controls, keys, meter or title that result. Model values are written straight to
// row 0 of processor.padTable, past the panel, so the greying and meter tests call refresh before
// they look. Parameters are addressed by their text ids, which id() turns into table indexes.
struct FxPage : tsr::test::PanelFixture<tsr::ui::FxPanel>
{
    FxPage() { panel.setBounds (0, 0, 1000, 360); }
    int id (const char* name) const { return tsr::paramIndexForId (name); }
};

TEST_F (FxPage, ModulesShowTheirControlsInOneOrTwoRows)
{
    struct Case
    {
        int module;
        int controls;
        int rows;
    };
    // Each entry is module, controls, rows: {8, 9, 2} expects module 8 to show nine controls at
    // two different heights.
    constexpr std::array<Case, 6> cases{{{0, 5, 1}, {1, 7, 1}, {2, 8, 1}, {6, 6, 1}, {8, 9, 2}, {9, 9, 2}}};
    for (const auto& c : cases)
    {
        panel.showModule (c.module);
        const auto& controls = panel.getControls();
        ASSERT_EQ ((int)controls.size(), c.controls) << "module " << c.module;
        // A set drops repeats, so its size is the number of different top edges: nine controls
        // standing 5 over 4 leave two entries.
        std::set<int> tops;
        for (const auto& control : controls)
            tops.insert (control->getY());
        EXPECT_EQ ((int)tops.size(), c.rows) << "module " << c.module;
        if (c.rows == 2) // 5 over 4
        {
            // Index 4 is the last control of the upper row and index 5 the first of the lower. The
            // row count alone would also accept 6 over 3.
            EXPECT_NE (controls[4]->getY(), controls[5]->getY());
        }
    }
}

TEST_F (FxPage, ColorBasicAndAdvanced)
{
    panel.showModule (4);
    EXPECT_EQ (panel.getControls().size(), 4u);
    EXPECT_TRUE (panel.getAdvancedKey().isVisible());
    // Set without a notification, so that the handler runs once, from the direct call below.
    panel.getAdvancedKey().setToggleState (true, juce::dontSendNotification); // what a click does first
    panel.getAdvancedKey().onClick();
    ASSERT_EQ (panel.getControls().size(), 16u);
    EXPECT_LT (panel.getControls()[4]->getHeight(), panel.getControls()[0]->getHeight());
    // The temporary vector lives until the end of the full statement, so the pointer from data()
    // stays valid during the call.
    EXPECT_TRUE (tsr::ui::FxPanel::effectiveLine (std::vector<float> (116, 0.0f).data()).startsWith ("EFFECTIVE  xfmr "));
    panel.showModule (8);
    EXPECT_FALSE (panel.getAdvancedKey().isVisible());
}

TEST_F (FxPage, ResetModuleKeepsTheModuleOnAndInPlace)
{
    auto& pads = processor.padTable;
    pads.setParam (0, id ("dly_on"), 1.0f);
    pads.moveChainSlot (0, 8, 2);
    pads.setParam (0, id ("dly_model"), 2.0f);
    pads.setParam (0, id ("dly_sync"), 0.0f);
    pads.setParam (0, id ("dly_div"), 1.0f);
    pads.setParam (0, id ("dly_mix"), 0.9f);
    // Packed after the slot has moved and before the reset, so the later comparison shows that the
    // moved order survives.
    const auto order = pads.chainOrder (0).pack();
    panel.showModule (8);
    panel.getResetKey().onClick();
    EXPECT_EQ (pads.param (0, id ("dly_on")), 1.0f);
    EXPECT_EQ (pads.chainOrder (0).pack(), order);
    EXPECT_EQ (tsr::paramValueToText (id ("dly_model"), pads.param (0, id ("dly_model"))), "CHARACTER");
    EXPECT_EQ (pads.param (0, id ("dly_sync")), 1.0f);
    EXPECT_EQ (tsr::paramValueToText (id ("dly_div"), pads.param (0, id ("dly_div"))), "1/8D");
    // Relies on the indexes from dly_model to dly_mix running in table order. It also checks the
    // parameters between them that this test never changed.
    for (int i = id ("dly_model"); i <= id ("dly_mix"); ++i)
        EXPECT_EQ (pads.param (0, i), tsr::padParamInfo (i).defaultValue) << tsr::padParamInfo (i).id;
}

TEST_F (FxPage, DelaySyncGreysTimeOrDiv)
{
    panel.showModule (8);
    // Searches the panel's current controls at each call, so no pointer is kept across a refresh;
    // null when no control carries the parameter.
    auto control = [this] (const char* name) -> juce::Component*
    {
        for (const auto& c : panel.getControls())
            if (tsr::ui::paramIndexOfControl (*c) == id (name))
                return c.get();
        return nullptr;
    };
    processor.padTable.setParam (0, id ("dly_sync"), 1.0f);
    panel.refresh();
    EXPECT_FALSE (control ("dly_time")->isEnabled());
    EXPECT_TRUE (control ("dly_div")->isEnabled());
    processor.padTable.setParam (0, id ("dly_sync"), 0.0f);
    panel.refresh();
    EXPECT_TRUE (control ("dly_time")->isEnabled());
    EXPECT_FALSE (control ("dly_div")->isEnabled());
    EXPECT_TRUE (panel.getOnOffSwitch()->isEnabled());
}

TEST_F (FxPage, CompMeterFollowsTheGainReduction)
{
    panel.showModule (2);
    EXPECT_FALSE (panel.getMeterBounds().isEmpty());
    // 6.5 has an exact float form, so plain equality works after the refresh.
    processor.padTable.row (0).gainReduction.store (6.5f);
    panel.refresh();
    EXPECT_EQ (panel.getShownGainReduction(), 6.5f);
}

TEST_F (FxPage, SampleSlotTitleSaysEveryPad)
{
    // Stands in for a chain that belongs to a sample slot instead of a pad. Slots count from zero,
    // so row firstSlotRow + 3 goes with the name A04.
    struct SlotServices : tsr::test::RecordingServices
    {
        using RecordingServices::RecordingServices;
        int fxChain() override { return tsr::PadTable::firstSlotRow + 3; }
        juce::String fxChainName() override { return "SAMPLE A04"; }
    } slot (processor);
    tsr::ui::FxPanel slotPanel (slot);
    slotPanel.showModule (9);
    EXPECT_EQ (slotPanel.parameterAreaTitle(), "REVERB  -  SAMPLE A04  (EVERY PAD OF IT)");
    // The fixture's own panel was never switched, so it still titles module 0, and its chain name
    // is empty.
    EXPECT_EQ (panel.parameterAreaTitle(), "FILTER  -  ");
}

} // namespace
