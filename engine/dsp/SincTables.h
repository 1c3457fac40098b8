#pragma once

#include <algorithm>

#include <array>
#include <cmath>
#include <cstddef>

namespace tsr::dsp
{

/** Thirty-three 48-tap Kaiser-windowed sinc interpolators, each at 257 fractional phases,
    shared by every voice of the process. Together with the sample's mip levels they keep a
    read free of aliasing: whatever lies at or above the output's Nyquist frequency, once the
    read steps through the level at its remaining ratio, ends up at least 65 dB down.

    Table t is made for a remaining ratio of up to 2^(t / 16) frames per output frame: its
    stop band (below −65 dB) starts at that ratio's output Nyquist, 0.5 / 2^(t / 16) cycles per
    frame, and its cutoff sits a fixed transition half-width (0.048 cycles) below. Table 0
    stops at the level's own Nyquist, so a read at a ratio of 1 or less leaves no image of even
    the highest source tone; table 32 serves a ratio of 4, for samples without mip levels.
    Forty-eight taps at β = 6.5 give the 65 dB stop band with the passband reaching within
    1 dB to between 0.70 and 0.86 of the output band at every ratio; sixteen tables an octave
    keep the step from one to the next below 5 % of the band.

    Every phase is normalised to unit gain at 0 Hz. A read blends the two neighbouring phases'
    taps once and applies them to both channels: 48 blends and 96 products a stereo frame.

    The tables live in static storage and are built by the first call of get(), a thread-safe
    one-time initialisation; every voice calls it when it is constructed, so no audio thread
    ever builds them and afterwards they are read without locks. */
class SincTables
{
public:
    static constexpr int numTables = 33;
    static constexpr int tablesPerOctave = 16;
    static constexpr int numPhases = 257; // phase 256 is the next sample's phase 0
    static constexpr int numTaps = 48;
    static constexpr int tapsBefore = numTaps / 2 - 1; // taps before the read position's frame
    static constexpr double kaiserBeta = 6.5;
    static constexpr double halfTransition = 0.048; // cycles per frame, cutoff to stop band

    static const SincTables& get();

    /** The frequency (cycles per frame of the level read) from which table t stops. */
    static double stopEdge (int table) noexcept { return 0.5 / std::exp2 ((double)table / tablesPerOctave); }

    /** The first table whose stop band starts at or below the output Nyquist of a read that
        steps `remainingRatio` frames per output frame; the last table beyond its reach. */
    static int tableFor (double remainingRatio) noexcept
    {
        if (!(remainingRatio > 1.0))
            return 0;
        const double steps = std::ceil (std::log2 (remainingRatio) * tablesPerOctave - 1.0e-9);
        return (int)std::clamp (steps, 0.0, (double)(numTables - 1));
    }

    const float* phase (int table, int phaseIndex) const noexcept
    {
        return taps.data() + ((size_t)table * numPhases + (size_t)phaseIndex) * numTaps;
    }

    /** Both channels at fractional position x (frames of the channels' data, whose guard
        frames must reach 23 frames before and 24 after x): the taps of the two neighbouring
        phases blended linearly, then one dot product per channel. */
    void read (const float* left, const float* right, double x, int table, float& outLeft,
               float& outRight) const noexcept
    {
        float blended[numTaps];
        const std::ptrdiff_t offset = blend (x, table, blended);
        outLeft = dot (blended, left + offset);
        outRight = dot (blended, right + offset);
    }

    /** One channel at fractional position x. */
    float read (const float* data, double x, int table) const noexcept
    {
        float blended[numTaps];
        const std::ptrdiff_t offset = blend (x, table, blended);
        return dot (blended, data + offset);
    }

    /** The two reads above in 256-bit registers, for processors with AVX2 (call them only
        where useWideVectors() said yes): the running sums of the plain form are the lanes of
        one register, and the blended taps stay in registers for both channels, so the result
        is the same to the bit. Their body (SincReadLanes.h) is also inlined into loops
        compiled with FMA, where each blend and each product joins the sum after it. */
    void readWide (const float* left, const float* right, double x, int table, float& outLeft,
                   float& outRight) const noexcept;
    float readWide (const float* data, double x, int table) const noexcept;

    /** Where a read at x falls: the lower of the two phases it blends, the weight of the
        upper one, and the offset of the first tap's frame. */
    struct Location
    {
        const float* lower;
        float weight;
        std::ptrdiff_t offset;
    };

    Location locate (double x, int table) const noexcept
    {
        const double whole = std::floor (x);
        const float f = (float)((x - whole) * 256.0);
        // A fraction within float rounding of 1 gives f = 256: stay on the last phase pair.
        const int g = std::min ((int)f, numPhases - 2);
        return {phase (table, g), f - (float)g, (std::ptrdiff_t)whole - tapsBefore};
    }

private:
    SincTables();

    /** The taps for the fraction of x, blended between its two neighbouring phases; returns
        the offset of the first tap's frame. */
    std::ptrdiff_t blend (double x, int table, float* blended) const noexcept
    {
        const Location at = locate (x, table);
        const float* a = at.lower;
        const float* b = a + numTaps;
        for (int i = 0; i < numTaps; ++i)
            blended[i] = a[i] + (b[i] - a[i]) * at.weight;
        return at.offset;
    }

    /** Eight running sums, two SIMD registers wide, added pairwise at the end. */
    static float dot (const float* taps, const float* data) noexcept
    {
        float lane[8] = {};
        for (int group = 0; group < numTaps; group += 8)
            for (int j = 0; j < 8; ++j)
                lane[j] += taps[group + j] * data[group + j];
        return ((lane[0] + lane[4]) + (lane[2] + lane[6])) + ((lane[1] + lane[5]) + (lane[3] + lane[7]));
    }

    alignas (64) std::array<float, (size_t)numTables * numPhases * numTaps> taps{};
};

} // namespace tsr::dsp
