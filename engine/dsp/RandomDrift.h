#pragma once

#include "UnfusedProduct.h"
#include "engine/model/Xorshift.h"

#include <cstdint>

namespace tsr::dsp
{

/** A slowly wandering value in about [-1, 1]: a new random target every period, reached
    through two one-pole stages so the motion has no corners. */
struct RandomDrift
{
    std::uint32_t seed = 0x9e3779b9u;
    float target = 0.0f;
    float stage1 = 0.0f;
    float stage2 = 0.0f;
    float coefficient = 0.999f;
    int counter = 0;
    int period = 1000;

    /** A target every `seconds`, glides with time constant 0.35 × seconds. Leaves the
        current target and stages where they are. */
    void setup (double sampleRate, float seconds, std::uint32_t newSeed) noexcept;

    /** Inline: the modules call it every frame. The products stay unfused in the loops
        compiled with FMA too, so a drift that steers an LFO's speed keeps its bits there. */
    float next() noexcept
    {
        if (--counter <= 0)
        {
            counter = period;
            target = xorshiftBipolar (xorshiftNext (seed));
        }
        stage1 = target + unfusedProduct (stage1 - target, coefficient);
        stage2 = stage1 + unfusedProduct (stage2 - stage1, coefficient);
        return stage2;
    }
};

} // namespace tsr::dsp
