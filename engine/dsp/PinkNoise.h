#pragma once

#include "engine/model/Xorshift.h"

#include <cstdint>

namespace tsr::dsp
{

/** Pink noise from white xorshift noise through three leaky integrators. Two generators
    with the same seed produce the same sequence, so renders repeat exactly. */
struct PinkNoise
{
    std::uint32_t seed = 0xa511e9b3u;
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;

    /** Inline: the modules call it every frame, and their fused loops must take it in. */
    float next() noexcept
    {
        const float w = xorshiftBipolar (xorshiftNext (seed));
        b0 = 0.99765f * b0 + 0.0990460f * w;
        b1 = 0.963f * b1 + 0.2965164f * w;
        b2 = 0.57f * b2 + 1.0526913f * w;
        return 0.18f * (b0 + b1 + b2 + 0.1848f * w);
    }
};

} // namespace tsr::dsp
