#pragma once

namespace tsr::dsp
{

/** Some inner loops come in further forms compiled for AVX2 and chosen at run time, so the
    instrument keeps running on processors without it.

    - A wide form does the same float operations in the same order lane by lane (no fused
      multiply-add), so it gives the plain form's bits; only the number of instructions differs.
    - A fused form is the same source compiled for AVX2 with FMA: the compiler joins a multiply
      and the add after it into one operation, rounded once instead of twice. Its output differs
      from the plain form's in the last bits, within a bound that each module's tests state;
      processors with FMA spend fewer cycles on every recursion.

    The check is made once at start-up. Tests and benchmarks turn the forms off to compare them;
    reading the switches is a relaxed atomic load, safe on the audio thread. */
bool wideVectorsAvailable() noexcept;

/** The processor has AVX2 and FMA. */
bool fusedVectorsAvailable() noexcept;

/** The wide forms are available and not turned off. */
bool useWideVectors() noexcept;

/** The fused forms are available and neither they nor the wide forms are turned off. */
bool useFusedVectors() noexcept;

/** Turns the wide forms (and with them the fused ones) off (false) or back on where the
    processor has them (true). */
void allowWideVectors (bool allowed) noexcept;

/** Turns the fused forms off (false) or back on where the processor has them (true). */
void allowFusedVectors (bool allowed) noexcept;

/** Which form of a loop to run, the most capable one allowed first. */
enum class VectorForm
{
    plain,
    wide,
    fused
};

VectorForm vectorForm() noexcept;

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

/** Turns the fused forms off for the life of a scope (the wide ones stay as they were), and
    back to what they were after. */
class UnfusedVectorsScope
{
public:
    UnfusedVectorsScope() noexcept;
    ~UnfusedVectorsScope();
    UnfusedVectorsScope (const UnfusedVectorsScope&) = delete;
    UnfusedVectorsScope& operator= (const UnfusedVectorsScope&) = delete;

private:
    bool was;
};

} // namespace tsr::dsp

// Marks a function compiled for AVX2. Call it only where useWideVectors() said yes. The
// function must not be inlined into a caller of the plain form; the attribute keeps GCC from
// doing so. No FMA on purpose: contraction would round differently from the plain form.
#define TSR_WIDE_VECTORS __attribute__ ((target ("avx2")))

// Marks a function compiled for AVX2 with FMA, where GCC contracts a multiply and its add
// (the project builds with GCC's default -ffp-contract=fast). Call it only where
// useFusedVectors() said yes.
#define TSR_FUSED_VECTORS __attribute__ ((target ("avx2,fma")))
