#pragma once

#include "FxTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <cstdint>

// Measurements for the time-based effects: where an echo lies, how fast a tail decays.
namespace tsr::test::fx
{

/** White noise from a fixed xorshift seed, uniform in [-peak, peak). */
inline Signal whiteNoise (int frames, float peak, std::uint32_t seed = 0x2545f491u)
{
    Signal s ((size_t)frames);
    for (auto& x : s)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        x = peak * ((float)(seed >> 8) / 8388608.0f - 1.0f);
    }
    return s;
}

/** The lag (in frames, 0 .. maxLag) at which `output` best matches `probe`, by the largest
    magnitude of their cross-correlation, computed through the FFT. */
inline int correlationLag (const Signal& probe, const Signal& output, int maxLag)
{
    int order = 1;
    while ((1 << order) < (int)output.size() + (int)probe.size())
        ++order;
    const size_t size = (size_t)1 << order;

    juce::dsp::FFT fft (order);
    std::vector<std::complex<float>> a (size), b (size), fa (size), fb (size);
    for (size_t i = 0; i < probe.size(); ++i)
        a[i] = probe[i];
    for (size_t i = 0; i < output.size(); ++i)
        b[i] = output[i];
    fft.perform (a.data(), fa.data(), false);
    fft.perform (b.data(), fb.data(), false);
    for (size_t i = 0; i < size; ++i)
        fa[i] = std::conj (fa[i]) * fb[i];
    fft.perform (fa.data(), a.data(), true);

    int best = 0;
    for (int lag = 0; lag <= maxLag && lag < (int)size; ++lag)
        if (std::abs (a[(size_t)lag].real()) > std::abs (a[(size_t)best].real()))
            best = lag;
    return best;
}

/** Reverberation time from an impulse response by Schroeder's backward integration: the
    energy decay curve is fitted by least squares between `fromDb` and `toDb` below its
    start, and the slope is extended to -60 dB. */
inline double schroederRt60 (const Signal& left, const Signal& right, double sampleRate, double fromDb = -5.0,
                             double toDb = -25.0)
{
    std::vector<double> curve (left.size());
    double energy = 0.0;
    for (size_t i = left.size(); i-- > 0;)
    {
        energy += (double)left[i] * left[i] + (double)right[i] * right[i];
        curve[i] = energy;
    }

    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (size_t i = 0; i < curve.size(); ++i)
    {
        const double db = 10.0 * std::log10 (curve[i] / curve[0] + 1.0e-30);
        if (db > fromDb || db < toDb)
            continue;
        const double t = (double)i / sampleRate;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}

/** Frequency of a steady tone in a window, from its first and last upward zero crossings
    (interpolated between frames). */
inline double zeroCrossingHz (const Signal& s, int from, int count, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = from + 1; i < from + count; ++i)
    {
        const float a = s[(size_t)i - 1], b = s[(size_t)i];
        if (a < 0.0f && b >= 0.0f)
        {
            const double at = i - 1 + (double)(-a / (b - a));
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return (crossings - 1) * sampleRate / (last - first);
}

/** A module fed a stereo signal in blocks at a given rate and tempo, on the audio thread. */
inline void runModule (dsp::FxModule& module, Signal& left, Signal& right, const ParamRow& params,
                       double sampleRate, double bpm = 120.0, int blockSize = 512)
{
    const dsp::FxTransport transport{sampleRate, bpm, 0.0f};
    AudioThreadGuard guard;
    for (int start = 0; start < (int)left.size(); start += blockSize)
    {
        const int n = std::min (blockSize, (int)left.size() - start);
        module.process (left.data() + start, right.data() + start, n, params.data(), &transport);
    }
}

} // namespace tsr::test::fx
