#pragma once

#include "SeqSnapshot.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

class TSRProcessor;

/** One undoable sequence edit: writes the "after" snapshot on perform and "before" on undo,
    through SequenceEdits::applySequence. One unit per 64 words held, plus one. */
class SeqEditAction : public juce::UndoableAction
{
public:
    SeqEditAction (TSRProcessor& processor, SeqSnapshot before, SeqSnapshot after);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    TSRProcessor& processor;
    SeqSnapshot before;
    SeqSnapshot after;
};

} // namespace tsr
