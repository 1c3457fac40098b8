// The pads' refresh repaints only the cells whose light changed, the whole grid only when the
// bank, the selection or the view changed, and nothing at all on a quiet tick.
#include "PadTestSupport.h"
#include "ui/panels/PadGrid.h"

namespace
{
struct PadGridRefreshTest : tsr::test::EditorFixture
{
    tsr::test::GridServices services{*processor};
    tsr::ui::PadGrid grid{services};
    tsr::test::RepaintCounter* counter = nullptr;

    PadGridRefreshTest()
    {
        grid.setBounds (0, 0, 484, 484);
        grid.setVisible (true); // a hidden component asks for no repaints
        grid.refresh();         // learns the bank and the selection
        machine.advance (1000);
        // The counter is attached last, so the repaints caused by the setup and the first refresh
        // are not counted.
        counter = &tsr::test::RepaintCounter::attach (grid);
    }

    // Ticks until the shared eighth-tick sweep has just passed, so the next seven are quiet.
    void passSweep()
    {
        // Eight ticks are enough to meet a sweep that comes every eighth. Clearing the areas
        // before each tick makes a count of 16 mean one tick's repaints, not a sum over several.
        for (int i = 0; i < 8; ++i)
        {
            counter->areas.clear();
            grid.refresh();
            if (counter->count() == 16)
                break;
        }
        counter->areas.clear();
    }
};

TEST_F (PadGridRefreshTest, QuietTicksRepaintNothingButTheEighth)
{
    passSweep();
    for (int i = 0; i < 7; ++i)
        grid.refresh();
    EXPECT_EQ (counter->count(), 0);
    grid.refresh();
    EXPECT_EQ (counter->count(), 16) << "every eighth tick sweeps the 16 cells";
}

TEST_F (PadGridRefreshTest, AHitRepaintsOnlyItsCellForTheFlash)
{
    passSweep();
    // The grid notices a hit by the row's counter differing from the one it last saw, so storing 1
    // is enough and no audio block has to run.
    processor->padTable.row (6).hitCount.store (1);
    processor->padTable.row (6).lastVelocity.store (0.8f);
    grid.refresh();
    ASSERT_EQ (counter->count(), 1);
    EXPECT_EQ (counter->areas[0], grid.lightArea (6));
    EXPECT_EQ (services.activity, 0) << "the first hit seen of a pad is not counted as activity";

    counter->areas.clear();
    // The flash ends between 440 and 460 ms after the refresh that saw the hit: the cell still
    // repaints at 440, and 20 ms later two ticks together may repaint it once at most.
    machine.advance (440);
    grid.refresh();
    EXPECT_EQ (counter->count(), 1) << "still flashing";
    machine.advance (20);
    counter->areas.clear();
    grid.refresh();
    grid.refresh();
    EXPECT_LE (counter->count(), 1) << "the flash is over (the sweep may fall here)";
}

TEST_F (PadGridRefreshTest, MeterChangeAboveTheThresholdRepaints)
{
    passSweep();
    // The two peaks enclose the threshold: 0.005 is too small a change to repaint, 0.5 is enough.
    // Both ticks fall in the quiet stretch after the sweep, so the single area can only come from
    // the meter.
    processor->padTable.row (3).peak.store (0.005f);
    grid.refresh();
    EXPECT_EQ (counter->count(), 0);
    processor->padTable.row (3).peak.store (0.5f);
    grid.refresh();
    ASSERT_EQ (counter->count(), 1);
    EXPECT_EQ (counter->areas[0], grid.lightArea (3));
}

TEST_F (PadGridRefreshTest, BankSelectionAndViewRepaintTheWholeGrid)
{
    passSweep();
    services.selected = 5;
    grid.refresh();
    EXPECT_EQ (counter->wholeCount(), 1);
    counter->areas.clear();
    processor->padTable.setActiveBank (1);
    grid.refresh();
    EXPECT_EQ (counter->wholeCount(), 1);
    counter->areas.clear();
    services.sampleView = true;
    // The first tick repaints for the change of view and the second adds nothing, which leaves the
    // count at 1.
    grid.refresh();
    grid.refresh();
    EXPECT_EQ (counter->count(), 1) << "in the sample-bank view only a change of the pool repaints";
    tsr::test::fillSlot (*processor, 0, "kick");
    counter->areas.clear();
    grid.refresh();
    EXPECT_EQ (counter->wholeCount(), 1);
}

TEST_F (PadGridRefreshTest, KeyModesFollowTheKeyCountersAndSwitchBackQuietly)
{
    passSweep();
    auto& engine = processor->samplerEngine;
    engine.instrument.store (true);
    processor->padTable.row (2).hitCount.store (4); // the instrument pad's row counts every key
    grid.refresh();
    EXPECT_EQ (counter->count(), 0) << "in key mode the pads light by key, not by row";
    // Key 9 lights cell 9 through its own counter. Unlike the first hit seen on a pad's row, the
    // first hit of a key already counts as activity.
    engine.keyHits[9].store (1);
    engine.keyVelocity[9].store (0.7f);
    grid.refresh();
    ASSERT_EQ (counter->count(), 1);
    EXPECT_EQ (counter->areas[0], grid.lightArea (9));
    EXPECT_EQ (services.activity, 1) << "every key hit counts as activity";

    engine.instrument.store (false);
    // A second is longer than the flash of key 9, so a repaint after the switch could only come
    // from the four row hits. The grid must have kept up with that counter while in key mode, or
    // it would take them for new ones.
    machine.advance (1000);
    counter->areas.clear();
    grid.refresh();
    EXPECT_EQ (counter->count(), 0) << "the row hits seen meanwhile do not flash afterwards";
}

TEST_F (PadGridRefreshTest, KeyLitRepaintsItsCellAndIdleShowTheGrid)
{
    // Lighting a key repaints at once without a refresh, so this test needs no sweep to be passed
    // first.
    grid.setKeyLit (2, true);
    ASSERT_EQ (counter->count(), 1);
    EXPECT_TRUE (grid.lightArea (2).contains (counter->areas[0]));
    // The cells run from 0 to 15, so key 16 has none: it is ignored and the count stays at 1.
    grid.setKeyLit (16, true);
    EXPECT_EQ (counter->count(), 1);
    grid.setIdleShow (true);
    // Setting the same state again asks for no second repaint.
    grid.setIdleShow (true);
    EXPECT_EQ (counter->wholeCount(), 1);
}
} // namespace
