#pragma once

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

} // namespace tsr::dsp
