/*
 * Draws a small waveform by splitting a range of samples into pixel columns and finding the
 * loudest peak in each. A column's peak comes from the precomputed overview bins or from the
 * samples themselves, and one choice of source serves the whole drawing.
 */
#include "MiniWave.h"

#include "engine/sample/SampleAsset.h"

#include <algorithm>
#include <cmath>

namespace tsr::ui
{
namespace
{
float peakOfBins (const SampleAsset::OverviewLevel& level, double from, double to)
{
    const int b = level.samplesPerBin;
    const int m = level.binCount;
    // With 256 samples per bin, a range from 1000 to 1500 reads bins 3 to 5. Clamping to m - 1
    // needs at least one bin, which the binCount test in drawMiniWave ensures.
    const int first = std::clamp ((int)(from / b), 0, m - 1);
    const int last = std::clamp ((int)(to / b), first, m - 1);
    float peak = 0.0f;
    for (int i = first; i <= last; ++i)
        peak = std::max ({peak, level.maximum[(size_t)i], -level.minimum[(size_t)i]});
    return peak;
}

float peakOfSamples (const SampleAsset& asset, double from, double to)
{
    if (asset.length < 1)
        return 0.0f;
    const float* data = asset.channelData (0);
    const int first = std::clamp ((int)from, 0, asset.length - 1);
    // The upper end starts from first, so even a range shorter than one sample reads one value.
    const int last = std::clamp ((int)std::ceil (to), first, asset.length - 1);
    float peak = 0.0f;
    for (int i = first; i <= last; ++i)
        peak = std::max (peak, std::abs (data[i]));
    return peak;
}
} // namespace

void drawMiniWave (juce::Graphics& g, const SampleAsset& asset, int start, int end, float x, float y,
                   float width, float height, juce::Colour colour)
{
    const int columns = std::max (1, (int)width);
    const double perColumn = (double)(end - start) / columns;

    // The last level (they grow coarser) whose bins are no wider than a column.
    const SampleAsset::OverviewLevel* level = nullptr;
    for (const auto& candidate : asset.overview)
        if (candidate.binCount > 0 && candidate.samplesPerBin <= perColumn)
            level = &candidate;

    g.setColour (colour);
    for (int i = 0; i < columns; ++i)
    {
        // Computed from start each time rather than summed up, so rounding does not build up
        // across the columns.
        const double from = start + i * perColumn;
        const float p = level != nullptr ? peakOfBins (*level, from, from + perColumn)
                                         : peakOfSamples (asset, from, from + perColumn);
        const float q = std::min (p, 1.0f);
        // For a height of 100 and a peak of 0.5 the bar begins 26 pixels down and is 48 high,
        // centred on the middle line.
        g.fillRect (x + (float)i, y + 0.5f * height - 0.48f * height * q, 1.0f,
                    std::max (0.96f * height * q, 1.0f));
    }
}

} // namespace tsr::ui
