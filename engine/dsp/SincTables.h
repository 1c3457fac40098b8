#pragma once

#include <algorithm>

#include <array>
#include <cmath>
#include <cstddef>

namespace tsr::dsp
{

/** Nine 16-tap Kaiser-windowed sinc interpolators, each at 257 fractional phases, shared by
    every voice of the process. Table t cuts at 0.97 − 0.05875 t of the Nyquist frequency,
    so a voice picks the table whose cutoff matches the playback ratio left after its mip
    level. Every phase is normalised to unit gain at 0 Hz.

    The tables live in static storage and are built by the first call of get(), a thread-safe
    one-time initialisation; voices call it on construction and in prepare, so no audio thread
    ever builds them and afterwards they are read without locks. */
class SincTables
{
public:
    static constexpr int numTables = 9;
    static constexpr int numPhases = 257; // phase 256 is the next sample's phase 0
    static constexpr int numTaps = 16;

    static const SincTables& get();

    const float* phase (int table, int phaseIndex) const noexcept
    {
        return taps.data() + ((size_t)table * numPhases + (size_t)phaseIndex) * numTaps;
    }

    /** One channel at fractional position x (frames of the channel's data, whose guard
        frames must reach 7 frames before and 8 after x): the two neighbouring phases'
        dot products, blended linearly. */
    float read (const float* data, double x, int table) const noexcept
    {
        const double whole = std::floor (x);
        const float f = (float)((x - whole) * 256.0);
        // A fraction within float rounding of 1 gives f = 256: stay on the last phase pair.
        const int g = std::min ((int)f, numPhases - 2);
        const float* window = data + (std::ptrdiff_t)whole - 7;
        const float* a = phase (table, g);
        const float a0 = dot (a, window);
        const float b0 = dot (a + numTaps, window);
        return a0 + (b0 - a0) * (f - (float)g);
    }

private:
    SincTables();

    /** Four groups of four products, the shape of one SIMD register. */
    static float dot (const float* taps, const float* data) noexcept
    {
        float lane[4] = {};
        for (int group = 0; group < numTaps; group += 4)
            for (int j = 0; j < 4; ++j)
                lane[j] += taps[group + j] * data[group + j];
        return (lane[0] + lane[2]) + (lane[1] + lane[3]);
    }

    alignas (64) std::array<float, (size_t)numTables * numPhases * numTaps> taps{};
};

} // namespace tsr::dsp
