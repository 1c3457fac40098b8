/*
 * Performs and undoes one slot change by handing the wanted side to PoolEdits, which also captures
 * what is there now for the way back. The history can reach into both sides to rename paths when
 * files are collected.
 */
#include "PoolSlotAction.h"

#include "TSRProcessor.h"

namespace tsr
{

PoolSlotAction::PoolSlotAction (TSRProcessor& p, int slotIndex, PoolSlotState b, PoolSlotState a)
    : processor (p), slot (slotIndex), sides (std::move (b), std::move (a)),
      samples (p.getUndoManager(), *this, sides.beforeSide().sampleSlot.asset.get(),
               sides.afterSide().sampleSlot.asset.get()),
      paths (p.getUndoManager(),
             [this] (const UndoHistory::PathMoves& moves)
             {
                 sides.changeBothSides (
                     [&moves] (PoolSlotState& side)
                     {
                         UndoHistory::movePath (side.sampleSlot.filePath, moves);
                         UndoHistory::moveSampleFile (side.sampleSlot.asset.get(), moves);
                     });
             })
{
}

void PoolSlotAction::put (bool afterSide)
{
    auto& edits = processor.poolEdits;
    sides.put (
        afterSide, [&] { return edits.capturePoolSlot (slot); },
        [&] (const PoolSlotState& side, const PoolSlotFields& fields)
        { edits.applyPoolSlot (slot, side, fields); });
    // The capture in sides.put may have replaced an asset, for instance by one that finished
    // loading after the step, so the samples are reported again.
    samples.setPerformed (afterSide);
    samples.setSamples (sides.beforeSide().sampleSlot.asset.get(), sides.afterSide().sampleSlot.asset.get());
}

} // namespace tsr
