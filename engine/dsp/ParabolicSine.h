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

/** parabolicSine on every lane of a GCC vector of floats, in its operations and order, so every
    lane gives the scalar form's bits. Carries no target of its own: inlined, it takes on that
    of the loop it is in. A file that takes it on 256-bit vectors silences -Wpsabi: the function
    is never called, so how such a vector would be passed without AVX does not matter. */
template <typename Vector>
[[gnu::always_inline]] inline Vector parabolicSineLanes (Vector phase) noexcept
{
    constexpr float pi = 3.14159265358979f;
    constexpr float b = 4.0f / pi;
    constexpr float c = 4.0f / (pi * pi);
    using Mask = decltype (phase > phase);
    const auto magnitude = [] (Vector v) __attribute__ ((always_inline)) { return (Vector)((Mask)v & 0x7fffffff); };

    Vector x = 2.0f * pi * phase;
    x = x > pi ? x - 2.0f * pi : x;
    const Vector y = b * x - c * x * magnitude (x);
    return y + 0.225f * (y * magnitude (y) - y);
}

} // namespace tsr::dsp
