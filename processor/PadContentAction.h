#pragma once

#include "PadContent.h"
#include "StepSides.h"
#include "UndoHistory.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

class TSRProcessor;

/** One undoable change of a pad: writes the fields in which "before" and "after" differ,
    through PadEdits::applyPadContent, after on perform and before on undo, each time keeping
    what it replaced for the other way (StepSides). Its samples and file paths are known to
    the history (UndoHistory) for its life. */
class PadContentAction : public SidedAction
{
public:
    PadContentAction (TSRProcessor& processor, int pad, PadContent before, PadContent after);

    int getSizeInUnits() override { return 1; }

private:
    void put (bool afterSide) override;

    TSRProcessor& processor;
    int pad;
    StepSides<PadContent, PadFields> sides;
    UndoHistory::StepSamples samples;
    UndoHistory::StepPaths paths;
};

} // namespace tsr
