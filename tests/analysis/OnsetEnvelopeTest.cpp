#include "engine/analysis/OnsetEnvelope.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tsr
{
namespace
{
OnsetEnvelope envelopeOf (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return computeOnsetEnvelope (buffer.getArrayOfReadPointers(), buffer.getNumChannels(),
                                 buffer.getNumSamples(), sampleRate);
}

int firstRisingFrame (const std::vector<float>& flux)
{
    for (size_t q = 0; q < flux.size(); ++q)
        if (flux[q] > 0.0f)
            return (int)q;
    return -1;
}

struct SizeCase
{
    double sampleRate;
    int hop;
    int fftSize;
};

// An impulse at frame 10000 of silence first shows in the frame whose window, q × hop − N/2 up
// to q × hop + N/2, reaches it; which frame that is tells both the hop and the transform size.
TEST (OnsetEnvelope, HopAndTransformSizeFollowTheRate)
{
    constexpr std::array<SizeCase, 6> cases{{
        {22050.0, 512, 2048},
        {44100.0, 512, 2048},
        {48000.0, 512, 2048},
        {66000.0, 512, 2048},
        {88200.0, 1024, 4096},
        {96000.0, 1024, 4096},
    }};
    constexpr int impulseAt = 10000;

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> buffer (1, 30000);
        buffer.clear();
        buffer.setSample (0, impulseAt, 1.0f);

        const auto onsets = envelopeOf (buffer, c.sampleRate);
        EXPECT_EQ (onsets.hop, c.hop) << c.sampleRate;
        EXPECT_DOUBLE_EQ (onsets.frameRate, c.sampleRate / c.hop);
        EXPECT_EQ (onsets.flux.size(), (size_t)(30000 / c.hop + 1));

        const auto firstFrame = (impulseAt - c.fftSize / 2) / c.hop + 1;
        EXPECT_EQ (firstRisingFrame (onsets.flux), firstFrame) << c.sampleRate;
        EXPECT_EQ (firstRisingFrame (onsets.highFlux), firstFrame) << c.sampleRate;
    }
}

struct LengthCase
{
    int numSamples;
    size_t frames;
};

TEST (OnsetEnvelope, HasOneFramePerHopPlusOne)
{
    constexpr std::array<LengthCase, 5> cases{{{0, 0}, {1, 1}, {511, 1}, {512, 2}, {1000, 2}}};

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> buffer (2, c.numSamples);
        buffer.clear();
        const auto onsets = envelopeOf (buffer, 44100.0);
        EXPECT_EQ (onsets.hop, 512);
        EXPECT_DOUBLE_EQ (onsets.frameRate, 44100.0 / 512.0);
        EXPECT_EQ (onsets.flux.size(), c.frames) << c.numSamples;
        EXPECT_EQ (onsets.highFlux.size(), c.frames);
        EXPECT_EQ (onsets.rms.size(), c.frames);
    }
}

TEST (OnsetEnvelope, SilenceStaysZero)
{
    juce::AudioBuffer<float> buffer (2, 44100);
    buffer.clear();
    const auto onsets = envelopeOf (buffer, 44100.0);

    for (size_t q = 0; q < onsets.flux.size(); ++q)
    {
        EXPECT_EQ (onsets.flux[q], 0.0f);
        EXPECT_EQ (onsets.highFlux[q], 0.0f);
        EXPECT_EQ (onsets.rms[q], 0.0f);
    }
}

// A constant level a: each frame sums the hop − 1 samples nearest its centre, then divides by
// the hop, so the rms is a × √(511 / 512) away from the ends.
TEST (OnsetEnvelope, RmsCoversTheSamplesAroundTheCentre)
{
    juce::AudioBuffer<float> buffer (2, 20000);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, 0.25f);
        buffer.setSample (1, i, 0.75f); // the mean of the channels is 0.5
    }
    const auto onsets = envelopeOf (buffer, 44100.0);

    const auto expected = 0.5 * std::sqrt (511.0 / 512.0);
    for (size_t q = 1; q + 1 < onsets.rms.size(); ++q)
        EXPECT_NEAR (onsets.rms[q], expected, 1.0e-6) << q;

    // Frame 0 is centred on sample 0: only it and the 255 samples after it are inside the sample.
    EXPECT_NEAR (onsets.rms[0], 0.5 * std::sqrt (256.0 / 512.0), 1.0e-6);
}

// Low tone burst at 0.5 s, high tone burst at 1.5 s: both are change over the whole band, only
// the second one above 4 kHz.
TEST (OnsetEnvelope, HighBandSeesOnlyHighChanges)
{
    constexpr double rate = 44100.0;
    juce::AudioBuffer<float> buffer (1, 2 * (int)rate);
    buffer.clear();
    const auto addBurst = [&buffer] (int from, double hertz)
    {
        for (int i = 0; i < 4410; ++i)
            buffer.setSample (0, from + i,
                              0.5f *
                                  (float)std::sin (2.0 * juce::MathConstants<double>::pi * hertz * i / rate));
    };
    addBurst (22050, 300.0);
    addBurst (66150, 9000.0);

    const auto onsets = envelopeOf (buffer, rate);
    const auto maxOver = [] (const std::vector<float>& values, int from, int to)
    {
        float m = 0.0f;
        for (int q = from; q < to; ++q)
            m = std::max (m, values[(size_t)q]);
        return m;
    };
    const int lowFrames[] = {22050 / 512 - 3, 22050 / 512 + 3};
    const int highFrames[] = {66150 / 512 - 3, 66150 / 512 + 3};

    EXPECT_GT (maxOver (onsets.flux, lowFrames[0], lowFrames[1]), 0.2f);
    EXPECT_GT (maxOver (onsets.flux, highFrames[0], highFrames[1]), 0.2f);
    EXPECT_FLOAT_EQ (maxOver (onsets.highFlux, highFrames[0], highFrames[1]), 1.0f);
    EXPECT_LT (maxOver (onsets.highFlux, lowFrames[0], lowFrames[1]), 0.2f);
}

/** The flux and high-band flux worked out the long way, frame by frame: the channels'
    mean under a periodic Hann window, JUCE's transform, log (1 + 100 |X[k]|) with std::log
    for bins 1 … N/2, the rises summed over all of them and over those from ⌈N × 4000 / rate⌉
    up, each vector divided by its peak. */
struct DirectFlux
{
    std::vector<float> flux, highFlux;
};

DirectFlux directFlux (const juce::AudioBuffer<float>& buffer, double rate, int order, int hop)
{
    const int size = 1 << order, half = size / 2;
    const int frames = buffer.getNumSamples() / hop + 1;
    const int highBand = (int)std::ceil (size * 4000.0 / rate);
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t)size * 2), previous ((size_t)half + 1, 0.0f);
    DirectFlux out{std::vector<float> ((size_t)frames), std::vector<float> ((size_t)frames)};
    for (int q = 0; q < frames; ++q)
    {
        std::fill (data.begin(), data.end(), 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const int t = q * hop - half + i;
            if (t < 0 || t >= buffer.getNumSamples())
                continue;
            const float mono = (buffer.getSample (0, t) + buffer.getSample (1, t)) * 0.5f;
            data[(size_t)i] =
                mono * (float)(0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));
        }
        fft.performFrequencyOnlyForwardTransform (data.data(), true);
        double flux = 0.0, highFlux = 0.0;
        for (int k = 1; k <= half; ++k)
        {
            const float m = std::log (1.0f + 100.0f * data[(size_t)k]);
            const float rise = m - previous[(size_t)k];
            previous[(size_t)k] = m;
            if (rise > 0.0f)
            {
                flux += rise;
                if (k >= highBand)
                    highFlux += rise;
            }
        }
        out.flux[(size_t)q] = (float)flux;
        out.highFlux[(size_t)q] = (float)highFlux;
    }
    for (auto* values : {&out.flux, &out.highFlux})
    {
        const float peak = *std::max_element (values->begin(), values->end());
        for (auto& v : *values)
            v /= peak;
    }
    return out;
}

// The envelope against the direct computation on a signal where each part of the formula
// shows: a DC step (which only bin 0 would count), a tone on the first high-band bin turning
// on, a tone far above it, and a quiet noise floor so every bin has a level. Two rates cover
// both transform sizes, and the first-high-band bin lies on the band edge of each.
TEST (OnsetEnvelope, MatchesADirectComputationFrameByFrame)
{
    struct Case
    {
        double rate;
        int order, hop;
    };
    for (const auto& c : {Case{44100.0, 11, 512}, Case{96000.0, 12, 1024}})
    {
        const int size = 1 << c.order;
        const int frames = (int)c.rate;
        const double edgeBin = std::ceil (size * 4000.0 / c.rate);
        juce::AudioBuffer<float> buffer (2, frames);
        std::uint32_t noise = 0x13579bdu;
        for (int i = 0; i < frames; ++i)
        {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const auto tone = [&] (double bin, int from) {
                return i < from ? 0.0
                                : 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * bin * i / size);
            };
            const double x = 0.001 * ((double)noise / 2147483648.0 - 1.0) + (i >= frames / 4 ? 0.3 : 0.0) +
                             tone (edgeBin, frames / 2) + tone (edgeBin * 2.5, 3 * frames / 4);
            // The mean of the two channels is x; their difference must cancel.
            const double side = 0.05 * std::sin (0.01 * i);
            buffer.setSample (0, i, (float)(x + side));
            buffer.setSample (1, i, (float)(x - side));
        }

        const auto onsets = envelopeOf (buffer, c.rate);
        const auto expected = directFlux (buffer, c.rate, c.order, c.hop);
        ASSERT_EQ (onsets.flux.size(), expected.flux.size());
        for (size_t q = 0; q < expected.flux.size(); ++q)
        {
            EXPECT_NEAR (onsets.flux[q], expected.flux[q], 2.0e-4) << c.rate << " Hz, frame " << q;
            EXPECT_NEAR (onsets.highFlux[q], expected.highFlux[q], 2.0e-4) << c.rate << " Hz, frame " << q;
        }
    }
}

TEST (OnsetEnvelope, NormalisesOnlyAPositivePeak)
{
    struct Case
    {
        std::vector<float> values;
        std::vector<float> expected;
    };
    const std::array<Case, 6> cases{{
        {{1.0f, 2.0f, 4.0f}, {0.25f, 0.5f, 1.0f}},
        {{-2.0f, 4.0f}, {-0.5f, 1.0f}},
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
        {{-1.0f, -3.0f}, {-1.0f, -3.0f}},
        {{1.0e-10f}, {1.0e-10f}},
        {{}, {}},
    }};

    for (const auto& c : cases)
    {
        auto values = c.values;
        normaliseToPeak (values);
        ASSERT_EQ (values.size(), c.expected.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ (values[i], c.expected[i]);
    }
}

// Bad samples are read as silence; missing channels or a bad rate still give a defined result.
TEST (OnsetEnvelope, BadInputGivesAFiniteEnvelope)
{
    constexpr float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()};
    for (const auto value : bad)
    {
        auto buffer = test::TestSignals::clickLoop (120.0, 4, 44100.0, 2);
        for (int i = 3000; i < 3100; ++i)
            buffer.setSample (1, i, value);

        const auto onsets = envelopeOf (buffer, 44100.0);
        for (size_t q = 0; q < onsets.flux.size(); ++q)
        {
            ASSERT_TRUE (std::isfinite (onsets.flux[q]) && std::isfinite (onsets.highFlux[q]) &&
                         std::isfinite (onsets.rms[q]))
                << value << " frame " << q;
        }
    }

    const float* none[] = {nullptr};
    EXPECT_TRUE (computeOnsetEnvelope (none, 1, 100, 44100.0).flux.empty());
    EXPECT_TRUE (computeOnsetEnvelope (nullptr, 2, 100, 44100.0).flux.empty());
    EXPECT_TRUE (computeOnsetEnvelope (none, 0, 100, 44100.0).flux.empty());
    EXPECT_TRUE (computeOnsetEnvelope (none, 1, -5, 44100.0).flux.empty());

    for (const auto rate : {0.0, -44100.0, (double)std::numeric_limits<float>::quiet_NaN()})
    {
        const auto buffer = test::TestSignals::clickLoop (120.0, 2, 44100.0);
        const auto onsets = envelopeOf (buffer, rate);
        EXPECT_EQ (onsets.hop, 512);
        EXPECT_EQ (onsets.flux.size(), (size_t)buffer.getNumSamples() / 512 + 1);
        EXPECT_EQ (*std::max_element (onsets.highFlux.begin(), onsets.highFlux.end()), 0.0f);
    }
}

} // namespace
} // namespace tsr
