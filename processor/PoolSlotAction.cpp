#include "PoolSlotAction.h"

#include "EditHistory.h"
#include "TSRProcessor.h"

namespace tsr
{

PoolSlotAction::PoolSlotAction (TSRProcessor& p, int slotIndex, PoolSlotState b, PoolSlotState a)
    : processor (p), slot (slotIndex), before (std::move (b)), after (std::move (a))
{
}

bool PoolSlotAction::perform()
{
    processor.poolEdits.applyPoolSlot (slot, after);
    return true;
}

bool PoolSlotAction::undo()
{
    processor.poolEdits.applyPoolSlot (slot, before);
    return true;
}

int PoolSlotAction::getSizeInUnits()
{
    return EditHistory::unitsFor (before.sampleSlot.asset.get(), after.sampleSlot.asset.get());
}

} // namespace tsr
