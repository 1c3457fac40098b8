#pragma once

#include "PoolSlotState.h"

#include "UndoHistory.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

class TSRProcessor;

/** One undoable change of a sample-pool slot: writes "after" on perform and "before" on undo,
    through PoolEdits::applyPoolSlot. Its samples are known to the history (UndoHistory) for
    its life. */
class PoolSlotAction : public juce::UndoableAction
{
public:
    PoolSlotAction (TSRProcessor& processor, int slot, PoolSlotState before, PoolSlotState after);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    TSRProcessor& processor;
    int slot;
    PoolSlotState before;
    PoolSlotState after;
    UndoHistory::StepSamples samples;
};

} // namespace tsr
