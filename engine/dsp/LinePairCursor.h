#pragma once

#include "GuardedDelayLine.h"
#include "PairLanes.h"

#include <algorithm>

namespace tsr::dsp
{

/** Two delay lines of one length that a loop writes together (or one line read at two taps),
    seen through one shared write position that the loop keeps in a local variable. Kept in
    the lines' own members, the position would be reloaded after every sample the loop stores,
    since the compiler cannot tell those stores apart from it. Loaded from the lines for a
    block and stored back after it.

    Writes and reads are DelayLine's: the same positions, the same clamp of the delay and the
    same four-point Hermite interpolation, lane 0 from the first line and lane 1 from the
    second. The lines keep their first `tapGuard` samples a second time past their end, so a
    read's four points lie in one run of memory and come in one vector load. */
struct LinePairCursor
{
    /** Enough for DelayLine::read's four points from any start. */
    static constexpr int tapGuard = 4;

    float* first;
    float* second;
    int mask;
    int size;
    int guard;
    int writeIndex;

    LinePairCursor (GuardedDelayLine& a, GuardedDelayLine& b) noexcept
        : first (a.buffer.data()), second (b.buffer.data()), mask (a.mask), size (a.size), guard (a.guard),
          writeIndex (a.writeIndex)
    {
    }

    /** Both lanes from one line. */
    explicit LinePairCursor (GuardedDelayLine& line) noexcept : LinePairCursor (line, line) {}

    /** Sizes a line for at least `samples` of history, as DelayLine::setSize does. */
    static void setSize (GuardedDelayLine& line, int samples) { line.setSize (samples, tapGuard); }

    void store (GuardedDelayLine& a, GuardedDelayLine& b) const noexcept
    {
        a.writeIndex = b.writeIndex = writeIndex;
    }

    void store (GuardedDelayLine& line) const noexcept { line.writeIndex = writeIndex; }

    /** One sample into each line. */
    void write (float a, float b) noexcept
    {
        first[writeIndex] = a;
        second[writeIndex] = b;
        if (writeIndex < guard)
        {
            first[writeIndex + size] = a;
            second[writeIndex + size] = b;
        }
        writeIndex = (writeIndex + 1) & mask;
    }

    /** On by one frame without writing: a cursor that only reads, beside one that writes
        behind it. */
    void skip() noexcept { writeIndex = (writeIndex + 1) & mask; }

    /** One sample into the one line. */
    void write (float x) noexcept
    {
        first[writeIndex] = x;
        if (writeIndex < guard)
            first[writeIndex + size] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    /** The first line at `delayA` on lane 0 and the second at `delayB` on lane 1; lanes 2
        and 3 are 0. */
    Lanes read (float delayA, float delayB) const noexcept
    {
        float fractionA = 0.0f, fractionB = 0.0f;
        // Oldest point first: x2, x1, x0, x−1 of each tap.
        const Lanes a = loadLanes (first + start (delayA, fractionA));
        const Lanes b = loadLanes (second + start (delayB, fractionB));
        const Lanes older = __builtin_shufflevector (a, b, 0, 4, 1, 5);
        const Lanes newer = __builtin_shufflevector (a, b, 2, 6, 3, 7);
        const Lanes zero{};
        return hermite4Lanes (__builtin_shufflevector (newer, zero, 2, 3, 4, 5),
                              __builtin_shufflevector (newer, zero, 0, 1, 4, 5),
                              __builtin_shufflevector (older, zero, 2, 3, 4, 5),
                              __builtin_shufflevector (older, zero, 0, 1, 4, 5),
                              pairLanes (fractionA, fractionB));
    }

    Lanes read (float delay) const noexcept { return read (delay, delay); }

    /** read of cursor a at delays[0] and delays[1] on lanes 0 and 1 and of cursor b at
        delays[2] and delays[3] on lanes 2 and 3: two loops' taps, each lane in read's
        operations (start's limits, index and fraction, taken on four lanes at once). */
    static Lanes readTwo (const LinePairCursor& a, const LinePairCursor& b, Lanes delays) noexcept
    {
        const Lanes longest{(float)(a.mask - 4), (float)(a.mask - 4), (float)(b.mask - 4),
                            (float)(b.mask - 4)};
        const Lanes held = longest < delays ? longest : delays; // std::min (delay, longest)
        const Lanes d = delays >= 2.0f ? held : Lanes{} + 2.0f; // a delay that is not a number reads as 2
        const IntLanes whole = __builtin_convertvector(d, IntLanes);
        const Lanes fraction = d - __builtin_convertvector(whole, Lanes);
        const IntLanes at = (IntLanes{a.writeIndex, a.writeIndex, b.writeIndex, b.writeIndex} - whole - 2) &
                            IntLanes{a.mask, a.mask, b.mask, b.mask};
        Lanes pa = loadLanes (a.first + at[0]);
        Lanes pb = loadLanes (a.second + at[1]);
        Lanes pc = loadLanes (b.first + at[2]);
        Lanes pd = loadLanes (b.second + at[3]);
        transposeLanes (pa, pb, pc, pd); // pa: every tap's oldest point, ..., pd: its newest
        return hermite4Lanes (pd, pc, pb, pa, fraction);
    }

private:
    /** DelayTap: the delay held inside [2, length - 5] (a NaN reads as 2), its fraction, and
        where its oldest point lies. */
    int start (float delay, float& fraction) const noexcept
    {
        const float d = !(delay >= 2.0f) ? 2.0f : std::min (delay, (float)(mask - 4));
        const int whole = (int)d;
        fraction = d - (float)whole;
        return (writeIndex - whole - 2) & mask;
    }
};

} // namespace tsr::dsp
