#pragma once

#include "UnfusedProduct.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tsr::dsp
{

/** Per-sample factor of a one-pole smoother with time constant `seconds`: exp (-1 / (t r)),
    worked out in double. A time of zero or less gives 0, a jump straight to the target. */
float onePoleCoefficient (float seconds, double sampleRate) noexcept;

/** Rational approximation of tanh, exact to the float's precision near zero and flat at ±1
    beyond ±4.97. A NaN reads as -1 so a broken input can never leave the clip range. */
inline float fastTanh (float x) noexcept
{
    if (x > 4.97f)
        return 1.0f;
    if (!(x >= -4.97f))
        return -1.0f;

    const float a = x * x;
    return (((a + 378.0f) * a + 17325.0f) * a + 135135.0f) * x /
           (((28.0f * a + 3150.0f) * a + 62370.0f) * a + 135135.0f);
}

namespace detail
{
/** tanhPrecise from 0.125 up, and NaN. */
[[gnu::const]] double tanhPreciseAbove (double x) noexcept;
} // namespace detail

/** tanh in double, within 2e-15 of the exact value relative to its size, at a fraction of
    the library's cost (its tanh goes through expm1): an odd Taylor polynomial below 0.125,
    whose first left-out term is at most 2.1e-18 of the result, and 1 − 2 / (e^2|x| + 1) above,
    which loses about four bits to the subtraction just above 0.125 and fewer beyond. The
    anti-aliased saturators take it wherever a step is too small for their quotient, which on
    quiet or slow signals is many samples, so the polynomial is inlined: a call there made the
    loop around it put its vector state on the stack and back each time. Every product is
    rounded on its own, so callers compiled with FMA get the same bits as those without; the
    rare rest is a call. NaN stays NaN. */
[[gnu::always_inline]] inline double tanhPrecise (double x) noexcept
{
    const double a = std::abs (x);
    if (!(a < 0.125))
        return detail::tanhPreciseAbove (x);
    // x − x³/3 + 2x⁵/15 − 17x⁷/315 + …, the Taylor series to the x¹⁵ term.
    const double s = unfusedProduct (a, a);
    double p = -929569.0 / 638512875.0;
    p = unfusedProduct (p, s) + 21844.0 / 6081075.0;
    p = unfusedProduct (p, s) - 1382.0 / 155925.0;
    p = unfusedProduct (p, s) + 62.0 / 2835.0;
    p = unfusedProduct (p, s) - 17.0 / 315.0;
    p = unfusedProduct (p, s) + 2.0 / 15.0;
    p = unfusedProduct (p, s) - 1.0 / 3.0;
    return std::copysign (a + unfusedProduct (a, unfusedProduct (s, p)), x);
}

/** log10 x for 1 < x < 2√2, in a dozen float operations instead of a library call: x is 2^e m
    with e 0 or 1 and m within [1/√2, √2) (halving is exact), and ln m = 2 atanh s with
    s = (m − 1) / (m + 1), |s| ≤ 0.172, whose series after the s⁹ term adds less than 1e-9.
    Within 1e-7 of the exact logarithm over every float of the range, plain or fused (the
    library's own float logarithm is within 3.5e-8, its rounding); a test holds it to that.
    NaN stays NaN. */
inline float log10AboveOne (float x) noexcept
{
    const bool upper = x >= 1.41421356f;
    const float m = upper ? 0.5f * x : x;
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float series = (((s2 * (1.0f / 9.0f) + (1.0f / 7.0f)) * s2 + 0.2f) * s2 + (1.0f / 3.0f)) * s2 + 1.0f;
    return (upper ? 0.30102999566f : 0.0f) + (0.86858896381f * s) * series; // 2 log10 e
}

/** clamp (scale log10 (ratio), 0, 1), with the logarithm only where the clamp does not decide:
    a ratio up to 1 has a logarithm of at most 0, which the clamp makes 0 (an onset measure's
    steady state, most of the time), and one from `saturating` on (at most 2.82, inside
    log10AboveOne's range), which the caller picks a little above 10^(1 / scale), has a scaled
    logarithm above 1 whatever its last bits, which the clamp makes 1. Between them
    log10AboveOne serves: the measure stays within 1e-7 × scale of the exact one. NaN stays
    NaN. */
inline float clampedLogRatio (float ratio, float scale, float saturating) noexcept
{
    if (ratio <= 1.0f)
        return 0.0f;
    if (ratio >= saturating)
        return 1.0f;
    return std::clamp (scale * log10AboveOne (ratio), 0.0f, 1.0f);
}

/** The onset measure of the compressor's CRISP model and the reverb's ducker, from the ratio
    of a fast follower to a slow one: log10 of the ratio over 0.45, clamped to 0..1; from 2.82
    on the scaled logarithm is above 1.0005, so the clamp alone decides. */
inline float onsetFromRatio (float ratio) noexcept
{
    return clampedLogRatio (ratio, 2.2222223f, 2.82f);
}

/** A level surely below `db` decibels: 20 log10 of any smaller level, less a threshold, is
    below db less that threshold, with a margin of 0.009 dB, far beyond the logarithm's last
    bits. A detector whose envelope sits under it needs no logarithm to know it is under. */
inline float levelSurelyBelow (float db) noexcept
{
    return 0.999f * std::pow (10.0f, db / 20.0f);
}

namespace detail
{
/** log (1 + exp (-2a)) on [0, 9] in 64 equal pieces, each a polynomial of degree 8 in the
    piece's own coordinate t in [-1, 1], lowest power first. */
constexpr int logCoshPieces = 64;
constexpr int logCoshTerms = 9;
constexpr double logCoshRange = 9.0;
extern const std::array<std::array<double, logCoshTerms>, logCoshPieces> logCoshPolynomials;

/** asinh a on [0, 12] in 192 equal pieces, in the same form. */
constexpr int asinhPieces = 192;
constexpr int asinhTerms = 9;
constexpr double asinhRange = 12.0;
extern const std::array<std::array<double, asinhTerms>, asinhPieces> asinhPolynomials;
} // namespace detail

/** log (cosh x) = |x| + log (1 + exp (-2|x|)) - ln 2, the antiderivative of tanh, without
    overflow for large |x|. The saturators call it once or twice per oversampled sample, so
    the middle term comes from a table of Chebyshev interpolants, fitted when the program
    starts, instead of a logarithm and an exponential: within 2e-15 of the exact value (the
    tests hold it to that), where the anti-aliasing quotient needs about 1e-12, and several
    times faster. Beyond |x| = 9 the term, below 1.6e-8, is left out. */
inline double logCosh (double x) noexcept
{
    constexpr double ln2 = 0.69314718055994530942;
    const double a = std::abs (x);
    if (!(a <= 9.0))
        return a - ln2;

    constexpr double halfPiecesPerUnit = 2.0 * detail::logCoshPieces / detail::logCoshRange;
    const double scaled = a * halfPiecesPerUnit; // two units per piece
    const int piece = std::min ((int)(scaled * 0.5), detail::logCoshPieces - 1);
    const double t = scaled - (double)(2 * piece + 1);
    const auto& c = detail::logCoshPolynomials[(size_t)piece];
    double p = c[detail::logCoshTerms - 1];
    for (int k = detail::logCoshTerms - 2; k >= 0; --k)
        p = p * t + c[(size_t)k];
    return a + p - ln2;
}

/** The corner of a gain stage's band limit at the oversampled rate from its unbounded
    corner w0 (gain-bandwidth product / gain): w0 itself between 2500 Hz and 0.45 × the rate,
    never under 2500 Hz (nor above 0.49 × the rate). */
inline double gainStageBandLimit (double w0, double oversampledRate) noexcept
{
    if (w0 < 2500.0)
        return std::min (2500.0, 0.49 * oversampledRate);
    const double w = std::min (0.45 * oversampledRate, w0);
    return w < 1.0 ? 1.0 : std::min (w, 0.49 * oversampledRate);
}

/** std::round of a float, inline: halves away from zero, and signed zeros, infinities and
    NaN as std::round gives them. x86-64 without SSE4.1 has no rounding instruction, so
    std::round is a library call; the quantisers run one per sample and channel. Below 2^23
    the truncation and the fraction are exact, and from 2^23 on every float is whole. */
inline float roundHalfAway (float x) noexcept
{
    const float a = std::abs (x);
    if (!(a < 8388608.0f))
        return x;
    // The comparison's outcome is added rather than branched on: on a signal it is a coin toss.
    int whole = (int)a;
    whole += (int)(a - (float)whole >= 0.5f);
    return std::copysign ((float)whole, x);
}

/** Four-point Hermite (Catmull-Rom) interpolation between x0 (t = 0) and x1 (t = 1). */
inline float hermite4 (float xm1, float x0, float x1, float x2, float t) noexcept
{
    const float c0 = x0;
    const float c1 = 0.5f * (x1 - xm1);
    const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + c0;
}

} // namespace tsr::dsp
