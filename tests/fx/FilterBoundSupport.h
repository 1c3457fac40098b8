#pragma once

#include "engine/dsp/PairLanes.h"

#include <cmath>

/** What the tests that hold a filter's faster form to its old one share: the rate, the
    stretch, the signals and sweeps of their programmes, and fastTanh's rational function in
    double for the exact reference. */
namespace tsr::test::bound
{
constexpr double fs4 = 4.0 * 48000.0;
constexpr int stretch = 16;
constexpr int second = (int)fs4;

/** White noise in [-1, 1) from a hash of the sample index, one sequence per channel. */
inline float noise (int i, unsigned channel)
{
    unsigned x = (unsigned)i * 2654435761u + channel * 40503u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return (float)(x & 0xffffff) / 8388608.0f - 1.0f;
}

inline dsp::Lanes pair (float left, float right)
{
    return dsp::Lanes{left, right, 0.0f, 0.0f};
}

/** From 16 Hz to the highest cutoff (0.47 × 48 kHz) and back, on a log scale, in `period`. */
inline double sweep (int i, int period)
{
    const double phase = std::abs (std::fmod ((double)i / period, 1.0) * 2.0 - 1.0);
    return 16.0 * std::pow (0.47 * 48000.0 / 16.0, 1.0 - phase);
}

/** fastTanh's rational function and limits, in double. */
inline double exactTanh (double x)
{
    if (x > 4.97)
        return 1.0;
    if (!(x >= -4.97))
        return -1.0;
    const double a = x * x;
    return (((a + 378.0) * a + 17325.0) * a + 135135.0) * x /
           (((28.0 * a + 3150.0) * a + 62370.0) * a + 135135.0);
}
} // namespace tsr::test::bound
