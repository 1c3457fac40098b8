#pragma once

#include "SincTables.h"

#include <cstring>

namespace tsr::dsp
{

/** The body of the sinc read on eight lanes, always inlined: into SincTables::readWide
    (compiled for AVX2, the plain form's bits) and into loops compiled for AVX2 with FMA,
    where the compiler joins each blend's product and each tap's product to the sum after it.
    Written with GCC's vector extensions rather than intrinsics, so that it carries no target
    of its own and takes on the one of the function it is inlined into; call it only from
    functions marked TSR_WIDE_VECTORS or TSR_FUSED_VECTORS, as elsewhere the eight lanes would
    be split in two. */
namespace sincLanes
{
using Lanes8 = float __attribute__ ((vector_size (32)));
using Lanes4 = float __attribute__ ((vector_size (16)));

constexpr int tapGroups = SincTables::numTaps / 8;

/** The plain dot product's eight running sums, lane j over taps j, j + 8, … from zero, with
    lanes j and j + 4 then added: the first step of its pairwise sum. */
[[gnu::always_inline]] inline Lanes4 halfSums (const Lanes8 (&blended)[tapGroups], const float* data) noexcept
{
    Lanes8 sums{};
#pragma GCC unroll 6
    for (int k = 0; k < tapGroups; ++k)
    {
        Lanes8 frames;
        std::memcpy (&frames, data + 8 * k, sizeof frames);
        sums = sums + blended[k] * frames;
    }
    return __builtin_shufflevector (sums, sums, 0, 1, 2, 3) +
           __builtin_shufflevector (sums, sums, 4, 5, 6, 7);
}

/** The six groups of eight blended taps, each as a[i] + (b[i] − a[i]) × w like the plain blend. */
[[gnu::always_inline]] inline void blend (const SincTables::Location& at,
                                          Lanes8 (&blended)[tapGroups]) noexcept
{
#pragma GCC unroll 6
    for (int k = 0; k < tapGroups; ++k)
    {
        Lanes8 lower, upper;
        std::memcpy (&lower, at.lower + 8 * k, sizeof lower);
        std::memcpy (&upper, at.lower + SincTables::numTaps + 8 * k, sizeof upper);
        blended[k] = lower + (upper - lower) * at.weight;
    }
}

/** Both channels at x, as SincTables::read. */
[[gnu::always_inline]] inline void read (const SincTables& tables, const float* left, const float* right,
                                         double x, int table, float& outLeft, float& outRight) noexcept
{
    const auto at = tables.locate (x, table);
    Lanes8 blended[tapGroups];
    blend (at, blended);
    // s = (l0 + l4, l1 + l5, l2 + l6, l3 + l7) for each channel; then (s0 + s2) + (s1 + s3).
    const Lanes4 l = halfSums (blended, left + at.offset);
    const Lanes4 r = halfSums (blended, right + at.offset);
    const Lanes4 pairs =
        __builtin_shufflevector (l, r, 0, 1, 4, 5) + __builtin_shufflevector (l, r, 2, 3, 6, 7);
    const Lanes4 totals = pairs + __builtin_shufflevector (pairs, pairs, 1, 0, 3, 2);
    outLeft = totals[0];
    outRight = totals[2];
}

/** One channel at x, as SincTables::read. */
[[gnu::always_inline]] inline float read (const SincTables& tables, const float* data, double x,
                                          int table) noexcept
{
    const auto at = tables.locate (x, table);
    Lanes8 blended[tapGroups];
    blend (at, blended);
    const Lanes4 s = halfSums (blended, data + at.offset);
    return (s[0] + s[2]) + (s[1] + s[3]);
}
} // namespace sincLanes

} // namespace tsr::dsp
