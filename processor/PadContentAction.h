#pragma once

#include "PadContent.h"

#include "UndoHistory.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

class TSRProcessor;

/** One undoable change of what a pad plays: writes "after" on perform and "before" on undo,
    through PadEdits::applyPadContent. Its samples are known to the history (UndoHistory) for
    its life. */
class PadContentAction : public juce::UndoableAction
{
public:
    PadContentAction (TSRProcessor& processor, int pad, PadContent before, PadContent after);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    TSRProcessor& processor;
    int pad;
    PadContent before;
    PadContent after;
    UndoHistory::StepSamples samples;
};

} // namespace tsr
