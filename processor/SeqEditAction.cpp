#include "SeqEditAction.h"

#include "TSRProcessor.h"

namespace tsr
{

SeqEditAction::SeqEditAction (TSRProcessor& p, SeqSnapshot b, SeqSnapshot a)
    : processor (p), before (std::move (b)), after (std::move (a))
{
}

bool SeqEditAction::perform()
{
    processor.sequenceEdits.applySequence (after);
    return true;
}

bool SeqEditAction::undo()
{
    processor.sequenceEdits.applySequence (before);
    return true;
}

int SeqEditAction::getSizeInUnits()
{
    return (int)((before.numWords() + after.numWords()) / 64 + 1);
}

} // namespace tsr
