#pragma once

#include "PoolSlotState.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

class TSRProcessor;

/** One undoable change of a sample-pool slot: writes "after" on perform and "before" on undo,
    through PoolEdits::applyPoolSlot. Its size counts the bytes of the samples it holds. */
class PoolSlotAction : public juce::UndoableAction
{
public:
    PoolSlotAction (TSRProcessor& processor, int slot, PoolSlotState before, PoolSlotState after);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    TSRProcessor& processor;
    int slot;
    PoolSlotState before;
    PoolSlotState after;
};

} // namespace tsr
