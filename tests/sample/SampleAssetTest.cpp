/*
 * Checks SampleAsset with synthetic buffers whose correct results can be worked out by hand.
 * Construction alone copies the audio into a guarded full-rate level and settles channel count and
 * rate; analyse() then adds the coarser levels, the overview, the envelope, the onsets, the tempo
 * and the peak. Tests of channelData and findZeroCrossing therefore mostly use makeAsset, while
 * tests of derived data go through analysed, which runs both steps in order.
 */
#include "engine/sample/SampleAsset.h"
#include "analysis/TestSignals.h"
#include "engine/sample/DecimationFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace tsr
{
namespace
{
// The returned Ptr takes the first reference to the new object, so the asset is deleted when its
// last Ptr goes. The empty File means it belongs to no file on disk.
SampleAsset::Ptr makeAsset (const juce::AudioBuffer<float>& source, double sampleRate = 44100.0)
{
    return new SampleAsset (source, sampleRate, "loop", juce::File());
}

SampleAsset::Ptr analysed (const juce::AudioBuffer<float>& source, double sampleRate = 44100.0)
{
    auto asset = makeAsset (source, sampleRate);
    asset->analyse();
    return asset;
}

// Channel c is filled with value + 0.25 * c, so 0.5 gives 0.5 on the left and 0.75 on the right
// and mixed-up channels can be told apart.
juce::AudioBuffer<float> constantBuffer (int channels, int frames, float value)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value + 0.25f * (float)c, frames);
    return buffer;
}

// Every level keeps 32 zero frames on both sides of its data.
void expectGuardsAreZero (const SampleAsset& asset)
{
    for (const auto& level : asset.mipLevels)
    {
        ASSERT_EQ (level.audio.getNumChannels(), asset.numChannels);
        // The 64 extra frames are the two guards of 32. A failed ASSERT leaves just this helper;
        // the calling test carries on.
        ASSERT_EQ (level.audio.getNumSamples(), level.frames + 64);
        for (int c = 0; c < asset.numChannels; ++c)
        {
            const auto* data = level.audio.getReadPointer (c);
            for (int i = 0; i < 32; ++i)
            {
                ASSERT_EQ (data[i], 0.0f);
                // The rear guard starts at frames + 32, since the front guard shifts the data by
                // 32.
                ASSERT_EQ (data[level.frames + 32 + i], 0.0f);
            }
        }
    }
}

TEST (SampleAsset, ConstructionKeepsTwoChannelsAtAUsableRate)
{
    struct Case
    {
        int sourceChannels;
        double rate;
        int numChannels;
        double sampleRate;
    };
    // A third channel is dropped, and a source without channels becomes one silent channel. A rate
    // of zero, below zero or NaN falls back to 44100.
    constexpr std::array<Case, 7> cases{{
        {1, 48000.0, 1, 48000.0},
        {2, 96000.0, 2, 96000.0},
        {3, 44100.0, 2, 44100.0},
        {0, 44100.0, 1, 44100.0},
        {2, 0.0, 2, 44100.0},
        {2, -22050.0, 2, 44100.0},
        {1, std::numeric_limits<double>::quiet_NaN(), 1, 44100.0},
    }};

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> source (c.sourceChannels, 100);
        // A ramp with a different slope per channel, so a shifted frame or a swapped channel
        // cannot compare equal.
        for (int ch = 0; ch < c.sourceChannels; ++ch)
            for (int i = 0; i < 100; ++i)
                source.setSample (ch, i, (float)(ch + 1) * 0.01f * (float)i);

        const auto asset = makeAsset (source, c.rate);
        EXPECT_EQ (asset->numChannels, c.numChannels) << c.sourceChannels;
        EXPECT_EQ (asset->sampleRate, c.sampleRate) << c.rate;
        EXPECT_EQ (asset->length, 100);
        ASSERT_EQ (asset->mipLevels.size(), 1u);
        EXPECT_EQ (asset->mipLevels[0].frames, 100);
        expectGuardsAreZero (*asset);

        // Index 0 of channelData must be the first real frame, past the guard. The zero branch
        // covers the silent channel made for the source that had none.
        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ (asset->channelData (ch)[i],
                           ch < c.sourceChannels ? source.getSample (ch, i) : 0.0f);
    }
}

// The values an asset holds before analyse() has run. Unset is not zero throughout: the tonic,
// note number and bank slot start at -1, the tempo factor at 1 and the hop at 512.
TEST (SampleAsset, StartsWithNothingAnalysed)
{
    const auto asset = makeAsset (constantBuffer (2, 1000, 0.5f));
    EXPECT_EQ (asset->name, "loop");
    EXPECT_EQ (asset->file, juce::File());
    EXPECT_EQ (asset->bitsPerSample, 0);
    EXPECT_FALSE (asset->rendered);
    EXPECT_TRUE (asset->overview.empty());
    EXPECT_TRUE (asset->quarterEnvelope.empty());
    EXPECT_EQ (asset->onsets.hop, 512);
    EXPECT_EQ (asset->onsets.frameRate, 0.0);
    EXPECT_TRUE (asset->onsets.flux.empty());
    EXPECT_TRUE (asset->transients.empty());
    EXPECT_EQ (asset->bpm, 0.0);
    EXPECT_EQ (asset->bpmConfidence, 0.0f);
    EXPECT_EQ (asset->peak, 0.0f);
    EXPECT_EQ (asset->key.tonic, -1);
    EXPECT_EQ (asset->key.noteNumber, -1);
    EXPECT_EQ (asset->tune, 0.0f);
    EXPECT_EQ (asset->tempoFactor, 1.0f);
    EXPECT_EQ (asset->bankSlot, -1);
}

TEST (SampleAsset, ClearedSourcesAndBadSamplesBecomeSilence)
{
    juce::AudioBuffer<float> cleared (2, 500);
    cleared.clear();
    auto asset = analysed (cleared);
    EXPECT_EQ (asset->peak, 0.0f);

    // Numbers that are not finite would poison every reader, from the voices to the analysis.
    auto source = constantBuffer (2, 500, 0.5f);
    // One bad value of each kind, on separate frames, so each replacement is checked alone.
    source.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    source.setSample (1, 20, std::numeric_limits<float>::infinity());
    source.setSample (1, 30, -std::numeric_limits<float>::infinity());
    asset = analysed (source);
    EXPECT_EQ (asset->channelData (0)[10], 0.0f);
    EXPECT_EQ (asset->channelData (1)[20], 0.0f);
    EXPECT_EQ (asset->channelData (1)[30], 0.0f);
    // The frame next to a replaced one keeps its value, so the repair touches single samples and
    // not a whole channel.
    EXPECT_EQ (asset->channelData (1)[31], 0.75f);
    // The peak is finite, which shows that the infinities were gone before it was measured.
    EXPECT_EQ (asset->peak, 0.75f);
}

TEST (SampleAsset, ChannelDataClampsTheChannel)
{
    juce::AudioBuffer<float> stereo (2, 10);
    stereo.clear();
    stereo.setSample (0, 0, 0.1f);
    stereo.setSample (1, 0, 0.2f);
    const auto asset = makeAsset (stereo);
    // Channel 5 is clamped to the last channel and -1 to the first, so a caller may ask for a
    // right channel without checking for mono.
    EXPECT_EQ (asset->channelData (5)[0], 0.2f);
    EXPECT_EQ (asset->channelData (1)[0], 0.2f);
    EXPECT_EQ (asset->channelData (-1)[0], 0.1f);

    const auto mono = makeAsset (constantBuffer (1, 10, 0.3f));
    // Compares pointers: both channels of a mono asset are the same memory.
    EXPECT_EQ (mono->channelData (1), mono->channelData (0));
}

TEST (SampleAsset, EmptySourceGivesTheEmptyAnalysis)
{
    const auto asset = analysed (juce::AudioBuffer<float> (2, 0));
    EXPECT_EQ (asset->length, 0);
    ASSERT_EQ (asset->mipLevels.size(), 1u);
    // No data, but both guards are still allocated: 0 + 64 frames.
    EXPECT_EQ (asset->mipLevels[0].audio.getNumSamples(), 64);
    expectGuardsAreZero (*asset);
    // The finest overview level exists even with nothing in it, so back() and [0] stay valid on an
    // empty asset.
    ASSERT_EQ (asset->overview.size(), 1u);
    EXPECT_EQ (asset->overview[0].samplesPerBin, 32);
    EXPECT_EQ (asset->overview[0].binCount, 0);
    EXPECT_TRUE (asset->quarterEnvelope.empty());
    EXPECT_TRUE (asset->onsets.flux.empty());
    EXPECT_EQ (asset->onsets.hop, 512);
    EXPECT_TRUE (asset->transients.empty());
    EXPECT_EQ (asset->bpm, 0.0);
    EXPECT_EQ (asset->key.tonic, -1);
    EXPECT_EQ (asset->peak, 0.0f);
    // With no frames there is no range to clamp to, and the position comes back unchanged.
    EXPECT_EQ (asset->findZeroCrossing (7, 100), 7);
}

// The filter has 63 taps around the centre tap 31. Symmetry keeps the halved levels aligned with
// the original, and a sum of 1 lets a constant pass unchanged.
TEST (SampleAsset, DecimationFilterMatchesItsDesign)
{
    const auto& h = decimationFilter();
    EXPECT_NEAR (h[31], 0.4700008f, 2.0e-7f);
    EXPECT_NEAR (h[30], 0.3155016f, 2.0e-7f);
    EXPECT_NEAR (h[32], 0.3155016f, 2.0e-7f);
    EXPECT_NEAR (h[0], 9.16e-6f, 0.01e-6f);
    for (size_t n = 0; n < h.size(); ++n)
        EXPECT_EQ (h[n], h[62 - n]) << n;
    EXPECT_NEAR (std::accumulate (h.begin(), h.end(), 0.0), 1.0, 1.0e-6);
    // Each call must return the same table, not build a new one.
    EXPECT_EQ (&decimationFilter(), &h);
}

TEST (SampleAsset, MipLevelsHalveUntilTooShort)
{
    struct Case
    {
        int length;
        std::array<int, 5> frames; // 0 past the last level
    };
    // Each level has half the frames of the one before, rounded up, and a level below 127 frames
    // is not halved again: 255 gives 128, then 64, and stops. The longest case stops at five
    // levels although 6251 frames could be halved once more.
    constexpr std::array<Case, 5> cases{{
        {126, {126, 0, 0, 0, 0}},
        {127, {127, 64, 0, 0, 0}},
        {255, {255, 128, 64, 0, 0}},
        {1000, {1000, 500, 250, 125, 63 - 63}},
        {100001, {100001, 50001, 25001, 12501, 6251}},
    }};

    for (const auto& c : cases)
    {
        const auto asset = analysed (constantBuffer (2, c.length, 0.5f));
        // The non-zero entries are the levels expected.
        const auto expectedLevels =
            (size_t)std::count_if (c.frames.begin(), c.frames.end(), [] (int f) { return f > 0; });
        ASSERT_EQ (asset->mipLevels.size(), expectedLevels) << c.length;
        for (size_t i = 0; i < expectedLevels; ++i)
            EXPECT_EQ (asset->mipLevels[i].frames, c.frames[i]) << c.length << " level " << i;
        expectGuardsAreZero (*asset);
    }
}

// An impulse at frame 100 of level 0: level 1 frame l sums h[n] × x[2l + n − 31], so it holds
// h[131 − 2l] where that tap exists and nothing elsewhere.
TEST (SampleAsset, MipLevelIsTheFilteredEvenFrames)
{
    juce::AudioBuffer<float> source (1, 400);
    source.clear();
    // With the impulse at 100 the centre tap 31 lands on level 1 frame 50, as 131 - 2 * 50 = 31.
    // Frames 35 to 65 meet the odd taps 61 down to 1; the even taps fall between the kept frames.
    source.setSample (0, 100, 1.0f);
    const auto asset = analysed (source);
    ASSERT_GE (asset->mipLevels.size(), 2u);

    const auto& h = decimationFilter();
    // Level buffers begin with the guard, so it is skipped to reach frame 0.
    const auto* level1 = asset->mipLevels[1].audio.getReadPointer (0) + SampleAsset::guardFrames;
    for (int l = 0; l < asset->mipLevels[1].frames; ++l)
    {
        const auto n = 131 - 2 * l;
        EXPECT_FLOAT_EQ (level1[l], n >= 0 && n < 63 ? h[(size_t)n] : 0.0f) << l;
    }
}

// A constant passes at unit gain; a tone above the new Nyquist frequency is removed.
TEST (SampleAsset, MipLevelsKeepTheBandAndDropAliases)
{
    constexpr int frames = 8192;
    // Cycles are per full-rate frame, so the halved level can hold up to 0.25. A tone at 0.35
    // would fold back to 0.3 cycles per level 1 frame if the filter let it through.
    for (const auto& [cycles, expectedGain] :
         {std::pair{0.0, 1.0}, std::pair{0.1, 1.0}, std::pair{0.35, 0.0}})
    {
        juce::AudioBuffer<float> source (1, frames);
        for (int i = 0; i < frames; ++i)
            source.setSample (0, i, (float)std::cos (2.0 * juce::MathConstants<double>::pi * cycles * i));

        const auto asset = analysed (source);
        const auto& level = asset->mipLevels[1];
        const auto* data = level.audio.getReadPointer (0) + SampleAsset::guardFrames;
        float largest = 0.0f;
        // Near the ends the filter reaches into the zero guard and the gain drops, so 100 frames
        // are skipped on both sides. The 0.1 tone hits its crest every fifth level 1 frame, so the
        // largest sample is the gain itself.
        for (int l = 100; l < level.frames - 100; ++l)
            largest = std::max (largest, std::abs (data[l]));
        EXPECT_NEAR (largest, expectedGain, 0.002) << cycles;
    }
}

// 40,000,000 channel-frames and more keep the full rate alone.
TEST (SampleAsset, LongSamplesKeepOnlyTheFullRate)
{
    // Two channels of 19,999,999 frames make 39,999,998 channel-frames, just under the limit; one
    // more frame per channel reaches it exactly.
    for (const auto& [frames, levels] : {std::pair{19'999'999, 5u}, std::pair{20'000'000, 1u}})
    {
        // The source is freed before analyse() runs, so its 160 MB or so are not held on top of
        // what the analysis allocates.
        SampleAsset::Ptr asset;
        {
            juce::AudioBuffer<float> source (2, frames);
            source.clear();
            asset = makeAsset (source);
        }
        asset->analyse();
        EXPECT_EQ (asset->mipLevels.size(), levels) << frames;
        EXPECT_EQ (asset->overview.size(), 7u);
        // The overview is not cut down with the mip levels. It ends at seven levels, 32 * 4^6 =
        // 131072 frames per bin, though longer bins would still fit this sample.
        EXPECT_EQ (asset->overview.back().samplesPerBin, 131072);
    }
}

struct OverviewCase
{
    int length;
    int levels;
    int coarsestBinCount;
};

TEST (SampleAsset, OverviewLevelsAreFourTimesCoarserEachStep)
{
    // A further level is added while its bin is no longer than the sample: 127 frames get bins of
    // 32 alone, 128 also get one bin of 128. A sample shorter than 32 frames still gets the first
    // level.
    constexpr std::array<OverviewCase, 7> cases{{
        {1, 1, 1},
        {31, 1, 1},
        {127, 1, 4},
        {128, 2, 1},
        {1000, 3, 2},
        {131071, 6, 4},
        {300000, 7, 3},
    }};

    for (const auto& c : cases)
    {
        const auto asset = analysed (constantBuffer (1, c.length, 0.5f));
        ASSERT_EQ ((int)asset->overview.size(), c.levels) << c.length;
        int size = 32;
        for (const auto& level : asset->overview)
        {
            EXPECT_EQ (level.samplesPerBin, size);
            // Rounded up, so a partly filled last bin counts: 300000 frames in bins of 131072 make
            // 3.
            EXPECT_EQ (level.binCount, (c.length + size - 1) / size);
            EXPECT_EQ (level.minimum.size(), (size_t)level.binCount);
            size *= 4;
        }
        EXPECT_EQ (asset->overview.back().binCount, c.coarsestBinCount);
    }
}

// Channel 0: within every 32 frames one frame at +0.5, the rest at −0.25; channel 1: +0.125
// throughout. The sample ends 16 frames into a bin.
TEST (SampleAsset, OverviewBinsHoldMinimumMaximumAndRms)
{
    // 1296 frames: 40 full bins of 32 and one of 16. Bins of 32, 128 and 512 fit, hence three
    // levels.
    constexpr int length = 32 * 40 + 16;
    juce::AudioBuffer<float> source (2, length);
    for (int i = 0; i < length; ++i)
    {
        source.setSample (0, i, i % 32 == 5 ? 0.5f : -0.25f);
        source.setSample (1, i, 0.125f);
    }
    const auto asset = analysed (source);
    ASSERT_EQ (asset->overview.size(), 3u);

    // A full bin has one frame at 0.5, squared 0.25, and 31 at -0.25, squared 0.0625. The last bin
    // has 15 of those and is divided by the 16 frames it really holds, not by 32.
    const auto fullBinRms = std::sqrt ((0.25 + 31 * 0.0625) / 32.0);
    const auto lastBinRms = std::sqrt ((0.25 + 15 * 0.0625) / 16.0);
    for (const auto& level : asset->overview)
    {
        const auto bins = level.binCount;
        for (int b = 0; b < bins; ++b)
        {
            EXPECT_EQ (level.minimum[(size_t)b], -0.25f);
            EXPECT_EQ (level.maximum[(size_t)b], 0.5f);
            // Channel 1's bins follow all of channel 0's in the same array. Its minimum is 0
            // although no sample is below 0.125, because a bin's range always includes zero.
            EXPECT_EQ (level.minimum[(size_t)(bins + b)], 0.0f);
            EXPECT_EQ (level.maximum[(size_t)(bins + b)], 0.125f);
            EXPECT_NEAR (level.rms[(size_t)(bins + b)], 0.125, 1.0e-7);
        }
        EXPECT_NEAR (level.rms[0], fullBinRms, 1.0e-6) << level.samplesPerBin;
    }
    const auto& finest = asset->overview[0];
    EXPECT_NEAR (finest.rms[(size_t)finest.binCount - 1], lastBinRms, 1.0e-6);

    // The 512-frame level's last bin covers frames 1024 … 1295: eight and a half finest bins.
    const auto& coarse = asset->overview[2];
    // Those 272 frames hold 9 of the 0.5 samples and 263 others. The half-full bin has to be
    // weighted by its frame count; averaging the bins equally would give a different value.
    EXPECT_NEAR (coarse.rms[(size_t)coarse.binCount - 1], std::sqrt ((9 * 0.25 + 263 * 0.0625) / 272.0),
                 1.0e-6);
}

TEST (SampleAsset, OverviewLevelForPicksTheCoarsestThatFits)
{
    const auto asset = analysed (constantBuffer (1, 100000, 0.5f));
    ASSERT_EQ (asset->overview.size(), 6u);

    struct Case
    {
        double samplesPerPixel;
        int samplesPerBin; // 0 for none
    };
    // The bin size must not exceed the samples per pixel, and equality is enough: 128.0 picks 128
    // where 127.9 still picks 32. Below 32 no level is fine enough, and above the coarsest bin the
    // coarsest is kept.
    constexpr std::array<Case, 7> cases{{
        {31.9, 0},
        {0.0, 0},
        {-5.0, 0},
        {32.0, 32},
        {127.9, 32},
        {128.0, 128},
        {1.0e6, 32768},
    }};
    for (const auto& c : cases)
    {
        const auto* level = asset->overviewLevelFor (c.samplesPerPixel);
        EXPECT_EQ (level == nullptr ? 0 : level->samplesPerBin, c.samplesPerBin) << c.samplesPerPixel;
    }
    EXPECT_EQ (asset->overviewLevelFor (std::numeric_limits<double>::quiet_NaN()), nullptr);
}

TEST (SampleAsset, QuarterEnvelopeAveragesFourFramesOfTheMonoSum)
{
    juce::AudioBuffer<float> source (2, 11); // the last three frames are not used
    for (int i = 0; i < 11; ++i)
    {
        source.setSample (0, i, i < 4 ? 1.0f : -0.5f);
        source.setSample (1, i, i < 4 ? 0.5f : -0.25f);
    }
    auto asset = analysed (source);
    ASSERT_EQ (asset->quarterEnvelope.size(), 2u);
    // The channels are averaged, not added: (1.0 + 0.5) / 2 = 0.75. The second value stays
    // negative, so nothing is rectified.
    EXPECT_FLOAT_EQ (asset->quarterEnvelope[0], 0.75f);
    EXPECT_FLOAT_EQ (asset->quarterEnvelope[1], -0.375f);

    asset = analysed (constantBuffer (1, 8, -0.5f));
    ASSERT_EQ (asset->quarterEnvelope.size(), 2u);
    EXPECT_FLOAT_EQ (asset->quarterEnvelope[1], -0.5f);
}

// Mono, doubled by the mono sum:
//   frames  0…9  +0.5 | 10 −0.2 | 11…19 −0.5 | 20…29 +0.3 | 30…39 −0.3 | 40…44 0 | 45…49 +0.4
// Crossings: 9→10 (10 is nearer zero), 19→20 (20), 29→30 (a tie: the later, 30), 44→45 (44).
TEST (SampleAsset, FindsTheNearestZeroCrossing)
{
    juce::AudioBuffer<float> source (1, 50);
    for (int i = 0; i < 50; ++i)
    {
        const auto value = i < 10    ? 0.5f
                           : i == 10 ? -0.2f
                           : i < 20  ? -0.5f
                           : i < 30  ? 0.3f
                           : i < 40  ? -0.3f
                           : i < 45  ? 0.0f
                                     : 0.4f;
        source.setSample (0, i, value);
    }
    const auto asset = makeAsset (source);

    struct Case
    {
        int position;
        int radius;
        int expected;
    };
    // Positions are clamped to 1 … 49 before the search: -5 becomes 1, and a radius of 9 then
    // reaches the crossing at 10. A negative radius acts as 0. From 42, frames 40 and 44 are
    // equally far, and 44 wins because stepping from below zero onto zero is not a crossing, while
    // leaving zero upwards is.
    constexpr std::array<Case, 12> cases{{
        {10, 0, 10},
        {12, 5, 10},
        {15, 5, 10}, // two crossings at equal distance: the earlier side
        {16, 5, 20},
        {16, 3, 16}, // none in reach
        {35, 5, 30},
        {42, 3, 44},
        {-5, 0, 1},
        {-5, 9, 10},
        {1000, 0, 49},
        {1000, -4, 49},
        {5, std::numeric_limits<int>::max(), 10},
    }};
    for (const auto& c : cases)
        EXPECT_EQ (asset->findZeroCrossing (c.position, c.radius), c.expected)
            << c.position << " " << c.radius;

    // A single frame has no neighbour to cross to, so the position is returned as given, without
    // clamping.
    EXPECT_EQ (makeAsset (constantBuffer (1, 1, 0.5f))->findZeroCrossing (-3, 10), -3);
    // The largest radius on a signal with no crossing must neither overflow nor move the position.
    EXPECT_EQ (
        makeAsset (constantBuffer (1, 100, 0.5f))->findZeroCrossing (50, std::numeric_limits<int>::max()),
        50);
}

TEST (SampleAsset, AnalysesALoop)
{
    auto loop = test::TestSignals::drumLoop (120.0, 2, 48000.0);
    // A negative spike on the second channel, so the peak has to use absolute values and look
    // beyond channel 0.
    loop.setSample (1, 777, -0.995f);
    const auto asset = analysed (loop, 48000.0);
    EXPECT_EQ (asset->peak, 0.995f);
    EXPECT_DOUBLE_EQ (asset->bpm, 120.0);
    EXPECT_GT (asset->bpmConfidence, 0.2f);
    EXPECT_EQ (asset->onsets.hop, 512);
    // One flux value per whole hop plus one: a length of 1000 would give 1000 / 512 + 1 = 2.
    EXPECT_EQ (asset->onsets.flux.size(), (size_t)asset->length / 512 + 1);
    EXPECT_EQ (asset->mipLevels.size(), 5u);
}

} // namespace
} // namespace tsr
