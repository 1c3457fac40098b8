#include "SeqEditAction.h"

#include "TSRProcessor.h"

namespace tsr
{

SeqEditAction::SeqEditAction (TSRProcessor& p, SeqSnapshot b, SeqSnapshot a)
    : processor (p), sides (std::move (b), std::move (a))
{
}

void SeqEditAction::put (bool afterSide)
{
    auto& edits = processor.sequenceEdits;
    const int pattern = sides.beforeSide().pattern;
    // The step's own lanes as they are now. A step that changed the length alone lists none,
    // which takes the whole pattern; of that only the length is kept.
    const auto& lanes = sides.changed().lanes;
    sides.put (
        afterSide, [&] { return edits.captureSequence (lanes, pattern); },
        [&] (const SeqSnapshot& side, const SeqFields& fields) { edits.applySequence (side, fields); });
}

int SeqEditAction::getSizeInUnits()
{
    return (int)((sides.beforeSide().numWords() + sides.afterSide().numWords()) / 64 + 1);
}

} // namespace tsr
