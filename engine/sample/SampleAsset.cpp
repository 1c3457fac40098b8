#include "SampleAsset.h"

#include "DecimationFilter.h"
#include "engine/analysis/TempoEstimate.h"
#include "engine/sample/TransientDetection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tsr
{

namespace
{
// Longer samples keep the full rate alone: about 7.5 minutes of stereo at 44.1 kHz.
constexpr int64_t mipChannelFrameLimit = 40'000'000;
constexpr int maxMipLevels = 5;
constexpr int minMipFrames = 64;

constexpr int finestOverviewBin = 32;
constexpr int maxOverviewLevels = 7;

// Four running sums let the additions overlap; the order changes nothing that survives the
// conversion of the rms to float.
double sumOfSquares (const float* data, int count)
{
    double sums[4]{};
    int i = 0;
    for (; i + 4 <= count; i += 4)
        for (int u = 0; u < 4; ++u)
            sums[u] += (double)data[i + u] * data[i + u];
    for (; i < count; ++i)
        sums[0] += (double)data[i] * data[i];
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

// Storage for one level: the guards are zeroed here, the data is left for the caller to write.
juce::AudioBuffer<float> guardedLevel (int numChannels, int frames)
{
    constexpr auto guard = SampleAsset::guardFrames;
    juce::AudioBuffer<float> audio (numChannels, frames + 2 * guard);
    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = audio.getWritePointer (c);
        std::fill_n (data, guard, 0.0f);
        std::fill_n (data + guard + frames, guard, 0.0f);
    }
    return audio;
}

// One tap over a block of outputs: sums[l] += h × x[l]. The arrays never overlap, which lets the
// compiler run two outputs per instruction.
void addTap (double* __restrict sums, const double* __restrict x, double h, int count) noexcept
{
    for (int l = 0; l < count; ++l)
        sums[l] += h * x[l];
}

// One half-rate level from the one before: y[l] = sum over n = 0 … 62 of h[n] × x[2l + n − 31],
// accumulated in double in that order. The guard frames stand in for the zeros outside the
// source: 2l + n − 31 stays within −31 … F + 30 for every output l below (F + 1) / 2.
// Block by block, the source is split into its even and odd frames (as doubles), so that each
// tap reads a contiguous run: x[2l + n − 31] is even[l + (n − 31) / 2] for odd n and
// odd[l + (n − 32) / 2] for even n.
void decimate (const float* source, float* destination, int frames)
{
    const auto& filter = decimationFilter();
    constexpr int block = 256;
    constexpr int reach = 16; // the furthest a tap reaches back, in frames of either phase
    double even[block + 2 * reach];
    double odd[block + 2 * reach];
    double sums[block];

    for (int first = 0; first < frames; first += block)
    {
        const auto count = std::min (block, frames - first);
        for (int m = 0; m < count + 2 * reach - 1; ++m)
        {
            const float* x = source + 2 * (first - reach + m);
            even[m] = x[0];
            odd[m] = x[1];
        }

        std::fill_n (sums, count, 0.0);
        for (int n = 0; n < 63; ++n)
        {
            const auto* phase = n % 2 == 1 ? even + (n - 31) / 2 + reach : odd + (n - 32) / 2 + reach;
            addTap (sums, phase, filter[(size_t)n], count);
        }

        for (int l = 0; l < count; ++l)
            destination[first + l] = (float)sums[l];
    }
}
} // namespace

SampleAsset::SampleAsset (const juce::AudioBuffer<float>& source, double rate, const juce::String& assetName,
                          const juce::File& sourceFile)
    : length (std::clamp (source.getNumSamples(), 0, std::numeric_limits<int>::max() - 2 * guardFrames)),
      numChannels (std::clamp (source.getNumChannels(), 1, 2)), sampleRate (rate > 0.0 ? rate : 44100.0),
      name (assetName), file (sourceFile)
{
    mipLevels.reserve ((size_t)maxMipLevels);
    MipLevel level{guardedLevel (numChannels, length), length};

    // Numbers that are not finite would poison every reader, from the voices to the analysis.
    const auto copied = source.hasBeenCleared() ? 0 : std::min (source.getNumChannels(), numChannels);
    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = level.audio.getWritePointer (c) + guardFrames;
        if (c >= copied)
        {
            std::fill_n (data, length, 0.0f);
            continue;
        }
        const auto* from = source.getReadPointer (c);
        for (int i = 0; i < length; ++i)
            data[i] = std::isfinite (from[i]) ? from[i] : 0.0f;
    }

    mipLevels.push_back (std::move (level));
}

const float* SampleAsset::channelData (int channel) const noexcept
{
    return mipLevels.front().audio.getReadPointer (std::clamp (channel, 0, numChannels - 1)) + guardFrames;
}

float SampleAsset::monoSum (int frame) const noexcept
{
    return channelData (0)[frame] + channelData (1)[frame];
}

void SampleAsset::analyse()
{
    peak = 0.0f;
    for (int c = 0; c < numChannels; ++c)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (channelData (c), length);
        peak = std::max ({peak, -range.getStart(), range.getEnd()});
    }

    buildOverview();
    buildQuarterEnvelope();

    if ((int64_t)numChannels * length < mipChannelFrameLimit)
        buildMipLevels();

    const float* channels[] = {channelData (0), channelData (1)};
    onsets = computeOnsetEnvelope (channels, numChannels, length, sampleRate);
    transients = detectTransients (*this, 0, length, 0.45f, 40.0);

    const auto tempo = estimateTempo (onsets, sampleRate, length);
    bpm = tempo.bpm;
    bpmConfidence = tempo.confidence;

    key = detectKey (channels, numChannels, length, sampleRate);
}

void SampleAsset::buildOverview()
{
    overview.clear();

    const auto newLevel = [this] (int64_t samplesPerBin)
    {
        OverviewLevel level;
        level.samplesPerBin = (int)samplesPerBin;
        level.binCount = (int)((length + samplesPerBin - 1) / samplesPerBin);
        const auto values = (size_t)numChannels * (size_t)level.binCount;
        level.minimum.assign (values, 0.0f);
        level.maximum.assign (values, 0.0f);
        level.rms.assign (values, 0.0f);
        return level;
    };
    const auto framesIn = [this] (const OverviewLevel& level, int bin)
    {
        const auto from = (int64_t)bin * level.samplesPerBin;
        return (double)(std::min (from + level.samplesPerBin, (int64_t)length) - from);
    };

    // The finest level is measured on the audio and feeds the next one as it goes, so that only
    // the second level's sums of squares are kept (in double) until its rms is taken; every
    // further level combines four bins of the one before.
    auto finest = newLevel (finestOverviewBin);
    const bool hasSecond = length >= finestOverviewBin * 4;
    auto second = newLevel (finestOverviewBin * 4);
    std::vector<double> squares (hasSecond ? second.minimum.size() : 0, 0.0);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* data = channelData (c);
        for (int b = 0; b < finest.binCount; ++b)
        {
            const auto from = (int64_t)b * finestOverviewBin;
            const auto count = (int)std::min ((int64_t)finestOverviewBin, length - from);
            const auto range = juce::FloatVectorOperations::findMinAndMax (data + from, count);
            const auto sum = sumOfSquares (data + from, count);

            const auto index = (size_t)c * (size_t)finest.binCount + (size_t)b;
            finest.minimum[index] = std::min (0.0f, range.getStart());
            finest.maximum[index] = std::max (0.0f, range.getEnd());
            finest.rms[index] = (float)std::sqrt (sum / count);

            if (hasSecond)
            {
                const auto coarse = (size_t)c * (size_t)second.binCount + (size_t)(b / 4);
                second.minimum[coarse] = std::min (second.minimum[coarse], finest.minimum[index]);
                second.maximum[coarse] = std::max (second.maximum[coarse], finest.maximum[index]);
                squares[coarse] += sum;
            }
        }
    }
    overview.push_back (std::move (finest));

    if (!hasSecond)
        return;

    for (int c = 0; c < numChannels; ++c)
        for (int b = 0; b < second.binCount; ++b)
        {
            const auto index = (size_t)c * (size_t)second.binCount + (size_t)b;
            second.rms[index] = (float)std::sqrt (squares[index] / framesIn (second, b));
        }
    overview.push_back (std::move (second));

    for (int64_t size = finestOverviewBin * 16; (int)overview.size() < maxOverviewLevels && length >= size;
         size *= 4)
    {
        const auto& finer = overview.back();
        auto level = newLevel (size);
        std::vector<double> levelSquares (level.minimum.size(), 0.0);

        for (int c = 0; c < numChannels; ++c)
            for (int b = 0; b < level.binCount; ++b)
            {
                const auto index = (size_t)c * (size_t)level.binCount + (size_t)b;
                for (int f = 4 * b; f < std::min (4 * b + 4, finer.binCount); ++f)
                {
                    const auto fine = (size_t)c * (size_t)finer.binCount + (size_t)f;
                    level.minimum[index] = std::min (level.minimum[index], finer.minimum[fine]);
                    level.maximum[index] = std::max (level.maximum[index], finer.maximum[fine]);
                    levelSquares[index] += squares[fine];
                }
                level.rms[index] = (float)std::sqrt (levelSquares[index] / framesIn (level, b));
            }

        squares = std::move (levelSquares);
        overview.push_back (std::move (level));
    }
}

void SampleAsset::buildQuarterEnvelope()
{
    quarterEnvelope.resize ((size_t)(length / 4));
    const auto* left = channelData (0);
    const auto* right = channelData (1);
    for (size_t i = 0; i < quarterEnvelope.size(); ++i)
    {
        const auto* l = left + 4 * i;
        const auto* r = right + 4 * i;
        quarterEnvelope[i] = 0.125f * ((((l[0] + r[0]) + (l[1] + r[1])) + (l[2] + r[2])) + (l[3] + r[3]));
    }
}

void SampleAsset::buildMipLevels()
{
    while ((int)mipLevels.size() < maxMipLevels)
    {
        const auto& previous = mipLevels.back();
        const auto frames = (previous.frames + 1) / 2;
        if (frames < minMipFrames)
            return;

        MipLevel level{guardedLevel (numChannels, frames), frames};
        for (int c = 0; c < numChannels; ++c)
            decimate (previous.audio.getReadPointer (c) + guardFrames,
                      level.audio.getWritePointer (c) + guardFrames, frames);

        mipLevels.push_back (std::move (level));
    }
}

const SampleAsset::OverviewLevel* SampleAsset::overviewLevelFor (double samplesPerPixel) const noexcept
{
    const OverviewLevel* chosen = nullptr;
    for (const auto& level : overview)
        if (level.samplesPerBin <= samplesPerPixel)
            chosen = &level;
    return chosen;
}

int SampleAsset::findZeroCrossing (int position, int radius) const noexcept
{
    if (length <= 1)
        return position;

    const auto p = std::clamp (position, 1, length - 1);

    // Beyond the sample's length no further frame can be reached.
    const auto reach = std::min (radius, length);
    for (int i = 0; i <= reach; ++i)
    {
        for (const int direction : {-1, 1})
        {
            const auto k = p + i * direction;
            if (k <= 0 || k >= length)
                continue;

            const auto a = monoSum (k - 1);
            const auto b = monoSum (k);
            if ((a <= 0.0f && b > 0.0f) || (a >= 0.0f && b < 0.0f))
                return std::abs (a) < std::abs (b) ? k - 1 : k;
        }
    }
    return p;
}

} // namespace tsr
