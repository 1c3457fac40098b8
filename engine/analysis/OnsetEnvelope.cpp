#include "OnsetEnvelope.h"

#include "MagnitudeSpectrum.h"
#include "VectorLog.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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
void readMono (const float* const* channels, int numChannels, int numSamples, int64_t from, int count,
               float* out)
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

// Eight running sums, so that the additions run side by side.
float sumOf (const float* values, int count) noexcept
{
    float sums[8]{};
    int i = 0;
    for (; i + 8 <= count; i += 8)
        for (int u = 0; u < 8; ++u)
            sums[u] += values[i + u];
    for (; i < count; ++i)
        sums[0] += values[i];
    return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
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
        highBandStart =
            (int)std::clamp (std::ceil (fftSize * 4000.0 / sampleRate), 1.0, (double)highBandStart);

    MagnitudeSpectrum spectrum (order);
    auto* input = spectrum.input();
    std::vector<float> previous ((size_t)half + 1, 0.0f);
    std::vector<float> rise ((size_t)half + 1, 0.0f);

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
            const auto start = (int64_t)q * hop - half;
            readMono (channels, numChannels, numSamples, start + fftSize - hop, hop,
                      mono.data() + fftSize - hop);
        }

        for (int i = 0; i < fftSize; ++i)
            input[i] = mono[(size_t)i] * window[(size_t)i];

        double energy = 0.0;
        for (int i = energyFrom; i < energyTo; ++i)
            energy += (double)mono[(size_t)i] * mono[(size_t)i];

        const auto* magnitudes = spectrum.perform();

        // Bin 0 is left out: a change of level alone is no onset.
        for (int k = 1; k <= half; ++k)
            rise[(size_t)k] = 1.0f + 100.0f * magnitudes[k];
        naturalLogs (rise.data() + 1, rise.data() + 1, half);
        for (int k = 1; k <= half; ++k)
        {
            const auto m = rise[(size_t)k];
            rise[(size_t)k] = std::max (m - previous[(size_t)k], 0.0f);
            previous[(size_t)k] = m;
        }

        const auto highFlux = sumOf (rise.data() + highBandStart, half + 1 - highBandStart);
        result.flux[q] = sumOf (rise.data() + 1, highBandStart - 1) + highFlux;
        result.highFlux[q] = highFlux;
        result.rms[q] = (float)std::sqrt (energy / hop);
    }

    normaliseToPeak (result.flux);
    normaliseToPeak (result.highFlux);
    return result;
}

} // namespace tsr
