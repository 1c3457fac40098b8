#pragma once

#include "FloatLanes.h"
#include "Svf.h"
#include "WideLanes.h"

#include <immintrin.h>

#include <array>

namespace tsr::dsp
{

/** Up to four stereo state-variable filters in series, on the eight lanes of one 256-bit
    vector, each one frame behind the one before it: in the step of frame j, stage k (lanes 2k
    and 2k + 1, left and right) filters what stage k − 1 gave for frame j − k. In series every
    filter waits for the one before; skewed, all of them tick in one step. Each lane takes its
    own record's float operations in Svf's order, so every stage's output is that filter's to
    the bit. Only for functions marked TSR_WIDE_VECTORS or TSR_FUSED_VECTORS. */
struct SkewedSvfChain
{
    /** Left and right record of each stage, first stage first. */
    using Records = std::array<std::array<Svf*, 2>, 4>;

    WideLanes ic1, ic2, a1, a2, a3, m0, m1, m2;
    WideLanes out{};
    WideInts stageOfLane;

    /** The chain of the first `stages` records (the others' lanes run, but step keeps none of
        their states and store none). */
    TSR_WIDE_VECTORS [[gnu::always_inline]] inline SkewedSvfChain (const Records& records, int stages) noexcept
    {
        for (int lane = 0; lane < 8; ++lane)
        {
            const Svf& f = *records[(size_t)(lane / 2)][(size_t)(lane % 2)];
            ic1[lane] = f.ic1eq;
            ic2[lane] = f.ic2eq;
            a1[lane] = f.a1;
            a2[lane] = f.a2;
            a3[lane] = f.a3;
            m0[lane] = f.m0;
            m1[lane] = f.m1;
            m2[lane] = f.m2;
            stageOfLane[lane] = lane / 2 < stages ? lane / 2 : 1 << 29;
        }
    }

    /** Back into the records of the first `stages` stages. */
    TSR_WIDE_VECTORS [[gnu::always_inline]] inline void store (const Records& records, int stages) const noexcept
    {
        for (int lane = 0; lane < 2 * stages; ++lane)
        {
            Svf& f = *records[(size_t)(lane / 2)][(size_t)(lane % 2)];
            f.ic1eq = ic1[lane];
            f.ic2eq = ic2[lane];
        }
    }

    /** The step of frame j of a stretch of `frames`: `input` (lanes 0 and 1) enters the first
        stage, every later stage takes what the one before gave in the last step. A stage whose
        frame j − k lies outside the stretch keeps its state, so the chain fills at the start
        and drains at the end. */
    TSR_WIDE_VECTORS [[gnu::always_inline]] inline void step (FloatLanes input, int j, int frames) noexcept
    {
        const WideInts frame = WideInts{} + j - stageOfLane;
        stepWhere (input, (frame >= 0) & (frame < frames));
    }

    /** step where every stage's frame lies inside the stretch (j from the last stage's number
        to the stretch's last frame): every lane keeps its state. The lanes of stages beyond
        those the chain was made with then run on, but store leaves them out. */
    TSR_WIDE_VECTORS [[gnu::always_inline]] inline void stepInside (FloatLanes input) noexcept
    {
        stepWhere (input, WideInts{} - 1);
    }

    TSR_WIDE_VECTORS [[gnu::always_inline]] inline void stepWhere (FloatLanes input, WideInts inside) noexcept
    {
        const WideLanes moved = (WideLanes)_mm256_permutevar8x32_ps ((__m256)out, _mm256_setr_epi32 (0, 1, 0, 1, 2, 3, 4, 5));
        const WideLanes x = (WideLanes)_mm256_blend_ps ((__m256)moved, _mm256_castps128_ps256 ((__m128)input), 0x03);
        const WideLanes d = x - ic2;
        const WideLanes bp = a1 * ic1 + a2 * d;
        const WideLanes lp = ic2 + a2 * ic1 + a3 * d;
        ic1 = inside ? 2.0f * bp - ic1 : ic1;
        ic2 = inside ? 2.0f * lp - ic2 : ic2;
        out = m0 * x + m1 * bp + m2 * lp;
    }

    /** What `stage` gave in the last step, on lanes 0 and 1 (lanes 2 and 3 hold the next
        stage's). */
    TSR_WIDE_VECTORS [[gnu::always_inline]] inline FloatLanes output (int stage) const noexcept
    {
        const FloatLanes upper = (FloatLanes)_mm256_extractf128_ps ((__m256)out, 1);
        return stage == 2 ? upper : __builtin_shufflevector (upper, upper, 2, 3, 0, 1);
    }
};

} // namespace tsr::dsp
