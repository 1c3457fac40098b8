#pragma once

#include "engine/model/PadParamTable.h"

#include <cmath>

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

/** A parameter of the row as it stands, except that a value that is not finite reads as the
    low end of its range: the voice reads its rows this way, so a broken row can silence or
    mistune a note but never reach a position, an index or the envelope's state. */
inline float finiteParam (const float* row, int index) noexcept
{
    const float v = row[index];
    return std::isfinite (v) ? v : padParamTable[(size_t)index].min;
}

} // namespace tsr::dsp
