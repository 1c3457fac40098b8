#pragma once

#include "FieldMasks.h"

#include "engine/model/ChainOrder.h"
#include "engine/model/PadParamTable.h"
#include "engine/model/SampleSlot.h"

#include <array>
#include <cstdint>

namespace tsr
{

/** One sample-pool slot with its effect row: what an undo step of a pool edit puts back. A
    new one is an empty slot with default parameters and the identity order. */
struct PoolSlotState
{
    PoolSlotState()
    {
        for (size_t i = 0; i < params.size(); ++i)
            params[i] = padParamTable[i].defaultValue;
    }

    SampleSlot sampleSlot;
    std::array<float, numPadParams> params{};
    std::uint64_t order = ChainOrder::identityWord;
};

/** The parts of a slot one undo step writes. */
struct PoolSlotFields
{
    bool sample = false; // sample, file, load state and error
    bool name = false;   // name and whether the user gave it
    ParamMask params;
    bool order = false;
};

PoolSlotFields changedFields (const PoolSlotState& a, const PoolSlotState& b);
void copyFields (PoolSlotState& to, const PoolSlotState& from, const PoolSlotFields& fields);

} // namespace tsr
