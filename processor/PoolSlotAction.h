#pragma once

#include "PoolSlotState.h"
#include "StepSides.h"
#include "UndoHistory.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

class TSRProcessor;

/** One undoable change of a sample-pool slot: writes the fields in which "before" and "after"
    differ, through PoolEdits::applyPoolSlot, after on perform and before on undo, each time
    keeping what it replaced for the other way (StepSides). Its samples and file path are
    known to the history (UndoHistory) for its life. */
class PoolSlotAction : public SidedAction
{
public:
    PoolSlotAction (TSRProcessor& processor, int slot, PoolSlotState before, PoolSlotState after);

    int getSizeInUnits() override { return 1; }

private:
    void put (bool afterSide) override;

    TSRProcessor& processor;
    int slot;
    StepSides<PoolSlotState, PoolSlotFields> sides;
    UndoHistory::StepSamples samples;
    UndoHistory::StepPaths paths;
};

} // namespace tsr
