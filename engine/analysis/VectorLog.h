#pragma once

namespace tsr
{

/** out[i] = ln in[i] in float, within 2 ulp of the library logarithm, for finite in[i] ≥ 1e-37.
    Written so that the compiler runs several values per instruction: the analysis takes two
    thousand logarithms per frame, and one at a time they cost as much as the transform. */
void naturalLogs (const float* in, float* out, int count) noexcept;

} // namespace tsr
