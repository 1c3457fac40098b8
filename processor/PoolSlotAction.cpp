#include "PoolSlotAction.h"

#include "TSRProcessor.h"

namespace tsr
{

PoolSlotAction::PoolSlotAction (TSRProcessor& p, int slotIndex, PoolSlotState b, PoolSlotState a)
    : processor (p), slot (slotIndex), before (std::move (b)), after (std::move (a)),
      samples (p.getUndoManager(), *this, before.sampleSlot.asset.get(), after.sampleSlot.asset.get())
{
}

bool PoolSlotAction::perform()
{
    samples.setPerformed (true);
    processor.poolEdits.applyPoolSlot (slot, after);
    return true;
}

bool PoolSlotAction::undo()
{
    samples.setPerformed (false);
    processor.poolEdits.applyPoolSlot (slot, before);
    return true;
}

} // namespace tsr
