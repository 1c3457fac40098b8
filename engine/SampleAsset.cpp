/*
 * Holds one sample as guarded float audio and derives from it what drawing, playback and slicing
 * need. The constructor copies and cleans the audio into the first mip level; analyse then fills
 * the peak, overview, quarter-rate envelope, half-rate levels, onsets, transients, tempo and key
 * from that level. The lookups at the end read those results: overviewLevelFor needs analyse to
 * have run, while findZeroCrossing works on the audio alone.
 */
#include "SampleAsset.h"

#include "DecimationFilter.h"
#include "TempoEstimate.h"
#include "TransientDetection.h"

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
// Counts the full-rate level too, so the coarsest level runs at a sixteenth of the rate.
constexpr int maxMipLevels = 5;
// A sample of 1000 frames gets levels of 500, 250 and 125 frames; the next would have 63 and is
// not built.
constexpr int minMipFrames = 64;

// Bins grow by four from here: 32, 128, 512 and so on, up to 131072 frames at the seventh level.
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
    // The one to three values left over go into the first sum.
    for (; i < count; ++i)
        sums[0] += (double)data[i] * data[i];
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

// Storage for one level: the guards are zeroed here, the data is left for the caller to write.
juce::AudioBuffer<float> guardedLevel (int numChannels, int frames)
{
    // The buffer's constructor does not clear its memory, so both guards have to be written here.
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

// One half-rate level from the one before: y[l] = sum of h[n] × x[2l + n − 31] in double, folded
// around the centre tap since the filter is symmetric. The guard frames stand in for the zeros
// outside the source: 2l + n − 31 stays within −31 … F + 30 for every output l below (F + 1) / 2.
// Four outputs at a time keep four independent sums in flight.
void decimate (const float* source, float* destination, int frames)
{
    const auto& filter = decimationFilter();
    // The filter has 31 taps on each side of the centre, so guardFrames must be at least 31 or the
    // reads below leave the buffer.
    constexpr int half = 31;
    const double centre = filter[half];
    double side[half + 1]{};
    // side[j] is the tap j steps from the centre: side[1] is filter[30] and side[31] is filter[0].
    for (int j = 1; j <= half; ++j)
        side[j] = filter[(size_t)(half - j)];

    const auto output = [&] (int l)
    {
        const float* x = source + 2 * l;
        double sum = centre * x[0];
        for (int j = 1; j <= half; ++j)
            sum += side[j] * ((double)x[-j] + (double)x[j]);
        return (float)sum;
    };

    int l = 0;
    // Each of the four sums adds its terms in the same order as output does, so a frame gets the
    // same arithmetic in either loop.
    for (; l + 4 <= frames; l += 4)
    {
        const float* x = source + 2 * l;
        double sums[4];
        for (int u = 0; u < 4; ++u)
            sums[u] = centre * x[2 * u];
        for (int j = 1; j <= half; ++j)
            for (int u = 0; u < 4; ++u)
                sums[u] += side[j] * ((double)x[2 * u - j] + (double)x[2 * u + j]);
        for (int u = 0; u < 4; ++u)
            destination[l + u] = (float)sums[u];
    }
    for (; l < frames; ++l)
        destination[l] = output (l);
}
} // namespace

// Length is capped so that adding both guards cannot overflow an int. A source without channels
// becomes one silent channel, and channels past the second are dropped. A rate that is zero,
// negative or not a number becomes 44100.
SampleAsset::SampleAsset (const juce::AudioBuffer<float>& source, double rate, const juce::String& assetName,
                          const juce::File& sourceFile)
    : length (std::clamp (source.getNumSamples(), 0, std::numeric_limits<int>::max() - 2 * guardFrames)),
      numChannels (std::clamp (source.getNumChannels(), 1, 2)), sampleRate (rate > 0.0 ? rate : 44100.0),
      name (assetName), file (sourceFile)
{
    // Room for every level now means that adding coarser ones later moves none already built.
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

// The channel is clamped, so asking a mono sample for channel 1 gives channel 0 again. The pointer
// skips the leading guard, which makes index 0 the first real frame.
const float* SampleAsset::channelData (int channel) const noexcept
{
    return mipLevels.front().audio.getReadPointer (std::clamp (channel, 0, numChannels - 1)) + guardFrames;
}

// A sum, not an average: a mono frame of 0.3 gives 0.6, since both calls return the same channel.
float SampleAsset::monoSum (int frame) const noexcept
{
    return channelData (0)[frame] + channelData (1)[frame];
}

// The order matters for the tempo, which is estimated from the onset envelope computed just before
// it.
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

    // Widened first, because two channels of a very long sample would overflow an int. Without the
    // extra levels, mipLevels holds the full rate alone.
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

    // The finest level is measured on the audio; each coarser one combines four bins of the one
    // before, keeping the sums of squares in double until the rms is taken.
    std::vector<double> squares;
    // The finest level is built even for a sample shorter than one bin; a coarser one needs at
    // least one full bin of audio.
    for (int64_t size = finestOverviewBin; (int)overview.size() < maxOverviewLevels; size *= 4)
    {
        if (size > finestOverviewBin && length < size)
            break;

        OverviewLevel level;
        level.samplesPerBin = (int)size;
        // Rounded up, so a last partial bin counts: 900 frames give 29 bins of 32, the last
        // holding 4 frames.
        level.binCount = (int)((length + size - 1) / size);
        const auto values = (size_t)numChannels * (size_t)level.binCount;
        level.minimum.assign (values, 0.0f);
        level.maximum.assign (values, 0.0f);
        level.rms.assign (values, 0.0f);
        std::vector<double> levelSquares (values, 0.0);

        const auto* finer = overview.empty() ? nullptr : &overview.back();
        for (int c = 0; c < numChannels; ++c)
        {
            const auto* data = channelData (c);
            for (int b = 0; b < level.binCount; ++b)
            {
                // Channels lie one after another, each with binCount values.
                const auto index = (size_t)c * (size_t)level.binCount + (size_t)b;
                const auto from = (int64_t)b * size;
                const auto to = std::min (from + size, (int64_t)length);
                // Starting from zero keeps the minimum at or below zero and the maximum at or
                // above it, even for a bin of one-sided signal.
                float lowest = 0.0f;
                float highest = 0.0f;
                double sum = 0.0;

                if (finer == nullptr)
                {
                    const auto count = (int)(to - from);
                    const auto range = juce::FloatVectorOperations::findMinAndMax (data + from, count);
                    lowest = std::min (lowest, range.getStart());
                    highest = std::max (highest, range.getEnd());
                    sum = sumOfSquares (data + from, count);
                }
                else
                {
                    const auto firstFine = 4 * b;
                    // The last coarse bin may have fewer than four fine ones: with 900 frames, bin
                    // 7 of the 128 level covers fine bin 28 alone.
                    const auto lastFine = std::min (firstFine + 4, finer->binCount);
                    for (int f = firstFine; f < lastFine; ++f)
                    {
                        const auto fine = (size_t)c * (size_t)finer->binCount + (size_t)f;
                        lowest = std::min (lowest, finer->minimum[fine]);
                        highest = std::max (highest, finer->maximum[fine]);
                        sum += squares[fine];
                    }
                }

                level.minimum[index] = lowest;
                level.maximum[index] = highest;
                // Divided by the frames really in the bin, so a short last bin is not made
                // quieter.
                level.rms[index] = (float)std::sqrt (sum / (double)(to - from));
                levelSquares[index] = sum;
            }
        }

        // Replaced after the whole level is done, because every channel still reads the finer
        // sums. The push_back below waits for the same reason: finer points into overview.
        squares = std::move (levelSquares);
        overview.push_back (std::move (level));
    }
}

void SampleAsset::buildQuarterEnvelope()
{
    // Up to three frames at the end that fill no group of four are left out.
    quarterEnvelope.resize ((size_t)(length / 4));
    for (size_t i = 0; i < quarterEnvelope.size(); ++i)
    {
        const auto frame = (int)i * 4;
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
            sum += monoSum (frame + k);
        // An eighth averages four frames of two channels; a mono frame is counted twice, so the
        // same factor fits.
        quarterEnvelope[i] = 0.125f * sum;
    }
}

void SampleAsset::buildMipLevels()
{
    while ((int)mipLevels.size() < maxMipLevels)
    {
        const auto& previous = mipLevels.back();
        // Rounded up, so an odd last frame still gets an output.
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

// Levels run from fine to coarse, so the last match is the coarsest whose bins still fit in a
// pixel: 600 samples per pixel picks 512. Below 32 the result is null.
const SampleAsset::OverviewLevel* SampleAsset::overviewLevelFor (double samplesPerPixel) const noexcept
{
    const OverviewLevel* chosen = nullptr;
    for (const auto& level : overview)
        if (level.samplesPerBin <= samplesPerPixel)
            chosen = &level;
    return chosen;
}

// Searches outwards from the position, the earlier side first, so of two crossings equally far
// away the earlier one wins. Without a crossing in reach it returns the clamped position.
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
            // One side may be exactly zero but not both, so digital silence is not a crossing. Of
            // the pair, the frame nearer zero is returned: -0.1 then 0.3 gives k - 1.
            if ((a <= 0.0f && b > 0.0f) || (a >= 0.0f && b < 0.0f))
                return std::abs (a) < std::abs (b) ? k - 1 : k;
        }
    }
    return p;
}

} // namespace tsr
