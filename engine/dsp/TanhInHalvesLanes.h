#pragma once

#include "PairLanes.h"

namespace tsr::dsp
{

/** fastTanh on every lane, the same rational function and the same limits (NaN to -1), with
    its two polynomials taken in halves (Estrin's scheme) rather than term by term, so the
    division waits on three steps fewer. It rounds differently from fastTanhLanes; the
    recursions that take it for the shorter wait are held to their old form by stated bounds. */
[[gnu::always_inline]] inline Lanes tanhInHalvesLanes (Lanes x, Lanes gain, Lanes& scaled) noexcept
{
    const Lanes a = x * x;
    const Lanes a2 = a * a;
    const Lanes numerator = (a + 378.0f) * a2 + (17325.0f * a + 135135.0f);
    const Lanes denominator = (28.0f * a + 3150.0f) * a2 + (62370.0f * a + 135135.0f);
    // The limits (NaN going to the lower one) are chosen beside the polynomials, so after the
    // division one choice remains rather than two in a row.
    const LaneMask above = x > 4.97f, inside = (x >= -4.97f) & ~above;
    // Beside it, gain × the result with the gain taken into the numerator, for a recursion
    // whose next step wants it so: one multiplication less after the division.
    scaled = inside ? numerator * (gain * x) / denominator : (above ? gain : -gain);
    const Lanes y = numerator * x / denominator;
    return inside ? y : (above ? splatLanes (1.0f) : splatLanes (-1.0f));
}

[[gnu::always_inline]] inline Lanes tanhInHalvesLanes (Lanes x) noexcept
{
    Lanes unused; // inlined, its work is dropped
    return tanhInHalvesLanes (x, Lanes{}, unused);
}

} // namespace tsr::dsp
