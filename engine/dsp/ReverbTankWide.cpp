#include "ReverbTank.h"

#include "ReverbLineSums.h"
#include "WideLanes.h"
#include "engine/model/Xorshift.h"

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

/** The plain loop's parabolic sine, lane for lane. */
[[gnu::always_inline]] TSR_WIDE_VECTORS inline WideLanes parabolicSineWide (WideLanes phase) noexcept
{
    constexpr float pi = 3.14159265358979f;
    constexpr float b = 4.0f / pi;
    constexpr float c = 4.0f / (pi * pi);

    WideLanes x = 2.0f * pi * phase;
    x -= subtrahendWhere (x > pi, 2.0f * pi);
    const WideLanes y = b * x - c * x * absWide (x);
    return y + 0.225f * (y * absWide (y) - y);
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
    polynomial; each line's four points come in one load and are turned into columns. */
[[gnu::always_inline]] TSR_WIDE_VECTORS inline WideLanes
readLines (WideLanes position, const float* line, int stride, int w, WideLanes longest, int lineMask) noexcept
{
    // maxps gives its second operand, 2, where the position is not a number.
    WideLanes d = (WideLanes)_mm256_max_ps ((__m256)position, _mm256_set1_ps (2.0f));
    d = longest < d ? longest : d;
    const WideInts whole = __builtin_convertvector(d, WideInts);
    const WideLanes t = d - __builtin_convertvector(whole, WideLanes);
    const WideInts start = (w - whole - 2) & lineMask;
    const __m256 r0 = twoRows (line + start[0], line + 4 * stride + start[4]);
    const __m256 r1 = twoRows (line + stride + start[1], line + 5 * stride + start[5]);
    const __m256 r2 = twoRows (line + 2 * stride + start[2], line + 6 * stride + start[6]);
    const __m256 r3 = twoRows (line + 3 * stride + start[3], line + 7 * stride + start[7]);
    // The 4 × 4 transposition of transposeLanes in both halves at once.
    const __m256 a0 = _mm256_unpacklo_ps (r0, r1), b0 = _mm256_unpacklo_ps (r2, r3);
    const __m256 a1 = _mm256_unpackhi_ps (r0, r1), b1 = _mm256_unpackhi_ps (r2, r3);
    const auto x2 = (WideLanes)_mm256_shuffle_ps (a0, b0, _MM_SHUFFLE (1, 0, 1, 0));
    const auto x1 = (WideLanes)_mm256_shuffle_ps (a0, b0, _MM_SHUFFLE (3, 2, 3, 2));
    const auto x0 = (WideLanes)_mm256_shuffle_ps (a1, b1, _MM_SHUFFLE (1, 0, 1, 0));
    const auto xm1 = (WideLanes)_mm256_shuffle_ps (a1, b1, _MM_SHUFFLE (3, 2, 3, 2));
    return hermiteWide (xm1, x0, x1, x2, t);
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
    int w = writeIndex;

    for (int j = 0; j < count; ++j)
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
            offset = parabolicSineWide (phase);
            phase += step;
            phase -= subtrahendWhere (phase >= 1.0f, 1.0f);
        }

        WideLanes y = readLines (length + offset * modFrames, line, stride, w, longest, lineSize - 1);

        if constexpr (textural)
        {
            float z[numLines]; // read with an unaligned load
            for (int k = 0; k < numLines; ++k)
                z[k] =
                    diffusers[(size_t)((((diffuserWrite - settings.diffuserDelay[(size_t)k]) & diffuserMask) *
                                        numLines) +
                                       k)];
            const WideLanes zw = loadWide (z);
            const WideLanes v = y + 0.5f * zw;
            storeWide (diffusers.data() + diffuserWrite * numLines, v);
            y = zw - 0.5f * v;
            diffuserWrite = (diffuserWrite + 1) & diffuserMask;
        }

        damped = feed * y + damp * damped;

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
                target0[k * stride + lineSize] = fed[k];
        w = (w + 1) & (lineSize - 1);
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
