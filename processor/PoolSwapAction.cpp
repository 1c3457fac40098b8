/*
 * Swaps the same two slots for perform and undo alike, because a second exchange restores the
 * first arrangement.
 */
#include "PoolSwapAction.h"

#include "TSRProcessor.h"

namespace tsr
{

PoolSwapAction::PoolSwapAction (TSRProcessor& p, int slotA, int slotB) : processor (p), a (slotA), b (slotB)
{
}

bool PoolSwapAction::perform()
{
    processor.poolEdits.swapPoolSlots (a, b);
    return true;
}

bool PoolSwapAction::undo()
{
    processor.poolEdits.swapPoolSlots (a, b);
    return true;
}

} // namespace tsr
