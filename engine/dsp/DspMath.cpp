#include "DspMath.h"

namespace tsr::dsp
{

float onePoleCoefficient (float seconds, double sampleRate) noexcept
{
    if (!(seconds > 0.0f))
        return 0.0f;
    return (float)std::exp (-1.0 / ((double)seconds * sampleRate));
}

} // namespace tsr::dsp
