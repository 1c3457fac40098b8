#pragma once

#include "engine/model/PadParamTable.h"
#include "engine/dsp/FxModule.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <cmath>
#include <complex>
#include <numbers>
#include <string_view>
#include <vector>

// Signals with known answers and measurements of what a listener hears, shared by the
// module tests.
namespace tsr::test::fx
{

using Signal = std::vector<float>;

inline Signal sine (double hz, double sampleRate, int frames, float peak)
{
    Signal s ((size_t)frames);
    for (int i = 0; i < frames; ++i)
        s[(size_t)i] = peak * (float)std::sin (2.0 * std::numbers::pi * hz * i / sampleRate);
    return s;
}

inline Signal impulse (int frames, float height)
{
    Signal s ((size_t)frames, 0.0f);
    s[0] = height;
    return s;
}

/** Peak amplitude of the component at `hz` in frames [from, from + count), Hann-windowed
    so that a non-integer number of cycles still reads true. */
inline double toneAmplitude (const Signal& s, double hz, double sampleRate, int from, int count)
{
    std::complex<double> sum{};
    double windowSum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (i + 0.5) / count);
        const double phase = 2.0 * std::numbers::pi * hz * (from + i) / sampleRate;
        sum += w * (double)s[(size_t)(from + i)] * std::polar (1.0, -phase);
        windowSum += w;
    }
    return 2.0 * std::abs (sum) / windowSum;
}

inline double decibels (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-30));
}

/** Magnitude spectrum, in dB, of an impulse response zero-padded to 2^order points. */
class Spectrum
{
public:
    Spectrum (const Signal& impulseResponse, int order, double sampleRate) : rate (sampleRate)
    {
        juce::dsp::FFT fft (order);
        const size_t size = (size_t)1 << order;
        std::vector<float> data (2 * size, 0.0f);
        std::copy_n (impulseResponse.begin(), std::min (impulseResponse.size(), size), data.begin());
        fft.performFrequencyOnlyForwardTransform (data.data());
        bins.assign (data.begin(), data.begin() + (long)(size / 2 + 1));
        binWidth = sampleRate / (double)size;
    }

    double gainDb (double hz) const
    {
        const auto bin = (size_t)std::lround (hz / binWidth);
        return decibels (bins[std::min (bin, bins.size() - 1)]);
    }

    /** The frequency of the strongest bin between two frequencies. */
    double peakFrequency (double fromHz, double toHz) const
    {
        auto first = (size_t)(fromHz / binWidth), last = (size_t)(toHz / binWidth);
        size_t best = first;
        for (auto b = first; b <= last && b < bins.size(); ++b)
            if (bins[b] > bins[best])
                best = b;
        return (double)best * binWidth;
    }

private:
    std::vector<float> bins;
    double binWidth = 1.0;
    double rate;
};

/** A pad's parameter row at the table's defaults, with named changes. */
struct ParamRow
{
    std::array<float, numPadParams> values{};

    ParamRow()
    {
        for (int i = 0; i < numPadParams; ++i)
            values[(size_t)i] = padParamTable[(size_t)i].defaultValue;
    }

    ParamRow& set (std::string_view id, float value)
    {
        values.at ((size_t)dsp::padParamRow (id)) = value; // an unknown id throws
        return *this;
    }

    const float* data() const { return values.data(); }
};

/** Runs a stereo signal through a module in blocks, as the audio thread would. */
inline void processStereo (dsp::FxModule& module, Signal& left, Signal& right, const ParamRow& params,
                           int blockSize = 512, double sampleRate = 48000.0, float filterOffset = 0.0f)
{
    const dsp::FxTransport transport{sampleRate, 120.0, filterOffset};
    AudioThreadGuard guard;
    const int total = (int)left.size();
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        module.process (left.data() + start, right.data() + start, n, params.data(), &transport);
    }
}

/** Mono convenience: the same signal on both channels, the left output returned. */
inline Signal processMono (dsp::FxModule& module, const Signal& input, const ParamRow& params,
                           int blockSize = 512, double sampleRate = 48000.0, float filterOffset = 0.0f)
{
    Signal left = input, right = input;
    processStereo (module, left, right, params, blockSize, sampleRate, filterOffset);
    return left;
}

inline bool allFinite (const Signal& s)
{
    return std::all_of (s.begin(), s.end(), [] (float x) { return std::isfinite (x); });
}

inline float peakOf (const Signal& s, int from = 0)
{
    float peak = 0.0f;
    for (size_t i = (size_t)from; i < s.size(); ++i)
        peak = std::max (peak, std::abs (s[i]));
    return peak;
}

inline double rmsOf (const Signal& s, int from, int count)
{
    double sum = 0.0;
    for (int i = from; i < from + count; ++i)
        sum += (double)s[(size_t)i] * s[(size_t)i];
    return std::sqrt (sum / count);
}

/** For comparing a kernel's 256-bit and plain forms, two different channels that visit every
    part of a curve: a swelling low tone, a sweep that stops, silence, a held level (steps
    below an anti-aliasing quotient's threshold) and hot bursts. */
inline void wideFormInput (Signal& left, Signal& right, int frames, double rate = 48000.0)
{
    left.assign ((size_t)frames, 0.0f);
    right.assign ((size_t)frames, 0.0f);
    std::uint32_t seed = 7;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float)(seed >> 8) / 8388608.0f - 1.0f;
        left[(size_t)i] = (float)(0.6 * std::sin (2.0 * 3.14159265 * 110.0 * t) * std::min (1.0, 3.0 * t)) +
                          (i > frames / 3 ? 0.2f * noise : 0.0f);
        right[(size_t)i] = i < frames * 3 / 4 ? (float)(0.9 * std::sin (2.0 * 3.14159265 * (200.0 + 3000.0 * t) * t))
                                              : 0.0f;
        if (i > frames / 5 && i < frames / 4)
            left[(size_t)i] = 0.0f;
        if (i > frames / 2 && i < frames / 2 + 3000)
            right[(size_t)i] = 0.3f;
        if (i % 9000 < 200)
            left[(size_t)i] *= 4.0f;
    }
}

/** Every sample of a wide form's output has the plain form's bits. */
inline void expectSameBits (const Signal& wide, const Signal& narrow, const std::string& what)
{
    ASSERT_EQ (wide.size(), narrow.size()) << what;
    for (size_t i = 0; i < wide.size(); ++i)
        ASSERT_EQ (std::bit_cast<std::uint32_t> (wide[i]), std::bit_cast<std::uint32_t> (narrow[i]))
            << what << ", frame " << i;
}

} // namespace tsr::test::fx
