#pragma once

#include "WideVectors.h"

#include <immintrin.h>

#include <cstdint>

namespace tsr::dsp
{

/** Eight floats in one 256-bit register through GCC's vector extensions, for the AVX2 forms
    of loops (TSR_WIDE_VECTORS functions only). As with FloatLanes, every lane goes through
    exactly the float operations a scalar would. */
using WideLanes = float __attribute__ ((vector_size (32)));
using WideInts = std::int32_t __attribute__ ((vector_size (32)));

/** Four doubles in one register: two samples of both channels, or two curves of both. */
using WideDoubles = double __attribute__ ((vector_size (32)));
using WideDoubleMask = long long __attribute__ ((vector_size (32)));

TSR_WIDE_VECTORS inline WideLanes loadWide (const float* p) noexcept
{
    return (WideLanes)_mm256_loadu_ps (p);
}

TSR_WIDE_VECTORS inline void storeWide (float* p, WideLanes v) noexcept
{
    _mm256_storeu_ps (p, (__m256)v);
}

TSR_WIDE_VECTORS inline WideLanes splatWide (float x) noexcept
{
    return WideLanes{x, x, x, x, x, x, x, x};
}

TSR_WIDE_VECTORS inline WideLanes absWide (WideLanes x) noexcept
{
    return (WideLanes)((WideInts)x & 0x7fffffff);
}

/** hermite4Lanes (FloatLanes.h) on eight lanes, in the same operations and order. */
TSR_WIDE_VECTORS inline WideLanes hermiteWide (WideLanes xm1, WideLanes x0, WideLanes x1, WideLanes x2,
                                               WideLanes t) noexcept
{
    const WideLanes c0 = x0;
    const WideLanes c1 = 0.5f * (x1 - xm1);
    const WideLanes c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const WideLanes c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + c0;
}

} // namespace tsr::dsp
