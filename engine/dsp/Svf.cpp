/*
 * Turns cutoff and q into integrator coefficients and an output mix, leaving the integrator states
 * untouched.
 */
#include "Svf.h"

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{

float Svf::limitCutoff (float cutoff, double sampleRate) noexcept
{
    if (!(cutoff >= 5.0f))
        return 5.0f;
    // Keeps prewarp's tangent short of its pole at π/2: the top cutoff gives about 63.7.
    return std::min (cutoff, (float)(0.495 * sampleRate));
}

float Svf::prewarp (float cutoff, double sampleRate) noexcept
{
    constexpr float pi = 3.14159265358979f;
    return std::tan (pi * limitCutoff (cutoff, sampleRate) / (float)sampleRate);
}

void Svf::setLowpass (float cutoff, float q, double sampleRate) noexcept
{
    setCoefficients (prewarp (cutoff, sampleRate), 1.0f / q);
    setMix (0.0f, 0.0f, 1.0f);
}

void Svf::setHighpass (float cutoff, float q, double sampleRate) noexcept
{
    setCoefficients (prewarp (cutoff, sampleRate), 1.0f / q);
    // Needs the k setCoefficients just stored: q = 0.5 gives (1, -2, -1).
    setMix (1.0f, -k, -1.0f);
}

} // namespace tsr::dsp
