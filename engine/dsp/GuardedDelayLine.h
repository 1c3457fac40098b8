#pragma once

#include "FloatLanes.h"

#include <algorithm>
#include <vector>

namespace tsr::dsp
{

/** A circular float line like DelayLine (a power-of-two length, indices wrapped with a mask),
    whose first `guard` samples are kept a second time just past its end. Reading from any
    start inside the line, `guard` samples more lie in one run of memory, so neighbouring
    frames or interpolation points come in one vector load without wrapping each index. */
struct GuardedDelayLine
{
    std::vector<float> buffer;
    int size = 0;
    int mask = 0;
    int guard = 0;
    int writeIndex = 0;

    /** At least `samples` of history (rounded up to a power of two) and `guardSamples`
        repeated past the end; clears. Allocates: only the owner's prepare calls it. */
    void setSize (int samples, int guardSamples)
    {
        size = 1;
        while (size < samples)
            size <<= 1;
        mask = size - 1;
        guard = std::min (guardSamples, size);
        buffer.assign ((size_t)(size + guard), 0.0f);
        writeIndex = 0;
    }

    /** Zeroes the history and the write position without reallocating. */
    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    void write (float x) noexcept
    {
        buffer[(size_t)writeIndex] = x;
        if (writeIndex < guard)
            buffer[(size_t)(writeIndex + size)] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    /** The first `count` (at most 4) lanes of v, written as `count` samples. */
    void writeLanes (FloatLanes v, int count) noexcept
    {
        if (count == 4 && writeIndex >= guard && writeIndex + 4 <= size)
        {
            storeLanes (buffer.data() + writeIndex, v);
            writeIndex = (writeIndex + 4) & mask;
            return;
        }
        for (int k = 0; k < count; ++k)
            write (v[k]);
    }

    /** The samples from `start` (wrapped into the line) on, `guard` + 1 of them readable. */
    const float* from (int start) const noexcept { return buffer.data() + (start & mask); }
};

} // namespace tsr::dsp
