#pragma once

#include "DspMath.h"
#include "FloatLanes.h"
#include "WideLanes.h"

#include <immintrin.h>

#include <array>
#include <cstddef>

namespace tsr::dsp
{

/** Two pairs of doubles as one register: `low` on lanes 0 and 1, `high` on 2 and 3. */
TSR_WIDE_VECTORS __attribute__ ((always_inline)) inline WideDoubles joinLanes (DoubleLanes low, DoubleLanes high) noexcept
{
    return (WideDoubles)_mm256_insertf128_pd (_mm256_castpd128_pd256 ((__m128d)low), (__m128d)high, 1);
}

TSR_WIDE_VECTORS __attribute__ ((always_inline)) inline DoubleLanes lowerLanes (WideDoubles x) noexcept
{
    return (DoubleLanes)_mm256_castpd256_pd128 ((__m256d)x);
}

TSR_WIDE_VECTORS __attribute__ ((always_inline)) inline DoubleLanes upperLanes (WideDoubles x) noexcept
{
    return (DoubleLanes)_mm256_extractf128_pd ((__m256d)x, 1);
}

/** The polynomial of a table of Chebyshev pieces (DspMath.h) at four magnitudes, each lane
    its own piece: the same steps in the same order as the one-value forms. A lane at or
    beyond the table's range reads its last piece. */
template <std::size_t terms, std::size_t pieces>
TSR_WIDE_VECTORS __attribute__ ((always_inline)) inline WideDoubles
    chebyshevPiecesWide (const std::array<std::array<double, terms>, pieces>& polynomials, double range,
                         WideDoubles inside) noexcept
{
    static_assert (terms == 9, "two turns of four terms and one more");
    const double halfPiecesPerUnit = 2.0 * pieces / range;
    const WideDoubles scaled = inside * halfPiecesPerUnit;
    const __m128i truncated = _mm256_cvttpd_epi32 ((__m256d)(scaled * 0.5));
    const __m128i piece = _mm_min_epi32 (truncated, _mm_set1_epi32 ((int)pieces - 1));
    const __m128i centres = _mm_add_epi32 (_mm_add_epi32 (piece, piece), _mm_set1_epi32 (1));
    const WideDoubles t = scaled - (WideDoubles)_mm256_cvtepi32_pd (centres);

    // Each lane's row of terms, turned so that one register holds one term of every lane:
    // terms 0 to 3 and 4 to 7 as two four-by-four turns, the last term on its own.
    // The rows' places in the table, worked out on the vector (the rows lie back to back).
    static_assert (sizeof (polynomials) == sizeof (double) * terms * pieces);
    const __m128i starts = _mm_add_epi32 (_mm_slli_epi32 (piece, 3), piece); // × 9 terms
    const double* table = polynomials[0].data();
    const double* r0 = table + (unsigned)_mm_cvtsi128_si32 (starts);
    const double* r1 = table + (unsigned)_mm_extract_epi32 (starts, 1);
    const double* r2 = table + (unsigned)_mm_extract_epi32 (starts, 2);
    const double* r3 = table + (unsigned)_mm_extract_epi32 (starts, 3);
    WideDoubles c[terms];
    for (int half = 0; half < 2; ++half)
    {
        const int first = 4 * half;
        const __m256d row0 = _mm256_loadu_pd (r0 + first), row1 = _mm256_loadu_pd (r1 + first);
        const __m256d row2 = _mm256_loadu_pd (r2 + first), row3 = _mm256_loadu_pd (r3 + first);
        const __m256d even01 = _mm256_unpacklo_pd (row0, row1), odd01 = _mm256_unpackhi_pd (row0, row1);
        const __m256d even23 = _mm256_unpacklo_pd (row2, row3), odd23 = _mm256_unpackhi_pd (row2, row3);
        c[first] = (WideDoubles)_mm256_permute2f128_pd (even01, even23, 0x20);
        c[first + 1] = (WideDoubles)_mm256_permute2f128_pd (odd01, odd23, 0x20);
        c[first + 2] = (WideDoubles)_mm256_permute2f128_pd (even01, even23, 0x31);
        c[first + 3] = (WideDoubles)_mm256_permute2f128_pd (odd01, odd23, 0x31);
    }
    constexpr int last = (int)terms - 1;
    c[last] = WideDoubles{r0[last], r1[last], r2[last], r3[last]};

    WideDoubles p = c[last];
    for (int k = last - 1; k >= 0; --k)
        p = p * t + c[k];
    return p;
}

/** logCosh on four lanes at once: the same pieces, the same polynomial steps in the same
    order and the same limits as logCosh and logCoshLanes, so every lane gets their bits.
    Call it only from a function marked TSR_WIDE_VECTORS. */
TSR_WIDE_VECTORS __attribute__ ((always_inline)) inline WideDoubles logCoshWide (WideDoubles x) noexcept
{
    constexpr double ln2 = 0.69314718055994530942;
    const WideDoubles a = (WideDoubles)((WideDoubleMask)x & 0x7fffffffffffffffLL);
    // Within the table a lane is its own value; a lane beyond it (or NaN) reads the last piece
    // at 9, whose result is then dropped.
    const WideDoubles inside = (WideDoubles)_mm256_min_pd ((__m256d)a, _mm256_set1_pd (detail::logCoshRange));
    const WideDoubles p = chebyshevPiecesWide (detail::logCoshPolynomials, detail::logCoshRange, inside);
    const WideDoubles within = a + p - ln2;
    return a <= 9.0 ? within : a - ln2;
}

/** AntiAliasedCurve::asymmetricIntegral on four lanes, as asymmetricIntegralLanes does it. */
TSR_WIDE_VECTORS __attribute__ ((always_inline)) inline WideDoubles asymmetricIntegralWide (WideDoubles v, double a,
                                                          double inverseSquare) noexcept
{
    const WideDoubleMask upper = v >= 0.0;
    const WideDoubles argument = upper ? v : a * v;
    const WideDoubles integral = logCoshWide (argument);
    return upper ? integral : integral * inverseSquare;
}

} // namespace tsr::dsp
