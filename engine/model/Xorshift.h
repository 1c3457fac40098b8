#pragma once

#include <cstdint>

namespace tsr::dsp
{

/** One step of the 32-bit xorshift generator every random source of the engine uses, on a
    32-bit word or on a vector of them stepping several generators side by side. */
template <typename State>
inline void xorshiftStep (State& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
}

/** One step of the generator, returning the new state. */
inline std::uint32_t xorshiftNext (std::uint32_t& state) noexcept
{
    xorshiftStep (state);
    return state;
}

/** A uniform value in [-1, 1) from the top 24 bits of a generator state. */
inline float xorshiftBipolar (std::uint32_t state) noexcept
{
    return (float)(state >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

/** A uniform value in [0, 1) from the top 24 bits of a generator state. */
inline float xorshiftUnipolar (std::uint32_t state) noexcept
{
    return (float)(state >> 8) * (1.0f / 16777216.0f);
}

} // namespace tsr::dsp
