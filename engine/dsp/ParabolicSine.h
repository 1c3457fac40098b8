#pragma once

#include <cmath>

namespace tsr::dsp
{

/** A sine-like LFO shape of a phase in [0, 1) from two parabolas and a correction term:
    no table and no transcendental call, within about 0.1 % of a sine. */
inline float parabolicSine (float phase) noexcept
{
    constexpr float pi = 3.14159265358979f;
    constexpr float b = 4.0f / pi;
    constexpr float c = 4.0f / (pi * pi);

    float x = 2.0f * pi * phase;
    if (x > pi)
        x -= 2.0f * pi;
    const float y = b * x - c * x * std::abs (x);
    return y + 0.225f * (y * std::abs (y) - y);
}

} // namespace tsr::dsp
