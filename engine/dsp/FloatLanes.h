#pragma once

#include "DspMath.h"

#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tsr::dsp
{

/** Four floats in one SSE register through GCC's vector extensions. The element-wise
    operators compile to packed instructions, and each lane goes through exactly the float
    operations a scalar would, so a loop moved onto lanes keeps its output to the bit. */
using FloatLanes = float __attribute__ ((vector_size (16)));
using IntLanes = std::int32_t __attribute__ ((vector_size (16)));

/** Two doubles, for the stages that a channel runs in double precision. */
using DoubleLanes = double __attribute__ ((vector_size (16)));
using DoubleLaneMask = long long __attribute__ ((vector_size (16)));

/** Four floats from memory of any alignment. */
inline FloatLanes loadLanes (const float* p) noexcept
{
    FloatLanes v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void storeLanes (float* p, FloatLanes v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

inline FloatLanes splatLanes (float x) noexcept
{
    return FloatLanes{x, x, x, x};
}

/** |x| of every lane: the sign bit cleared, as std::abs does. */
inline FloatLanes absLanes (FloatLanes x) noexcept
{
    return (FloatLanes)((IntLanes)x & 0x7fffffff);
}

/** |x| of both doubles: the sign bit cleared. */
inline DoubleLanes absLanes (DoubleLanes x) noexcept
{
    return (DoubleLanes)((DoubleLaneMask)x & 0x7fffffffffffffffLL);
}

/** Lanes 0 and 1 as doubles. */
inline DoubleLanes widen (FloatLanes x) noexcept
{
    return (DoubleLanes)_mm_cvtps_pd ((__m128)x);
}

/** The polynomial of a table of Chebyshev pieces (DspMath.h) at two magnitudes within its
    range, each lane its own piece: the same steps in the same order as the one-value forms. */
template <std::size_t terms, std::size_t pieces>
inline DoubleLanes chebyshevPiecesLanes (const std::array<std::array<double, terms>, pieces>& polynomials,
                                         double range, DoubleLanes inside) noexcept
{
    static_assert (pieces < 32768, "the piece numbers go through a 16-bit minimum");
    const double halfPiecesPerUnit = 2.0 * pieces / range;
    const DoubleLanes scaled = inside * halfPiecesPerUnit; // two units per piece
    const __m128i truncated = _mm_cvttpd_epi32 ((__m128d)(scaled * 0.5));
    const __m128i piece = _mm_min_epi16 (truncated, _mm_set1_epi32 ((int)pieces - 1));
    const __m128i centres = _mm_add_epi32 (_mm_add_epi32 (piece, piece), _mm_set1_epi32 (1));
    const DoubleLanes t = scaled - (DoubleLanes)_mm_cvtepi32_pd (centres);
    const auto& c0 = polynomials[(size_t)_mm_cvtsi128_si32 (piece)];
    const auto& c1 = polynomials[(size_t)_mm_cvtsi128_si32 (_mm_shuffle_epi32 (piece, 1))];
    DoubleLanes p{c0[terms - 1], c1[terms - 1]};
    for (int k = (int)terms - 2; k >= 0; --k)
        p = p * t + DoubleLanes{c0[(size_t)k], c1[(size_t)k]};
    return p;
}

/** logCosh on both lanes: the same pieces, the same polynomial steps and the same limits. */
inline DoubleLanes logCoshLanes (DoubleLanes x) noexcept
{
    constexpr double ln2 = 0.69314718055994530942;
    const DoubleLanes a = absLanes (x);
    // Within the table a lane is its own value; a lane beyond it (or NaN) reads the last piece
    // at 9, whose result is then dropped.
    const DoubleLanes inside = (DoubleLanes)_mm_min_pd ((__m128d)a, _mm_set1_pd (detail::logCoshRange));
    const DoubleLanes p = chebyshevPiecesLanes (detail::logCoshPolynomials, detail::logCoshRange, inside);
    const DoubleLanes within = a + p - ln2;
    return a <= 9.0 ? within : a - ln2;
}

/** std::round of every lane: to the nearest whole number, halves away from zero, the sign
    kept (a lane already whole, or not a number, passes as it is). 0.49999997 goes to 0, as
    the rule says, where some C runtimes' roundf give 1. */
inline FloatLanes roundLanes (FloatLanes x) noexcept
{
    const IntLanes fractional = absLanes (x) < 8388608.0f; // 2^23: from there on every float is whole
    const FloatLanes whole =
        __builtin_convertvector(__builtin_convertvector(fractional ? x : FloatLanes{}, IntLanes),
                                FloatLanes); // toward zero
    const FloatLanes sign = (FloatLanes)((IntLanes)x & (int)0x80000000);
    const FloatLanes away = (FloatLanes)((IntLanes)splatLanes (1.0f) | (IntLanes)sign);
    const FloatLanes rounded = absLanes (x - whole) >= 0.5f ? whole + away : whole;
    const FloatLanes result = fractional ? rounded : x;
    return (FloatLanes)((IntLanes)absLanes (result) | (IntLanes)sign);
}

/** hermite4 (DspMath.h) on every lane, in the same operations and order. */
inline FloatLanes hermite4Lanes (FloatLanes xm1, FloatLanes x0, FloatLanes x1, FloatLanes x2,
                                 FloatLanes t) noexcept
{
    const FloatLanes c0 = x0;
    const FloatLanes c1 = 0.5f * (x1 - xm1);
    const FloatLanes c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const FloatLanes c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + c0;
}

/** Rows to columns: from four vectors each holding one source's four values, four vectors
    each holding one value of every source. */
inline void transposeLanes (FloatLanes& a, FloatLanes& b, FloatLanes& c, FloatLanes& d) noexcept
{
    const FloatLanes ab0 = __builtin_shuffle (a, b, IntLanes{0, 4, 1, 5});
    const FloatLanes cd0 = __builtin_shuffle (c, d, IntLanes{0, 4, 1, 5});
    const FloatLanes ab1 = __builtin_shuffle (a, b, IntLanes{2, 6, 3, 7});
    const FloatLanes cd1 = __builtin_shuffle (c, d, IntLanes{2, 6, 3, 7});
    a = __builtin_shuffle (ab0, cd0, IntLanes{0, 1, 4, 5});
    b = __builtin_shuffle (ab0, cd0, IntLanes{2, 3, 6, 7});
    c = __builtin_shuffle (ab1, cd1, IntLanes{0, 1, 4, 5});
    d = __builtin_shuffle (ab1, cd1, IntLanes{2, 3, 6, 7});
}

} // namespace tsr::dsp
