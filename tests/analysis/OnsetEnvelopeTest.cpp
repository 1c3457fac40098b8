#include "engine/analysis/OnsetEnvelope.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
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
