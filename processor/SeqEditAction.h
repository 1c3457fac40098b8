#pragma once

#include "SeqSnapshot.h"
#include "StepSides.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

class TSRProcessor;

/** One undoable sequence edit: writes the "after" snapshot's lanes on perform and the "before"
    one's on undo, through SequenceEdits::applySequence, with the pattern's length only when
    the edit changed it; each time it keeps what it replaced for the other way (StepSides).
    One unit per 64 words held, plus one. */
class SeqEditAction : public SidedAction
{
public:
    SeqEditAction (TSRProcessor& processor, SeqSnapshot before, SeqSnapshot after);

    int getSizeInUnits() override;

private:
    void put (bool afterSide) override;

    TSRProcessor& processor;
    StepSides<SeqSnapshot, SeqFields> sides;
};

} // namespace tsr
