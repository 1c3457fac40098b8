/*
 * Applies one side of a pad's change through PadEdits and keeps the undo history informed of the
 * samples and paths the step holds. The two sides live in StepSides; the sample and path
 * registrations are built from them, so sides has to be initialised first.
 */
#include "PadContentAction.h"

#include "TSRProcessor.h"

namespace tsr
{

PadContentAction::PadContentAction (TSRProcessor& p, int padIndex, PadContent b, PadContent a)
    : processor (p), pad (padIndex), sides (std::move (b), std::move (a)),
      samples (p.getUndoManager(), *this, sides.beforeSide().asset.get(), sides.afterSide().asset.get()),
      paths (p.getUndoManager(),
             [this] (const UndoHistory::PathMoves& moves)
             {
                 sides.changeBothSides (
                     [&moves] (PadContent& side)
                     {
                         UndoHistory::movePath (side.filePath, moves);
                         UndoHistory::movePath (side.samplePath, moves);
                         UndoHistory::moveSampleFile (side.asset.get(), moves);
                     });
             })
{
}

void PadContentAction::put (bool afterSide)
{
    auto& edits = processor.padEdits;
    sides.put (
        afterSide, [&] { return edits.capturePadContent (pad); },
        [&] (const PadContent& side, const PadFields& fields) { edits.applyPadContent (pad, side, fields); });
    // The put may have replaced a side with what the pad held just before, so the samples are
    // reported again afterwards.
    samples.setPerformed (afterSide);
    samples.setSamples (sides.beforeSide().asset.get(), sides.afterSide().asset.get());
}

} // namespace tsr
