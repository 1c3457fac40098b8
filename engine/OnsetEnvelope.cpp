#include "OnsetEnvelope.h"

#include "MagnitudeSpectrum.h"

#include <juce_core/juce_core.h>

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

// The mean of the channels over frames from … from + count − 1 into out, as finite values;
// frames outside the sample read as 0.
void readMono (const float* const* channels, int numChannels, int numSamples, int from, int count, float* out)
{
    const auto scale = 1.0f / (float)numChannels;
    for (int i = 0; i < count; ++i)
    {
        const auto t = from + i;
        if (t < 0 || t >= numSamples)
        {
            out[i] = 0.0f;
            continue;
        }
        float sum = channels[0][t];
        for (int c = 1; c < numChannels; ++c)
            sum += channels[c][t];

        const auto x = sum * scale;
        out[i] = std::isfinite (x) ? std::clamp (x, -largestMagnitude, largestMagnitude) : 0.0f;
    }
}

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

    MagnitudeSpectrum spectrum (order);
    auto* input = spectrum.input();
    std::vector<float> previous ((size_t)half + 1, 0.0f);

    // The mono signal under the current frame, slid along by one hop per frame.
    std::vector<float> mono ((size_t)fftSize);
    readMono (channels, numChannels, numSamples, -half, fftSize, mono.data());

    // The energy covers the hop − 1 samples less than half a hop from the centre.
    const int energyFrom = half - hop / 2 + 1;
    const int energyTo = half + hop / 2;

    for (size_t q = 0; q < frames; ++q)
    {
        if (q > 0)
        {
            std::copy (mono.begin() + hop, mono.end(), mono.begin());
            const int start = (int)q * hop - half;
            readMono (channels, numChannels, numSamples, start + fftSize - hop, hop,
                      mono.data() + fftSize - hop);
        }

        for (int i = 0; i < fftSize; ++i)
            input[i] = mono[(size_t)i] * window[(size_t)i];

        double energy = 0.0;
        for (int i = energyFrom; i < energyTo; ++i)
            energy += (double)mono[(size_t)i] * mono[(size_t)i];

        const auto* magnitudes = spectrum.perform();

        float flux = 0.0f;
        float highFlux = 0.0f;
        for (int k = 1; k <= half; ++k)
        {
            const float m = std::log (1.0f + 100.0f * magnitudes[k]);
            const float d = std::max (m - previous[(size_t)k], 0.0f);
            previous[(size_t)k] = m;
            flux += d;
            highFlux += k >= highBandStart ? d : 0.0f;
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
