#pragma once

#include "DelayLine.h"
#include "PairLanes.h"

#include <algorithm>

namespace tsr::dsp
{

/** Two delay lines of one length that a loop writes together, seen through one shared write
    position that the loop keeps in a local variable. Kept in the lines' own members, the
    position would be reloaded after every sample the loop stores, since the compiler cannot
    tell those stores apart from it. Loaded from the lines for a block and stored back after
    it; reads and writes are DelayLine's, lane 0 for the first line and lane 1 for the second. */
struct LinePairCursor
{
    float* first;
    float* second;
    int mask;
    int writeIndex;

    /** Both lanes from one line (a mono line read at two taps). */
    explicit LinePairCursor (DelayLine& line) noexcept : LinePairCursor (line, line) {}

    LinePairCursor (DelayLine& a, DelayLine& b) noexcept
        : first (a.buffer.data()), second (b.buffer.data()), mask (a.mask), writeIndex (a.writeIndex)
    {
    }

    void store (DelayLine& a, DelayLine& b) const noexcept
    {
        a.writeIndex = b.writeIndex = writeIndex;
    }

    void store (DelayLine& line) const noexcept { line.writeIndex = writeIndex; }

    /** DelayLine::write of lane 0 into the first line and lane 1 into the second. */
    void write (float a, float b) noexcept
    {
        first[writeIndex] = a;
        second[writeIndex] = b;
        writeIndex = (writeIndex + 1) & mask;
    }

    /** DelayLine::write of one value into a mono line. */
    void write (float x) noexcept
    {
        first[writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    /** DelayLine::read of the first line at `delayA` on lane 0 and of the second at `delayB`
        on lane 1: the same clamp, the same four points and the same interpolation. */
    Lanes read (float delayA, float delayB) const noexcept
    {
        int a = 0, b = 0;
        const float fractionA = tap (delayA, a);
        const float fractionB = tap (delayB, b);
        const auto at = [this] (const float* line, int index) { return line[index & mask]; };
        return hermite4Lanes (pairLanes (at (first, a + 1), at (second, b + 1)),
                              pairLanes (at (first, a), at (second, b)),
                              pairLanes (at (first, a - 1), at (second, b - 1)),
                              pairLanes (at (first, a - 2), at (second, b - 2)), pairLanes (fractionA, fractionB));
    }

    Lanes read (float delay) const noexcept { return read (delay, delay); }

private:
    /** DelayTap: the delay held inside [2, length - 5] (a NaN reads as 2), split into the
        newest point's index (before masking) and the fraction. */
    float tap (float delay, int& index) const noexcept
    {
        const float d = !(delay >= 2.0f) ? 2.0f : std::min (delay, (float)(mask - 4));
        const int whole = (int)d;
        index = writeIndex - whole;
        return d - (float)whole;
    }
};

} // namespace tsr::dsp
