#pragma once

#include <array>

namespace tsr
{

/** The 63-tap half-band low-pass that makes each mip level from the one before: a windowed sinc
    cut off at 0.47 of the Nyquist frequency, Kaiser window β = 9, unit gain at 0 Hz. Symmetric
    around tap 31. Built on first use, once per process, then only read. */
const std::array<float, 63>& decimationFilter();

} // namespace tsr
