#include "OnsetEnvelope.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace tsr
{

void normaliseToPeak (std::vector<float>& values)
{
    float peak = 0.0f;
    for (const auto v : values)
        peak = std::max (peak, v);

    if (peak > 1.0e-9f)
        for (auto& v : values)
            v /= peak;
}

namespace
{
// Far beyond any real signal, yet small enough that no sum of a frame's spectrum overflows.
constexpr float largestMagnitude = 1.0e15f;

// Reads the mean of the channels at frame t as a finite value.
struct MonoReader
{
    const float* const* channels;
    int numChannels;
    float scale;

    float operator() (int t) const noexcept
    {
        float sum = 0.0f;
        for (int c = 0; c < numChannels; ++c)
            sum += channels[c][t];

        const auto x = sum * scale;
        return std::isfinite (x) ? std::clamp (x, -largestMagnitude, largestMagnitude) : 0.0f;
    }
};

std::vector<float> periodicHann (int size)
{
    std::vector<float> window ((size_t)size);
    for (int i = 0; i < size; ++i)
        window[(size_t)i] = (float)(0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));
    return window;
}
} // namespace

OnsetEnvelope computeOnsetEnvelope (const float* const* channels, int numChannels, int numSamples,
                                    double sampleRate)
{
    // High rates get the longer transform so that a frame spans about the same time.
    const bool highRate = sampleRate > 66000.0;
    const int order = highRate ? 12 : 11;
    const int fftSize = 1 << order;
    const int half = fftSize / 2;

    OnsetEnvelope result;
    result.hop = highRate ? 1024 : 512;
    result.frameRate = sampleRate / result.hop;

    if (numSamples < 1 || numChannels < 1 || channels == nullptr)
        return result;

    for (int c = 0; c < numChannels; ++c)
        if (channels[c] == nullptr)
            return result;

    const int hop = result.hop;
    const auto window = periodicHann (fftSize);
    const auto frames = (size_t)(numSamples / hop) + 1;
    result.flux.assign (frames, 0.0f);
    result.highFlux.assign (frames, 0.0f);
    result.rms.assign (frames, 0.0f);

    // A rate that is not positive has no bins at or above 4 kHz.
    int highBandStart = half + 1;
    if (sampleRate > 0.0)
        highBandStart = (int)std::min ((double)highBandStart, std::ceil (fftSize * 4000.0 / sampleRate));

    const MonoReader mono{channels, numChannels, 1.0f / (float)numChannels};
    juce::dsp::FFT fft (order);
    std::vector<float> buffer ((size_t)fftSize * 2);
    std::vector<float> previous ((size_t)half + 1, 0.0f);
    const int halfHop = hop / 2;

    for (size_t q = 0; q < frames; ++q)
    {
        const int start = (int)q * hop - half;
        const int first = std::clamp (-start, 0, fftSize);
        const int last = std::clamp (numSamples - start, first, fftSize);

        std::fill (buffer.begin(), buffer.begin() + first, 0.0f);
        double energy = 0.0;
        for (int i = first; i < last; ++i)
        {
            const auto x = mono (start + i);
            buffer[(size_t)i] = x * window[(size_t)i];
            if (std::abs (i - half) < halfHop)
                energy += (double)x * x;
        }
        std::fill (buffer.begin() + last, buffer.end(), 0.0f);

        fft.performFrequencyOnlyForwardTransform (buffer.data(), true);

        float flux = 0.0f;
        float highFlux = 0.0f;
        for (int k = 1; k <= half; ++k)
        {
            const float m = std::log (1.0f + 100.0f * buffer[(size_t)k]);
            const float d = m - previous[(size_t)k];
            previous[(size_t)k] = m;
            if (d > 0.0f)
            {
                flux += d;
                if (k >= highBandStart)
                    highFlux += d;
            }
        }

        result.flux[q] = flux;
        result.highFlux[q] = highFlux;
        result.rms[q] = (float)std::sqrt (energy / hop);
    }

    normaliseToPeak (result.flux);
    normaliseToPeak (result.highFlux);
    return result;
}

} // namespace tsr
