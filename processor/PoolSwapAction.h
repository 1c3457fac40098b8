#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

class TSRProcessor;

/** Exchanges two sample-pool slots with their effect rows; undo exchanges them back. */
class PoolSwapAction : public juce::UndoableAction
{
public:
    PoolSwapAction (TSRProcessor& processor, int slotA, int slotB);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    TSRProcessor& processor;
    int a;
    int b;
};

} // namespace tsr
