#pragma once

#include "engine/model/PadParamTable.h"

namespace tsr::dsp
{

/** A continuous parameter of the row held inside [low, high]; a value that is not a number
    reads as low, so a broken row can never reach the signal path. */
inline float readParam (const float* row, int index, float low, float high) noexcept
{
    const float v = row[index];
    if (!(v >= low))
        return low;
    return v > high ? high : v;
}

/** A continuous parameter held inside its own range in the pad parameter table. */
inline float readParamInRange (const float* row, int index) noexcept
{
    const auto& info = padParamTable[(size_t)index];
    return readParam (row, index, info.min, info.max);
}

} // namespace tsr::dsp
