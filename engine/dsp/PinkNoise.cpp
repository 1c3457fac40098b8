/*
 * Feeds one white draw per call to three leaky integrators and sums them with some direct white.
 */
#include "PinkNoise.h"

#include "engine/model/Xorshift.h"

namespace tsr::dsp
{

float PinkNoise::next() noexcept
{
    const float w = xorshiftBipolar (xorshiftNext (seed));
    // The slowest leak of the three, so it carries the lowest frequencies.
    b0 = 0.99765f * b0 + 0.0990460f * w;
    b1 = 0.963f * b1 + 0.2965164f * w;
    b2 = 0.57f * b2 + 1.0526913f * w;
    return 0.18f * (b0 + b1 + b2 + 0.1848f * w);
}

} // namespace tsr::dsp
