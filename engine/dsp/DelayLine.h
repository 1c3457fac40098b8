#pragma once

#include "DspMath.h"

#include <algorithm>
#include <vector>

namespace tsr::dsp
{

/** Circular float buffer whose power-of-two length lets every index wrap with a mask.
    Within a sample, read before write: a delay of d then returns the input of d samples ago. */
struct DelayLine
{
    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;

    /** Sizes the line for at least `samples` of delay history and clears it. Allocates:
        only the owner's prepare calls it. */
    void setSize (int samples);

    /** Zeroes the history and the write position without reallocating. */
    void clear() noexcept;

    void write (float x) noexcept
    {
        buffer[(size_t)writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    /** Hermite-interpolated read; the delay is held inside [2, length - 5] (a NaN reads as 2)
        so all four points lie in written history. */
    float read (float delay) noexcept
    {
        const float d = !(delay >= 2.0f) ? 2.0f : std::min (delay, (float)(mask - 4));
        const int i = (int)d;
        const float t = d - (float)i;
        const int idx = (writeIndex - i) & mask;
        return hermite4 (buffer[(size_t)((idx + 1) & mask)], buffer[(size_t)idx],
                         buffer[(size_t)((idx - 1) & mask)], buffer[(size_t)((idx - 2) & mask)], t);
    }
};

} // namespace tsr::dsp
