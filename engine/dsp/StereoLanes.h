#pragma once

#include "DelayLine.h"
#include "Svf.h"

#include <cstdint>

namespace tsr::dsp
{

/** Four floats in one SSE register (GCC's vector extension), for modules whose two channels
    run the same recursion: left on lane 0, right on lane 1, lanes 2 and 3 idle at 0. Every
    helper below takes, lane by lane, the same float operations in the same order as its
    one-channel counterpart, and x86-64 has no fused multiply-add unless asked for, so each
    lane's result is that counterpart's to the bit. */
using StereoLanes = float __attribute__ ((vector_size (16)));
using StereoLaneBits = std::int32_t __attribute__ ((vector_size (16)));

inline StereoLanes stereoLanes (float left, float right) noexcept
{
    return StereoLanes{left, right, 0.0f, 0.0f};
}

/** fastTanh on every lane: the same rational function and the same limits, NaN to -1. */
inline StereoLanes fastTanhLanes (StereoLanes x) noexcept
{
    const StereoLanes a = x * x;
    StereoLanes y = (((a + 378.0f) * a + 17325.0f) * a + 135135.0f) * x /
                    (((28.0f * a + 3150.0f) * a + 62370.0f) * a + 135135.0f);
    y = x >= -4.97f ? y : StereoLanes{} - 1.0f;
    return x > 4.97f ? StereoLanes{} + 1.0f : y;
}

/** std::min (a, b) on every lane, NaN handling included: b only where b < a. */
inline StereoLanes minLanes (StereoLanes a, StereoLanes b) noexcept
{
    return b < a ? b : a;
}

/** std::sqrt on every lane (the correctly rounded square root, as the scalar one). */
inline StereoLanes sqrtLanes (StereoLanes x) noexcept
{
    return __builtin_ia32_sqrtps (x);
}

/** std::abs on every lane: the sign bit cleared. */
inline StereoLanes absLanes (StereoLanes x) noexcept
{
    return (StereoLanes)((StereoLaneBits)x & 0x7fffffff);
}

/** std::copysign (magnitude, sign) on every lane. */
inline StereoLanes copySignLanes (StereoLanes magnitude, StereoLanes sign) noexcept
{
    return (StereoLanes)(((StereoLaneBits)magnitude & 0x7fffffff) | ((StereoLaneBits)sign & (std::int32_t)0x80000000));
}

/** hermite4 on every lane. */
inline StereoLanes hermiteLanes (StereoLanes xm1, StereoLanes x0, StereoLanes x1, StereoLanes x2,
                                 StereoLanes t) noexcept
{
    const StereoLanes c0 = x0;
    const StereoLanes c1 = 0.5f * (x1 - xm1);
    const StereoLanes c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const StereoLanes c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + c0;
}

/** Where DelayLine::read takes its four points and its fraction, for one delay. */
struct DelayTap
{
    int index;
    float fraction;

    DelayTap (const DelayLine& line, float delay) noexcept
    {
        const float d = !(delay >= 2.0f) ? 2.0f : std::min (delay, (float)(line.mask - 4));
        const int i = (int)d;
        fraction = d - (float)i;
        index = (line.writeIndex - i) & line.mask;
    }
};

/** DelayLine::read of line a at tap ta on lane 0 and of line b at tap tb on lane 1. */
inline StereoLanes readLanes (const DelayLine& a, DelayTap ta, const DelayLine& b, DelayTap tb) noexcept
{
    const auto at = [] (const DelayLine& line, int index) { return line.buffer[(size_t)(index & line.mask)]; };
    return hermiteLanes (stereoLanes (at (a, ta.index + 1), at (b, tb.index + 1)),
                         stereoLanes (at (a, ta.index), at (b, tb.index)),
                         stereoLanes (at (a, ta.index - 1), at (b, tb.index - 1)),
                         stereoLanes (at (a, ta.index - 2), at (b, tb.index - 2)),
                         stereoLanes (ta.fraction, tb.fraction));
}

/** Two Svf records, one per channel, ticking together; each lane keeps its own record's
    coefficients. Loaded from the records for a block and stored back into them after it. */
struct SvfPair
{
    StereoLanes ic1, ic2;
    StereoLanes a1, a2, a3, m0, m1, m2;

    SvfPair (const Svf& left, const Svf& right) noexcept
        : ic1 (stereoLanes (left.ic1eq, right.ic1eq)), ic2 (stereoLanes (left.ic2eq, right.ic2eq)),
          a1 (stereoLanes (left.a1, right.a1)), a2 (stereoLanes (left.a2, right.a2)),
          a3 (stereoLanes (left.a3, right.a3)), m0 (stereoLanes (left.m0, right.m0)),
          m1 (stereoLanes (left.m1, right.m1)), m2 (stereoLanes (left.m2, right.m2))
    {
    }

    void store (Svf& left, Svf& right) const noexcept
    {
        left.ic1eq = ic1[0];
        left.ic2eq = ic2[0];
        right.ic1eq = ic1[1];
        right.ic2eq = ic2[1];
    }

    /** Svf::step on both lanes. */
    void step (StereoLanes x, StereoLanes& bp, StereoLanes& lp) noexcept
    {
        Svf::stepIntegrators (x, ic1, ic2, a1, a2, a3, bp, lp);
    }

    /** Svf::tick on both lanes. */
    StereoLanes tick (StereoLanes x) noexcept
    {
        StereoLanes bp, lp;
        step (x, bp, lp);
        return m0 * x + m1 * bp + m2 * lp;
    }

    /** Svf::tickHighpass on both lanes. */
    StereoLanes tickHighpass (StereoLanes x) noexcept
    {
        StereoLanes bp, lp;
        step (x, bp, lp);
        return x + m1 * bp - lp;
    }

    /** Svf::tickLowpass on both lanes. */
    StereoLanes tickLowpass (StereoLanes x) noexcept
    {
        StereoLanes bp, lp;
        step (x, bp, lp);
        return lp;
    }
};

} // namespace tsr::dsp
