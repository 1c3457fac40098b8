#pragma once

#include "SeqSnapshot.h"
#include "StepSides.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

class TSRProcessor;

/** One undoable sequence edit: writes the "after" snapshot on perform and the "before" one on
    undo, through SequenceEdits::applySequence, but only the lanes whose words differ between
    the two, and the pattern's length only when the edit changed it; the other lanes it took
    along keep whatever was recorded or drawn into them since. Each time it keeps what it
    replaced for the other way (StepSides). One unit per 64 words held, plus one. */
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
