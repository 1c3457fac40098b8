/*
 * Derives the glide's per-sample decay factor from a ramp time.
 */
#include "ParamSmoother.h"

#include <cmath>

namespace tsr::dsp
{

void ParamSmoother::setRampTime (double sampleRate, float seconds) noexcept
{
    const double timeConstant = 0.2 * (double)seconds;
    // A zero or negative ramp gives 0, so next() lands on the target at once.
    coefficient = timeConstant > 0.0 ? (float)std::exp (-1.0 / (timeConstant * sampleRate)) : 0.0f;
}

} // namespace tsr::dsp
