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

/** Two chains' two-lane vectors side by side: a's lanes 0 and 1, then b's. */
inline Lanes joinPairs (Lanes a, Lanes b) noexcept
{
    return __builtin_shufflevector (a, b, 0, 1, 4, 5);
}

/** Two chains' filter pairs ticking as one: a's channels on lanes 0 and 1, b's on 2 and 3,
    each lane with its own record's coefficients. */
struct SvfQuad : SvfLanes
{
    SvfQuad() = default;

    SvfQuad (const SvfLanes& a, const SvfLanes& b) noexcept
    {
        ic1eq = joinPairs (a.ic1eq, b.ic1eq);
        ic2eq = joinPairs (a.ic2eq, b.ic2eq);
        a1 = joinPairs (a.a1, b.a1);
        a2 = joinPairs (a.a2, b.a2);
        a3 = joinPairs (a.a3, b.a3);
        m0 = joinPairs (a.m0, b.m0);
        m1 = joinPairs (a.m1, b.m1);
        m2 = joinPairs (a.m2, b.m2);
    }

    SvfQuad (const Svf& al, const Svf& ar, const Svf& bl, const Svf& br) noexcept
        : SvfQuad (SvfPair (al, ar), SvfPair (bl, br))
    {
    }

    void store (Svf& al, Svf& ar, Svf& bl, Svf& br) const noexcept
    {
        Svf* records[]{&al, &ar, &bl, &br};
        for (int lane = 0; lane < 4; ++lane)
        {
            records[lane]->ic1eq = ic1eq[lane];
            records[lane]->ic2eq = ic2eq[lane];
        }
    }

    /** The states of lanes `first` and the one after it into a pair's lanes 0 and 1. */
    void storeInto (SvfPair& pair, int first) const noexcept
    {
        pair.ic1eq = pairLanes (ic1eq[first], ic1eq[first + 1]);
        pair.ic2eq = pairLanes (ic2eq[first], ic2eq[first + 1]);
    }
};

} // namespace tsr::dsp
