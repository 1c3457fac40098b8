#pragma once

#include <cmath>

namespace tsr::dsp
{

/** Trapezoidal (zero-delay feedback) one-pole low-pass. Its bilinear zero sits at Nyquist, so
    the complementary high-pass x − lowPass (x) passes Nyquist exactly. */
struct OnePoleLowpass
{
    float gain = 0.0f; // G = g / (1 + g), g = tan (π fc / rate)
    float state = 0.0f;

    void setCutoff (float hz, double sampleRate) noexcept
    {
        constexpr float pi = 3.14159265358979f;
        const float g = std::tan (pi * hz / (float)sampleRate);
        gain = g / (1.0f + g);
    }

    float lowPass (float x) noexcept
    {
        const float v = gain * (x - state);
        const float y = v + state;
        state += 2.0f * v;
        return y;
    }

    void reset() noexcept { state = 0.0f; }
};

} // namespace tsr::dsp
