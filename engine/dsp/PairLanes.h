#pragma once

#include "DelayLine.h"
#include "StereoLanes.h"
#include "Svf.h"

#include <cstdint>

namespace tsr::dsp
{

/** Both channels of one recursion on lanes 0 and 1 of the shared lane type, lanes 2 and 3 idle
    at 0, for the modules that read their channels back lane by lane. The helpers here and in
    StereoLanes.h take, lane by lane, the same float operations in the same order as their
    one-channel counterparts, so each lane's result is theirs to the bit. */
inline Lanes pairLanes (float left, float right) noexcept
{
    return Lanes{left, right, 0.0f, 0.0f};
}

/** std::min (a, b) on every lane, NaN handling included: b only where b < a. */
inline Lanes minLanes (Lanes a, Lanes b) noexcept
{
    return b < a ? b : a;
}

/** std::copysign (magnitude, sign) on every lane. */
inline Lanes copySignLanes (Lanes magnitude, Lanes sign) noexcept
{
    return (Lanes)(((LaneMask)magnitude & 0x7fffffff) | ((LaneMask)sign & (std::int32_t)0x80000000));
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
inline Lanes readLanes (const DelayLine& a, DelayTap ta, const DelayLine& b, DelayTap tb) noexcept
{
    const auto at = [] (const DelayLine& line, int index) { return line.buffer[(size_t)(index & line.mask)]; };
    return hermite4Lanes (pairLanes (at (a, ta.index + 1), at (b, tb.index + 1)),
                         pairLanes (at (a, ta.index), at (b, tb.index)),
                         pairLanes (at (a, ta.index - 1), at (b, tb.index - 1)),
                         pairLanes (at (a, ta.index - 2), at (b, tb.index - 2)),
                         pairLanes (ta.fraction, tb.fraction));
}

/** Two Svf records, one per channel, ticking together as SvfLanes; each lane keeps its own
    record's coefficients. Loaded from the records for a block and stored back into them after it. */
struct SvfPair : SvfLanes
{
    SvfPair (const Svf& left, const Svf& right) noexcept
    {
        ic1eq = pairLanes (left.ic1eq, right.ic1eq);
        ic2eq = pairLanes (left.ic2eq, right.ic2eq);
        a1 = pairLanes (left.a1, right.a1);
        a2 = pairLanes (left.a2, right.a2);
        a3 = pairLanes (left.a3, right.a3);
        m0 = pairLanes (left.m0, right.m0);
        m1 = pairLanes (left.m1, right.m1);
        m2 = pairLanes (left.m2, right.m2);
    }

    void store (Svf& left, Svf& right) const noexcept
    {
        left.ic1eq = ic1eq[0];
        left.ic2eq = ic2eq[0];
        right.ic1eq = ic1eq[1];
        right.ic2eq = ic2eq[1];
    }
};

} // namespace tsr::dsp
