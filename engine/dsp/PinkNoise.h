#pragma once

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

    float next() noexcept;
};

} // namespace tsr::dsp
