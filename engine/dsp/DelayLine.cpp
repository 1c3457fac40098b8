/*
 * Both functions leave the line silent, with writing restarting at index 0.
 */
#include "DelayLine.h"

namespace tsr::dsp
{

void DelayLine::setSize (int samples)
{
    // 100 samples give length 128 and mask 127.
    int length = 1;
    while (length < samples)
        length <<= 1;

    buffer.assign ((size_t)length, 0.0f);
    mask = length - 1;
    writeIndex = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

} // namespace tsr::dsp
