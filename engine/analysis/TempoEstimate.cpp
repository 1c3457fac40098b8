#include "TempoEstimate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tsr
{

namespace
{
constexpr double slowestBpm = 50.0;
constexpr double bpmStep = 0.05;
constexpr int numCandidates = 3601; // 50 to 230 BPM
constexpr double shortestTempoSeconds = 1.2;
constexpr double shortestBarSeconds = 1.5;

struct BarCount
{
    double bars;
    double weight;
};

// Loops are usually a power of two bars long; three, six and twelve bars are less likely.
constexpr std::array<BarCount, 8> barCounts{{
    {1.0, 1.0},
    {2.0, 1.0},
    {3.0, 0.6},
    {4.0, 1.0},
    {6.0, 0.6},
    {8.0, 1.0},
    {12.0, 0.6},
    {16.0, 1.0},
}};

// How well a length in four-beat bars matches K bars: a bell 1.2 % of K wide.
double barWeight (double bars, const BarCount& count)
{
    const auto relative = std::abs (bars - count.bars) / count.bars;
    return std::exp (-6944.444444444443 * relative * relative) * count.weight;
}

// The bar count the length fits best; the first one wins a tie.
std::pair<double, double> bestBarCount (double bars)
{
    std::pair<double, double> best{barCounts[0].bars, barWeight (bars, barCounts[0])};
    for (const auto& count : barCounts)
    {
        const auto weight = barWeight (bars, count);
        if (weight > best.second)
            best = {count.bars, weight};
    }
    return best;
}

// Subtracts a local mean over 17 frames and keeps what rises above it.
std::vector<float> onsetStrength (const OnsetEnvelope& onsets, size_t n)
{
    std::vector<double> prefix (n + 1, 0.0);
    for (size_t j = 0; j < n; ++j)
        prefix[j + 1] = prefix[j] + (double)(onsets.flux[j] + 0.5f * onsets.highFlux[j]);

    std::vector<float> strength (n);
    for (size_t j = 0; j < n; ++j)
    {
        const auto from = j >= 8 ? j - 8 : 0;
        const auto to = std::min (j + 9, n);
        const auto mean = (prefix[to] - prefix[from]) / (double)(to - from);
        const auto o = (double)(onsets.flux[j] + 0.5f * onsets.highFlux[j]);
        strength[j] = (float)std::max (0.0, o - mean);
    }
    return strength;
}
} // namespace

TempoEstimate estimateTempo (const OnsetEnvelope& onsets, double sampleRate, int numSamples)
{
    // Conditions are written so that a rate that is not a number exits as well.
    const auto duration = numSamples / sampleRate;
    if (!(sampleRate > 0.0 && std::isfinite (duration) && duration >= shortestTempoSeconds))
        return {};

    const auto n = std::min (onsets.flux.size(), onsets.highFlux.size());
    const auto frameRate = onsets.frameRate;
    if (n < 64 || !(frameRate > 0.0))
        return {};

    // Up to one bar of four beats at the slowest tempo.
    const auto maxLag = (size_t)std::min (std::ceil (4.8 * frameRate) + 2.0, (double)(n - 1));
    if (maxLag < 8)
        return {};

    const auto d = onsetStrength (onsets, n);

    std::vector<double> a (maxLag + 1);
    for (size_t k = 0; k <= maxLag; ++k)
    {
        double sum = 0.0;
        for (size_t l = 0; l + k < n; ++l)
            sum += (double)d[k + l] * (double)d[l];
        a[k] = sum / (double)(n - k);
    }

    const auto zeroLag = a[0];
    if (!(zeroLag > 0.0 && std::isfinite (zeroLag)))
        return {};

    for (auto& value : a)
        value /= zeroLag;

    const auto lagValue = [&a, maxLag] (double x)
    {
        if (!(x >= 1.0 && x < (double)maxLag))
            return 0.0;
        const auto i = (size_t)x;
        const auto t = x - (double)i;
        return a[i] + (a[i + 1] - a[i]) * t;
    };

    const bool barsCount = duration >= shortestBarSeconds;
    std::vector<double> score ((size_t)numCandidates);
    size_t best = 0;
    double sum = 0.0;

    for (size_t k = 0; k < score.size(); ++k)
    {
        const auto bpm = slowestBpm + bpmStep * (double)k;
        const auto lag = 60.0 * frameRate / bpm;
        const auto harmonics = lagValue (lag) + 0.5 * lagValue (2.0 * lag) + 0.33 * lagValue (3.0 * lag) +
                               0.25 * lagValue (4.0 * lag);

        const auto octaves = std::log2 (bpm / 110.0);
        const auto prior = std::exp (-0.617283950617284 * octaves * octaves);
        const auto barPrior = barsCount ? bestBarCount (duration * bpm / 240.0).second : 0.0;

        score[k] = prior * harmonics * (1.0 + 0.8 * barPrior);
        sum += score[k];
        if (score[k] > score[best])
            best = k;
    }

    // Nothing repeats within a bar at any tempo (a one-shot, say): that is no tempo, not the
    // slowest one.
    const auto maximum = score[best];
    if (!(maximum > 0.0))
        return {};

    auto tempo = slowestBpm + bpmStep * (double)best;

    if (best >= 1 && best + 1 < score.size())
    {
        const auto p = score[best - 1];
        const auto c = score[best];
        const auto q = score[best + 1];
        const auto curvature = p - 2.0 * c + q;
        if (std::abs (curvature) > 1.0e-12)
        {
            const auto delta = std::clamp (0.5 * (p - q) / curvature, -0.5, 0.5);
            tempo = slowestBpm + bpmStep * ((double)best + delta);
        }
    }

    // A loop within 2 % of a whole number of bars is taken to be exactly that long.
    if (barsCount)
    {
        const auto [bars, weight] = bestBarCount (tempo * duration / 240.0);
        if (weight > 0.5)
        {
            const auto exact = bars * 240.0 * sampleRate / numSamples;
            if (std::abs (exact - tempo) / tempo < 0.02)
                tempo = exact;
        }
    }

    TempoEstimate result;
    result.bpm = std::round (tempo * 100.0) * 0.01;
    const auto confidence = (maximum - sum / numCandidates) / (maximum + 1.0e-9);
    result.confidence = std::isnan (confidence) ? 0.0f : (float)std::clamp (confidence, 0.0, 1.0);
    return result;
}

} // namespace tsr
