// The lane helpers inlined here take 256-bit vectors by value; none is ever called, so the
// warning about how such a vector is passed without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "ReverbTank.h"

#include "ParabolicSine.h"
#include "ReverbLineSums.h"
#include "WideLanes.h"
#include "engine/model/Xorshift.h"

#include <cmath>

// The network's frame loop with all eight lines in one 256-bit register, for processors with
// AVX2. Every lane goes through the plain loop's float operations in the same order, and the
// sums over the lines are added one line after another as there, so both give the same bits.
// The same source compiled with FMA (runFused) joins each multiply and its add into one
// rounding instead.
namespace tsr::dsp
{
namespace
{
/** Lines 0..3 and 4..7 of a register as the plain loop's two halves. */
[[gnu::always_inline]] TSR_WIDE_VECTORS inline FloatLanes lowerHalf (WideLanes v) noexcept
{
    return (FloatLanes)_mm256_castps256_ps128 ((__m256)v);
}

[[gnu::always_inline]] TSR_WIDE_VECTORS inline FloatLanes upperHalf (WideLanes v) noexcept
{
    return (FloatLanes)_mm256_extractf128_ps ((__m256)v, 1);
}

[[gnu::always_inline]] TSR_WIDE_VECTORS inline WideLanes subtrahendWhere (WideInts where,
                                                                          float amount) noexcept
{
    return (WideLanes)(where & (WideInts)splatWide (amount));
}


/** roundLanes (FloatLanes.h) on eight lanes, in its operations. */
[[gnu::always_inline]] TSR_WIDE_VECTORS inline WideLanes roundWide (WideLanes x) noexcept
{
    const WideInts fractional = absWide (x) < 8388608.0f;
    const WideLanes whole =
        __builtin_convertvector(__builtin_convertvector(fractional ? x : WideLanes{}, WideInts), WideLanes);
    const WideLanes sign = (WideLanes)((WideInts)x & (int)0x80000000);
    const WideLanes away = (WideLanes)((WideInts)splatWide (1.0f) | (WideInts)sign);
    const WideLanes rounded = absWide (x - whole) >= 0.5f ? whole + away : whole;
    const WideLanes result = fractional ? rounded : x;
    return (WideLanes)((WideInts)absWide (result) | (WideInts)sign);
}

/** Lines k and k + 4 of one read: their four points, from the oldest, side by side. */
[[gnu::always_inline]] TSR_WIDE_VECTORS inline __m256 twoRows (const float* lower,
                                                               const float* upper) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (lower)), _mm_loadu_ps (upper), 1);
}

/** The eight lines read at their positions: the plain loop's limits, index and Hermite
    polynomial; each line's four points come in one load and are turned into columns.
    `lineStart` holds each line's first sample's place in `line` (k × stride), so a read's
    place comes out of the vector whole and, unsigned, needs no widening before the load. */
[[gnu::always_inline]] TSR_WIDE_VECTORS inline WideLanes readLines (WideLanes position, const float* line,
                                                                    WideInts lineStart, int w,
                                                                    WideLanes longest, int lineMask) noexcept
{
    // maxps gives its second operand, 2, where the position is not a number.
    WideLanes d = (WideLanes)_mm256_max_ps ((__m256)position, _mm256_set1_ps (2.0f));
    d = longest < d ? longest : d;
    const WideInts whole = __builtin_convertvector(d, WideInts);
    const WideLanes t = d - __builtin_convertvector(whole, WideLanes);
    // The places go out through memory and come back one by one: eight loads cost fewer
    // operations than taking the eight lanes out of the register.
    alignas (32) std::uint32_t at[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (at), (__m256i)(((w - whole - 2) & lineMask) + lineStart));
    asm ("" : "+m"(at));
    const __m256 r0 = twoRows (line + at[0], line + at[4]);
    const __m256 r1 = twoRows (line + at[1], line + at[5]);
    const __m256 r2 = twoRows (line + at[2], line + at[6]);
    const __m256 r3 = twoRows (line + at[3], line + at[7]);
    // The 4 × 4 transposition of transposeLanes in both halves at once.
    const __m256 a0 = _mm256_unpacklo_ps (r0, r1), b0 = _mm256_unpacklo_ps (r2, r3);
    const __m256 a1 = _mm256_unpackhi_ps (r0, r1), b1 = _mm256_unpackhi_ps (r2, r3);
    const auto x2 = (WideLanes)_mm256_shuffle_ps (a0, b0, _MM_SHUFFLE (1, 0, 1, 0));
    const auto x1 = (WideLanes)_mm256_shuffle_ps (a0, b0, _MM_SHUFFLE (3, 2, 3, 2));
    const auto x0 = (WideLanes)_mm256_shuffle_ps (a1, b1, _MM_SHUFFLE (1, 0, 1, 0));
    const auto xm1 = (WideLanes)_mm256_shuffle_ps (a1, b1, _MM_SHUFFLE (3, 2, 3, 2));
    return hermiteWide (xm1, x0, x1, x2, t);
}

/** a × b rounded on its own, on eight lanes: unfusedProduct (UnfusedProduct.h) for vectors. The
    frame-by-frame loop takes these products in scalars and spreads them over the lanes, which
    the compiler cannot join with the add after them; here they are vectors and it could. */
[[gnu::always_inline]] TSR_WIDE_VECTORS inline WideLanes unfusedWide (float a, WideLanes b) noexcept
{
    WideLanes product = a * b;
    asm("" : "+x"(product));
    return product;
}

/** The 8 × 8 transposition: row k of the result holds lane k of v[0..7]. */
[[gnu::always_inline]] TSR_WIDE_VECTORS inline void transposeEight (const WideLanes* v,
                                                                    WideLanes* rows) noexcept
{
    const auto t0 = _mm256_unpacklo_ps ((__m256)v[0], (__m256)v[1]),
               t1 = _mm256_unpackhi_ps ((__m256)v[0], (__m256)v[1]);
    const auto t2 = _mm256_unpacklo_ps ((__m256)v[2], (__m256)v[3]),
               t3 = _mm256_unpackhi_ps ((__m256)v[2], (__m256)v[3]);
    const auto t4 = _mm256_unpacklo_ps ((__m256)v[4], (__m256)v[5]),
               t5 = _mm256_unpackhi_ps ((__m256)v[4], (__m256)v[5]);
    const auto t6 = _mm256_unpacklo_ps ((__m256)v[6], (__m256)v[7]),
               t7 = _mm256_unpackhi_ps ((__m256)v[6], (__m256)v[7]);
    const auto s0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    const auto s1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    const auto s2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
    const auto s3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
    const auto s4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0));
    const auto s5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
    const auto s6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0));
    const auto s7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
    rows[0] = (WideLanes)_mm256_permute2f128_ps (s0, s4, 0x20);
    rows[1] = (WideLanes)_mm256_permute2f128_ps (s1, s5, 0x20);
    rows[2] = (WideLanes)_mm256_permute2f128_ps (s2, s6, 0x20);
    rows[3] = (WideLanes)_mm256_permute2f128_ps (s3, s7, 0x20);
    rows[4] = (WideLanes)_mm256_permute2f128_ps (s0, s4, 0x31);
    rows[5] = (WideLanes)_mm256_permute2f128_ps (s1, s5, 0x31);
    rows[6] = (WideLanes)_mm256_permute2f128_ps (s2, s6, 0x31);
    rows[7] = (WideLanes)_mm256_permute2f128_ps (s3, s7, 0x31);
}

/** The end of eight frames whose damped line outputs are `held` (one frame each): the sums
    of sumReverbLines for each frame into out (four floats a frame), and what each line is fed,
    written from `w` on (a write below `guard` also past the line's end). Turned so that one vector holds one
   line's eight frames, every value takes the frame loop's operations in its order: sumReverbLines adds line
   after line, each times a sign of ±1 or 0, and a product with ±1 is exact, so its add is the add or subtract
    below to the bit, fused or not. The mean and input products stay unfused, as the frame loop's
    scalar ones are. */
template <bool quantise>
[[gnu::always_inline]] TSR_WIDE_VECTORS inline void
writeEight (const WideLanes* held, const float* input, float* out, WideLanes vintage, float* line, int stride,
            int size, int guard, int w) noexcept
{
    WideLanes rows[8];
    transposeEight (held, rows);
    WideLanes sum = rows[0] + 0.0f;
    WideLanes left = rows[0] + -0.0f, right = left, spare = left;
    for (int k = 1; k < 8; ++k)
    {
        sum += rows[k];
        left = (k & 1) != 0 ? left - rows[k] : left + rows[k];
        right = (k & 2) != 0 ? right - rows[k] : right + rows[k];
        spare += rows[k] * 0.0f;
    }

    // Back to four floats a frame: {sum, left, right, spare}.
    const auto a = _mm256_unpacklo_ps ((__m256)sum, (__m256)left),
               b = _mm256_unpacklo_ps ((__m256)right, (__m256)spare);
    const auto c = _mm256_unpackhi_ps ((__m256)sum, (__m256)left),
               d = _mm256_unpackhi_ps ((__m256)right, (__m256)spare);
    const auto f0 = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (1, 0, 1, 0)),
               f1 = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 3, 2));
    const auto f2 = _mm256_shuffle_ps (c, d, _MM_SHUFFLE (1, 0, 1, 0)),
               f3 = _mm256_shuffle_ps (c, d, _MM_SHUFFLE (3, 2, 3, 2));
    _mm256_storeu_ps (out, _mm256_permute2f128_ps (f0, f1, 0x20));
    _mm256_storeu_ps (out + 8, _mm256_permute2f128_ps (f2, f3, 0x20));
    _mm256_storeu_ps (out + 16, _mm256_permute2f128_ps (f0, f1, 0x31));
    _mm256_storeu_ps (out + 24, _mm256_permute2f128_ps (f2, f3, 0x31));

    const WideLanes mean = unfusedWide (0.25f, sum);
    const WideLanes in = unfusedWide (0.35f, loadWide (input));
    const bool whole = w >= guard && w + 8 <= size;
    for (int k = 0; k < 8; ++k)
    {
        WideLanes b = rows[k] - mean;
        if constexpr (quantise)
            b += (roundWide (2047.0f * b) / 2047.0f - b) * vintage;
        const WideLanes fed = in + b;
        float* const row = line + k * stride;
        if (whole)
        {
            storeWide (row + w, fed);
            continue;
        }
        for (int f = 0; f < 8; ++f)
        {
            const int at = (w + f) & (size - 1);
            row[at] = fed[f];
            if (at < guard)
                row[at + size] = fed[f];
        }
    }
}

/** How far ahead of a group of eight frames its lines' samples are asked for. */
constexpr int prefetchFrames = 48;

/** Asks the cache for the samples each line will be read at, about `at` less its length, and
    written at, `at`. A chain's network holds half a megabyte of lines and a busy engine runs
    dozens of networks, far more than the cache keeps; each frame reads eight lines at eight
    places and writes them at a ninth, more streams than the processor's own prefetcher
    follows. Only a hint: nothing read or written changes. */
[[gnu::always_inline]] TSR_WIDE_VECTORS inline void prefetchAhead (const float* line, WideInts lineStart, int stride,
                                                                   WideLanes length, int at, int lineMask) noexcept
{
    alignas (32) std::uint32_t reads[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (reads),
                        (__m256i)(((at - __builtin_convertvector (length, WideInts)) & lineMask) + lineStart));
    const int write = at & lineMask;
    for (int k = 0; k < 8; ++k)
    {
        __builtin_prefetch (line + reads[k]);
        __builtin_prefetch (line + k * stride + write, 1);
    }
}
} // namespace

template <bool textural, bool quantise>
TSR_WIDE_VECTORS void ReverbTank::runWide (const float* input, float* out, int count,
                                           const Settings& settings) noexcept
{
    runWideAs<textural, quantise> (input, out, count, settings);
}

template <bool textural, bool quantise>
TSR_FUSED_VECTORS void ReverbTank::runFused (const float* input, float* out, int count,
                                             const Settings& settings) noexcept
{
    runWideAs<textural, quantise> (input, out, count, settings);
}

template <bool textural, bool quantise>
[[gnu::always_inline]] TSR_WIDE_VECTORS inline void
ReverbTank::runWideAs (const float* input, float* out, int count, const Settings& settings) noexcept
{
    const WideLanes length = loadWide (settings.length.data());
    const WideLanes feed = loadWide (settings.feed.data());
    const WideLanes damp = loadWide (settings.damp.data());
    WideLanes damped = loadWide (state.data());
    WideLanes phase = loadWide (lfoPhase.data());
    const WideLanes step = loadWide (lfoStep.data());

    DriftState drifts = driftState();
    WideLanes driftStage1 = loadWide (drifts.stage1.data());
    WideLanes driftStage2 = loadWide (drifts.stage2.data());
    WideLanes driftTarget = loadWide (drifts.target.data());
    const WideLanes driftCoefficient = loadWide (drifts.coefficient.data());
    WideInts driftCounter;
    std::memcpy (&driftCounter, drifts.counter.data(), sizeof (driftCounter));

    const WideLanes modFrames = splatWide (settings.modFrames);
    const WideLanes vintage = splatWide (settings.vintage);
    const WideLanes longest = splatWide ((float)(lineSize - 1 - 4));
    float* const line = lines.data();
    const int stride = lineStride;
    const WideInts lineStart = WideInts{0, 1, 2, 3, 4, 5, 6, 7} * stride;
    const int size = lineSize; // a local, which the writes through float pointers cannot change
    int w = writeIndex;

    // Eight frames at a time where no read of them reaches a sample written by an earlier one:
    // each line's frames are then summed and written as one row (see writeEight). Every read
    // lies at least 9 frames back when the shortest line, less the deepest modulation (the
    // offsets stay within ±1), holds 10 frames with a margin; a length or depth that is not a
    // number goes frame by frame.
    float shortest = longest[0];
    for (const float l : settings.length)
        shortest = l >= shortest ? shortest : l; // a length that is not a number wins
    const bool inEights = shortest - 1.01f * std::abs (settings.modFrames) >= 10.0f && longest[0] >= 10.0f;
    WideLanes held[8];

    for (int j = 0; j < count;)
    {
        const int group = inEights && count - j >= 8 ? 8 : 1;
        if (group == 8)
            prefetchAhead (line, lineStart, stride, length, w + prefetchFrames, size - 1);
        for (int g = 0; g < group; ++g)
        {
            WideLanes offset;
            if constexpr (textural)
            {
                driftCounter -= 1;
                const WideInts due = driftCounter <= 0;
                if (_mm256_movemask_ps ((__m256)due) != 0)
                    for (int k = 0; k < numLines; ++k)
                        if (due[k] != 0)
                        {
                            driftCounter[k] = drifts.period[(size_t)k];
                            driftTarget[k] = xorshiftBipolar (xorshiftNext (drift[(size_t)k].seed));
                        }
                driftStage1 = driftTarget + (driftStage1 - driftTarget) * driftCoefficient;
                driftStage2 = driftStage1 + (driftStage2 - driftStage1) * driftCoefficient;
                offset = driftStage2;
            }
            else
            {
                offset = parabolicSineLanes (phase);
                phase += step;
                phase -= subtrahendWhere (phase >= 1.0f, 1.0f);
            }

            WideLanes y = readLines (length + offset * modFrames, line, lineStart, w + g, longest, size - 1);

            if constexpr (textural)
            {
                float z[numLines]; // read with an unaligned load
                for (int k = 0; k < numLines; ++k)
                    z[k] = diffusers[(
                        size_t)((((diffuserWrite - settings.diffuserDelay[(size_t)k]) & diffuserMask) *
                                 numLines) +
                                k)];
                const WideLanes zw = loadWide (z);
                const WideLanes v = y + 0.5f * zw;
                storeWide (diffusers.data() + diffuserWrite * numLines, v);
                y = zw - 0.5f * v;
                diffuserWrite = (diffuserWrite + 1) & diffuserMask;
            }

            damped = feed * y + damp * damped;
            held[g] = damped;
        }

        if (group == 8)
        {
            writeEight<quantise> (held, input + j, out + 4 * j, vintage, line, stride, size, lineGuard, w);
        }
        else
        {
            const FloatLanes sums = sumReverbLines (lowerHalf (damped), upperHalf (damped));
            storeLanes (out + 4 * j, sums);

            const WideLanes mean = splatWide (0.25f * sums[0]);
            const WideLanes in = splatWide (0.35f * input[j]);
            WideLanes b = damped - mean;
            if constexpr (quantise)
                b += (roundWide (2047.0f * b) / 2047.0f - b) * vintage;
            const WideLanes fed = in + b;
            float* const target0 = line + w;
            for (int k = 0; k < numLines; ++k)
                target0[k * stride] = fed[k];
            if (w < lineGuard)
                for (int k = 0; k < numLines; ++k)
                    target0[k * stride + size] = fed[k];
        }
        j += group;
        w = (w + group) & (size - 1);
    }
    writeIndex = w;

    storeWide (state.data(), damped);
    if constexpr (textural)
    {
        storeWide (drifts.stage1.data(), driftStage1);
        storeWide (drifts.stage2.data(), driftStage2);
        storeWide (drifts.target.data(), driftTarget);
        std::memcpy (drifts.counter.data(), &driftCounter, sizeof (driftCounter));
        keepDriftState (drifts);
    }
    else
        storeWide (lfoPhase.data(), phase);
}

template void ReverbTank::runWide<false, false> (const float*, float*, int, const Settings&) noexcept;
template void ReverbTank::runWide<false, true> (const float*, float*, int, const Settings&) noexcept;
template void ReverbTank::runWide<true, false> (const float*, float*, int, const Settings&) noexcept;
template void ReverbTank::runWide<true, true> (const float*, float*, int, const Settings&) noexcept;
template void ReverbTank::runFused<false, false> (const float*, float*, int, const Settings&) noexcept;
template void ReverbTank::runFused<false, true> (const float*, float*, int, const Settings&) noexcept;
template void ReverbTank::runFused<true, false> (const float*, float*, int, const Settings&) noexcept;
template void ReverbTank::runFused<true, true> (const float*, float*, int, const Settings&) noexcept;

} // namespace tsr::dsp
