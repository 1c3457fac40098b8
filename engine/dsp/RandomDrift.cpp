#include "RandomDrift.h"

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{

void RandomDrift::setup (double sampleRate, float seconds, std::uint32_t newSeed) noexcept
{
    // A zero state would make the xorshift return zeros for ever.
    seed = newSeed != 0 ? newSeed : 0x1234567u;
    period = std::max (1, (int)((double)seconds * sampleRate));
    const double timeConstant = 0.35 * (double)seconds;
    coefficient = timeConstant > 0.0 ? (float)std::exp (-1.0 / (timeConstant * sampleRate)) : 0.0f;
    counter = 0;
}

} // namespace tsr::dsp
