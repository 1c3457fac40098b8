#pragma once

#include "PairLanes.h"
#include "Svf.h"
#include "TanhInHalvesLanes.h"

namespace tsr::dsp
{

/** The filter module's state-variable filter whose band-pass integrator saturates,
    ic1eq = 2.2 fastTanh ((2 bp − ic1eq) / 2.2), on both channels (lanes 0 and 1), loaded from
    two Svf records for a stretch and stored back into them after it.

    The integrator is carried divided by 2.2, v = ic1eq / 2.2, with the scalings taken into the
    coefficients, so from one sample's integrator to the next there is one multiply-add and the
    tanh: v' = fastTanh ((2 a1 − 1) v + (2 a2 / 2.2) d), with d = in − ic2eq waiting on the
    other integrator only. The result is the same filter with different float rounding; the
    tests hold it to the old form within a stated bound. */
struct SaturatingSvfLanes
{
    Lanes v{}, ic2eq{};
    Lanes a2{}, a3{};
    Lanes bandFromState{}, lowFromState{}, nextFromState{}, nextFromInput{};

    /** Both channels' states; the coefficients are the left record's, which both share. */
    SaturatingSvfLanes (const Svf& left, const Svf& right) noexcept
    {
        v = pairLanes (left.ic1eq, right.ic1eq) * (1.0f / 2.2f);
        ic2eq = pairLanes (left.ic2eq, right.ic2eq);
        setCoefficients (left, left);
    }

    /** Two filters' channels side by side: a's on lanes 0 and 1, b's on lanes 2 and 3, each
        with its left record's coefficients. */
    SaturatingSvfLanes (const Svf& aLeft, const Svf& aRight, const Svf& bLeft, const Svf& bRight) noexcept
    {
        v = Lanes{aLeft.ic1eq, aRight.ic1eq, bLeft.ic1eq, bRight.ic1eq} * (1.0f / 2.2f);
        ic2eq = Lanes{aLeft.ic2eq, aRight.ic2eq, bLeft.ic2eq, bRight.ic2eq};
        setCoefficients (aLeft, bLeft);
    }

    void store (Svf& left, Svf& right) const noexcept
    {
        const Lanes ic1eq = 2.2f * v;
        left.ic1eq = ic1eq[0];
        right.ic1eq = ic1eq[1];
        left.ic2eq = ic2eq[0];
        right.ic2eq = ic2eq[1];
    }

    void store (Svf& aLeft, Svf& aRight, Svf& bLeft, Svf& bRight) const noexcept
    {
        store (aLeft, aRight);
        const Lanes ic1eq = 2.2f * v;
        bLeft.ic1eq = ic1eq[2];
        bRight.ic1eq = ic1eq[3];
        bLeft.ic2eq = ic2eq[2];
        bRight.ic2eq = ic2eq[3];
    }

    [[gnu::always_inline]] void tick (Lanes in, Lanes& bp, Lanes& lp) noexcept
    {
        const Lanes d = in - ic2eq;
        bp = bandFromState * v + a2 * d;
        lp = ic2eq + lowFromState * v + a3 * d;
        ic2eq = 2.0f * lp - ic2eq;
        v = tanhInHalvesLanes (nextFromState * v + nextFromInput * d);
    }

private:
    /** a's coefficients on lanes 0 and 1, b's on lanes 2 and 3. */
    void setCoefficients (const Svf& a, const Svf& b) noexcept
    {
        const auto lanes = [&a, &b] (auto of) { return Lanes{of (a), of (a), of (b), of (b)}; };
        a2 = lanes ([] (const Svf& f) { return f.a2; });
        a3 = lanes ([] (const Svf& f) { return f.a3; });
        bandFromState = lanes ([] (const Svf& f) { return (float)(2.2 * (double)f.a1); });
        lowFromState = lanes ([] (const Svf& f) { return (float)(2.2 * (double)f.a2); });
        nextFromState = lanes ([] (const Svf& f) { return (float)(2.0 * (double)f.a1 - 1.0); });
        nextFromInput = lanes ([] (const Svf& f) { return (float)(2.0 * (double)f.a2 / 2.2); });
    }
};

} // namespace tsr::dsp
