#pragma once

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

} // namespace tsr
