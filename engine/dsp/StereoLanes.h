#pragma once

#include "AntiAliasedCurve.h"
#include "DspMath.h"
#include "FloatLanes.h"
#include "Svf.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{

/** Both channels of one recursion side by side in a vector register (GCC's vector extension:
    the operators work lane by lane, and the compiler emits packed SSE instructions). Lanes 0
    and 1 hold left and right; lanes 2 and 3 repeat them, so every lane always holds a value
    its channel really has and a packed division never sees a stray zero. A record that runs
    two filters at once (a low-pass beside a high-pass, a shelf beside a bell) keeps the second
    one's channels on lanes 2 and 3. Every lane takes the same float operations in the same
    order as the one-channel primitives (Svf, AntiAliasedCurve, logCosh, fastTanh), so each
    channel's output is theirs to the bit. The per-sample steps are always inlined: a loop
    compiled with FMA joins their multiplies to the adds after them, and a call, compiled
    without, would round them apart, so whether a module's single and paired forms agree to the
    bit would otherwise hang on how much the compiler chose to inline into each. */
using Lanes = FloatLanes;
using LaneMask = IntLanes;

inline Lanes stereoLanes (float left, float right) noexcept
{
    return Lanes{left, right, left, right};
}

/** Lanes 0 and 1 on every lane. */
inline Lanes lowerPair (Lanes x) noexcept
{
    return __builtin_shufflevector (x, x, 0, 1, 0, 1);
}

/** Lanes 2 and 3 on every lane. */
inline Lanes upperPair (Lanes x) noexcept
{
    return __builtin_shufflevector (x, x, 2, 3, 2, 3);
}

/** Each double rounded to float, as a cast of one channel's double would be. */
inline Lanes narrow (DoubleLanes x) noexcept
{
    const __m128 pair = _mm_cvtpd_ps ((__m128d)x);
    return (Lanes)_mm_movelh_ps (pair, pair);
}

/** std::min (x, limit) lane by lane: the limit only where it is below x, so a NaN stays.
    (minps gives its first operand where it is the smaller, else its second.) */
inline Lanes minLanes (Lanes x, float limit) noexcept
{
    return (Lanes)_mm_min_ps ((__m128)splatLanes (limit), (__m128)x);
}

/** std::max (x, limit) lane by lane: the limit only where x is below it, so a NaN stays. */
inline Lanes maxLanes (Lanes x, float limit) noexcept
{
    return (Lanes)_mm_max_ps ((__m128)splatLanes (limit), (__m128)x);
}

inline Lanes sqrtLanes (Lanes x) noexcept
{
    return (Lanes)_mm_sqrt_ps ((__m128)x);
}

/** fastTanh on every lane: the same rational function and the same limits, NaN to -1. */
[[gnu::always_inline]] inline Lanes fastTanhLanes (Lanes x) noexcept
{
    const Lanes a = x * x;
    Lanes y = (((a + 378.0f) * a + 17325.0f) * a + 135135.0f) * x /
              (((28.0f * a + 3150.0f) * a + 62370.0f) * a + 135135.0f);
    y = x >= -4.97f ? y : splatLanes (-1.0f);
    return x > 4.97f ? splatLanes (1.0f) : y;
}

/** AntiAliasedCurve::asymmetricIntegral on both lanes. */
[[gnu::always_inline]] inline DoubleLanes asymmetricIntegralLanes (DoubleLanes v, double a, double inverseSquare) noexcept
{
    const DoubleLaneMask upper = v >= 0.0;
    // One table walk serves both sides: each lane's argument is the one its side takes.
    const DoubleLanes argument = upper ? v : a * v;
    const DoubleLanes integral = logCoshLanes (argument);
    return upper ? integral : integral * inverseSquare;
}

/** The anti-aliasing memory of both channels' curves (AntiAliasedCurve, two lanes). */
struct AntiAliasedLanes
{
    DoubleLanes previousInput{};
    DoubleLanes previousIntegral{};
    // The last midpoint whose curve was taken, per lane, and that value: a held input repeats
    // its midpoint sample after sample, and the curve then need not be taken again.
    DoubleLanes lastMidpoint{};
    DoubleLanes lastCurve{};
    int known = 0; // a bit per lane whose last midpoint is set

    void reset() noexcept { *this = {}; }

    /** AntiAliasedCurve::fromIntegral on both lanes. Inlined into every loop that calls it: as a
        call it sent both channels' state through memory on each sample. It has no multiply
        followed by an add, so a fused loop cannot join its operations into other roundings. */
    template <typename Curve>
    [[gnu::always_inline]] DoubleLanes fromIntegral (DoubleLanes u, DoubleLanes integral, Curve&& curve) noexcept
    {
        const DoubleLanes step = u - previousInput;
        DoubleLanes y = (integral - previousIntegral) / step;
        const DoubleLaneMask steep = absLanes (step) > DoubleLanes{1.0e-5, 1.0e-5};
        if (const int small = ~_mm_movemask_pd ((__m128d)steep) & 3; small != 0)
            takeMidpoints (small, 0.5 * (u + previousInput), y, curve);
        previousInput = u;
        previousIntegral = integral;
        return y;
    }

    /** AntiAliasedCurve::hardClip on both lanes, inlined as fromIntegral is (no multiply and add
        to join either). */
    [[gnu::always_inline]] DoubleLanes hardClip (DoubleLanes u) noexcept
    {
        const DoubleLanes a = absLanes (u);
        const DoubleLanes integral = a > 1.0 ? a - 0.5 : 0.5 * u * u;
        return fromIntegral (u, integral, [] (double v) { return std::clamp (v, -1.0, 1.0); });
    }

    /** AntiAliasedCurve::cubicSoftClip on both lanes. */
    [[gnu::always_inline]] DoubleLanes cubicSoftClip (DoubleLanes u) noexcept
    {
        const DoubleLanes a = absLanes (u);
        const DoubleLanes v2 = u * u;
        const DoubleLanes integral = a < 1.0 ? 0.5 * v2 - v2 * v2 / 12.0 : 2.0 / 3.0 * a - 0.25;
        return fromIntegral (u, integral,
                             [] (double v) {
                                 return std::abs (v) < 1.0 ? v - v * v * v / 3.0
                                                           : std::copysign (2.0 / 3.0, v);
                             });
    }

    /** The curve at the midpoint, on the lanes whose step is too small for the quotient. */
    template <typename Curve>
    [[gnu::always_inline]] void takeMidpoints (int lanes, DoubleLanes midpoint, DoubleLanes& y, Curve&& curve) noexcept
    {
        const DoubleLaneMask same = (DoubleLaneMask)midpoint == (DoubleLaneMask)lastMidpoint;
        for (int lane = 0; lane < 2; ++lane)
            if ((lanes >> lane) & 1)
            {
                if (!((known >> lane) & 1) || same[lane] == 0)
                {
                    lastMidpoint[lane] = midpoint[lane];
                    lastCurve[lane] = curve (midpoint[lane]);
                    known |= 1 << lane;
                }
                y[lane] = lastCurve[lane];
            }
    }
};

/** A state-variable filter on both channels: Svf's coefficients on every lane, its states
    per channel. */
struct SvfLanes
{
    Lanes ic1eq{}, ic2eq{};
    Lanes a1{}, a2{}, a3{}, m0{}, m1{}, m2{};

    /** Takes the coefficients and mix of a filter set up on one channel; states stay. */
    void setFrom (const Svf& f) noexcept
    {
        a1 = splatLanes (f.a1);
        a2 = splatLanes (f.a2);
        a3 = splatLanes (f.a3);
        m0 = splatLanes (f.m0);
        m1 = splatLanes (f.m1);
        m2 = splatLanes (f.m2);
    }

    [[gnu::always_inline]] void step (Lanes x, Lanes& bp, Lanes& lp) noexcept
    {
        Svf::stepIntegrators (x, ic1eq, ic2eq, a1, a2, a3, bp, lp);
    }

    /** Two one-channel filters side by side: `low` on lanes 0 and 1, `high` on lanes 2 and 3. */
    void setFrom (const Svf& low, const Svf& high) noexcept
    {
        a1 = Lanes{low.a1, low.a1, high.a1, high.a1};
        a2 = Lanes{low.a2, low.a2, high.a2, high.a2};
        a3 = Lanes{low.a3, low.a3, high.a3, high.a3};
        m0 = Lanes{low.m0, low.m0, high.m0, high.m0};
        m1 = Lanes{low.m1, low.m1, high.m1, high.m1};
        m2 = Lanes{low.m2, low.m2, high.m2, high.m2};
    }

    [[gnu::always_inline]] Lanes tick (Lanes x) noexcept
    {
        Lanes bp, lp;
        step (x, bp, lp);
        return m0 * x + m1 * bp + m2 * lp;
    }

    [[gnu::always_inline]] Lanes tickLowpass (Lanes x) noexcept
    {
        Lanes bp, lp;
        step (x, bp, lp);
        return lp;
    }

    [[gnu::always_inline]] Lanes tickHighpass (Lanes x) noexcept
    {
        Lanes bp, lp;
        step (x, bp, lp);
        return x + m1 * bp - lp;
    }

    /** tick() on lanes 0 and 1 only: the states of lanes 2 and 3 stay as they were. */
    [[gnu::always_inline]] Lanes tickLowerOnly (Lanes x) noexcept
    {
        const Lanes kept1 = ic1eq, kept2 = ic2eq;
        const Lanes y = tick (x);
        ic1eq = __builtin_shufflevector (ic1eq, kept1, 0, 1, 6, 7);
        ic2eq = __builtin_shufflevector (ic2eq, kept2, 0, 1, 6, 7);
        return y;
    }

    /** tick() on lanes 2 and 3 only: the states of lanes 0 and 1 stay as they were. */
    [[gnu::always_inline]] Lanes tickUpperOnly (Lanes x) noexcept
    {
        const Lanes kept1 = ic1eq, kept2 = ic2eq;
        const Lanes y = tick (x);
        ic1eq = __builtin_shufflevector (kept1, ic1eq, 0, 1, 6, 7);
        ic2eq = __builtin_shufflevector (kept2, ic2eq, 0, 1, 6, 7);
        return y;
    }

    /** A low-pass on lanes 0 and 1 beside a high-pass on lanes 2 and 3, as set up by the
        two-filter setFrom: tickLowpass of the one, tickHighpass of the other. */
    [[gnu::always_inline]] Lanes tickSplit (Lanes x) noexcept
    {
        Lanes bp, lp;
        step (x, bp, lp);
        const Lanes hp = x + m1 * bp - lp;
        return __builtin_shufflevector (lp, hp, 0, 1, 6, 7);
    }

    void reset() noexcept
    {
        ic1eq = Lanes{};
        ic2eq = Lanes{};
    }
};

/** A trapezoidal one-pole low-pass on both channels: G = g / (1 + g). */
struct OnePoleLanes
{
    Lanes gain{};
    Lanes state{};

    void setCutoff (double hz, double rate) noexcept
    {
        const float g = std::tan (3.14159265f * (float)(std::min (hz, 0.49 * rate) / rate));
        gain = splatLanes (g / (1.0f + g));
    }

    [[gnu::always_inline]] Lanes lowPass (Lanes x) noexcept
    {
        const Lanes y = gain * (x - state) + state;
        state += 2.0f * gain * (x - state);
        return y;
    }
};

/** An envelope follower on both channels, with separate attack and release shares. */
struct FollowerLanes
{
    Lanes value{};

    [[gnu::always_inline]] Lanes follow (Lanes magnitude, Lanes attack, Lanes release) noexcept
    {
        value += (magnitude - value) * (magnitude > value ? attack : release);
        return value;
    }
};

/** DcBlocker on both channels. */
struct DcBlockerLanes
{
    Lanes x1{}, y1{};
    float R = 0.9995f;

    [[gnu::always_inline]] Lanes process (Lanes x) noexcept
    {
        const Lanes y = x - x1 + R * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void reset() noexcept
    {
        x1 = Lanes{};
        y1 = Lanes{};
    }
};

} // namespace tsr::dsp
