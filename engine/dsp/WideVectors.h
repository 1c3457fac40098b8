#pragma once

namespace tsr::dsp
{

/** Some inner loops come in a second form compiled for AVX2 and chosen at run time, so the
    instrument keeps running on processors without it. A wide form does the same float
    operations in the same order lane by lane (no fused multiply-add), so both forms give the
    same bits; only the number of instructions differs.

    The check is made once at start-up. Tests and benchmarks turn the wide forms off to
    compare the two; reading the switch is a relaxed atomic load, safe on the audio thread. */
bool wideVectorsAvailable() noexcept;

/** The wide forms are available and not turned off. */
bool useWideVectors() noexcept;

/** Turns the wide forms off (false) or back on where the processor has them (true). */
void allowWideVectors (bool allowed) noexcept;

/** Turns the wide forms off for the life of a scope, and back to what they were after. */
class NarrowVectorsScope
{
public:
    NarrowVectorsScope() noexcept;
    ~NarrowVectorsScope();
    NarrowVectorsScope (const NarrowVectorsScope&) = delete;
    NarrowVectorsScope& operator= (const NarrowVectorsScope&) = delete;

private:
    bool was;
};

} // namespace tsr::dsp

// Marks a function compiled for AVX2. Call it only where useWideVectors() said yes. The
// function must not be inlined into a caller of the plain form; the attribute keeps GCC from
// doing so. No FMA on purpose: contraction would round differently from the plain form.
#define TSR_WIDE_VECTORS __attribute__ ((target ("avx2")))
