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
    const auto& shape = sides.beforeSide();
    sides.put (
        afterSide,
        [&] {
            return edits.captureSequence (shape.wholePattern ? std::vector<int>() : shape.lanePads(),
                                          shape.pattern);
        },
        [&] (const SeqSnapshot& side, const SeqFields& fields) { edits.applySequence (side, fields); });
}

int SeqEditAction::getSizeInUnits()
{
    return (int)((sides.beforeSide().numWords() + sides.afterSide().numWords()) / 64 + 1);
}

} // namespace tsr
