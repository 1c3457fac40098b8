/*
 * Compares and copies pool slots by group, so that an undo step writes back just what it changed
 * and leaves later edits of other fields alone.
 */
#include "PoolSlotState.h"

namespace tsr
{

namespace
{
// The groups of a slot's record a step writes whole or not at all.
const auto slotSampleGroup =
    std::make_tuple (&SampleSlot::asset, &SampleSlot::filePath, &SampleSlot::state, &SampleSlot::error);
const auto slotNameGroup = std::make_tuple (&SampleSlot::name, &SampleSlot::customName);
} // namespace

PoolSlotFields changedFields (const PoolSlotState& a, const PoolSlotState& b)
{
    PoolSlotFields f;
    f.sample = groupDiffers (a.sampleSlot, b.sampleSlot, slotSampleGroup);
    f.name = groupDiffers (a.sampleSlot, b.sampleSlot, slotNameGroup);
    f.params = changedParams (a.params, b.params);
    f.order = a.order != b.order;
    return f;
}

// Groups and parameters that are not marked keep what the target already holds; applyPoolSlot
// relies on this when it merges a side into a fresh capture.
void copyFields (PoolSlotState& to, const PoolSlotState& from, const PoolSlotFields& fields)
{
    copyGroup (to.sampleSlot, from.sampleSlot, fields.sample, slotSampleGroup);
    copyGroup (to.sampleSlot, from.sampleSlot, fields.name, slotNameGroup);
    copyParams (to.params, from.params, fields.params);
    if (fields.order)
        to.order = from.order;
}

} // namespace tsr
