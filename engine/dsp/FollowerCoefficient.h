#pragma once

#include <cmath>

namespace tsr::dsp
{

/** Step fraction of an envelope follower, x += (target - x) × c, with time constant
    `seconds`: 1 - exp (-1 / (t r)), worked out in double so short times keep their precision. */
inline float followerCoefficient (double seconds, double sampleRate) noexcept
{
    return (float)(1.0 - std::exp (-1.0 / (seconds * sampleRate)));
}

} // namespace tsr::dsp
