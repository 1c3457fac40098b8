#include "engine/analysis/TempoEstimate.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace tsr
{
namespace tempo_estimate_test
{
using test::TestSignals;

TempoEstimate tempoOf (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const auto onsets = computeOnsetEnvelope (buffer.getArrayOfReadPointers(), buffer.getNumChannels(),
                                              buffer.getNumSamples(), sampleRate);
    return estimateTempo (onsets, sampleRate, buffer.getNumSamples());
}

struct LoopCase
{
    double bpm;
    int bars;
    double sampleRate;
};

// Loops a whole number of bars long: the bar snap makes the answer the exact tempo the loop was
// built at, rounded to 0.01.
TEST (TempoEstimate, FindsTheExactTempoOfWholeBarLoops)
{
    constexpr std::array<LoopCase, 9> cases{{
        {90.0, 2, 44100.0},
        {100.0, 4, 48000.0},
        {120.0, 4, 44100.0},
        {123.4, 2, 44100.0},
        {128.0, 8, 44100.0},
        {140.0, 4, 96000.0},
        {97.25, 4, 48000.0},
        {120.0, 1, 44100.0},
        {110.0, 2, 88200.0},
    }};

    for (const auto& c : cases)
    {
        for (const bool drums : {false, true})
        {
            const auto loop = drums ? TestSignals::drumLoop (c.bpm, c.bars, c.sampleRate)
                                    : TestSignals::clickLoop (c.bpm, c.bars * 4, c.sampleRate);
            const auto estimate = tempoOf (loop, c.sampleRate);
            const auto exact =
                std::round (c.bars * 240.0 * c.sampleRate / loop.getNumSamples() * 100.0) * 0.01;
            EXPECT_DOUBLE_EQ (estimate.bpm, exact) << c.bpm << (drums ? " drums" : " clicks");
            EXPECT_NEAR (estimate.bpm, c.bpm, 0.011);
            EXPECT_GT (estimate.confidence, 0.2f);
            EXPECT_LE (estimate.confidence, 1.0f);
        }
    }
}

// Loops that stop half-way through a bar get no bar snap: the candidate search alone must land
// near the tempo.
TEST (TempoEstimate, FindsTheTempoOfLoopsOffTheBar)
{
    constexpr std::array<LoopCase, 4> cases{{
        {93.7, 0, 44100.0},
        {118.0, 0, 44100.0},
        {131.3, 0, 48000.0},
        {145.0, 0, 96000.0},
    }};

    for (const auto& c : cases)
    {
        const auto loop = TestSignals::clickLoop (c.bpm, 18, c.sampleRate);
        const auto estimate = tempoOf (loop, c.sampleRate);
        EXPECT_NEAR (estimate.bpm, c.bpm, 0.005 * c.bpm) << c.bpm;
        EXPECT_NEAR (estimate.bpm * 100.0, std::round (estimate.bpm * 100.0), 1.0e-6);
    }
}

// Clicks at 120 BPM: below 1.2 s there is no tempo at all.
TEST (TempoEstimate, ShortSamplesHaveNoTempo)
{
    constexpr double rate = 44100.0;
    for (const auto seconds : {0.5, 1.19})
    {
        auto loop = TestSignals::clickLoop (120.0, 4, rate);
        loop.setSize (1, (int)(seconds * rate), true);
        const auto estimate = tempoOf (loop, rate);
        EXPECT_EQ (estimate.bpm, 0.0) << seconds;
        EXPECT_EQ (estimate.confidence, 0.0f);
    }

    auto loop = TestSignals::clickLoop (120.0, 4, rate);
    loop.setSize (1, (int)(1.2 * rate) + 1, true);
    EXPECT_GT (tempoOf (loop, rate).bpm, 0.0);
}

TEST (TempoEstimate, SilenceAndOneShotsHaveNoTempo)
{
    constexpr double rate = 44100.0;
    juce::AudioBuffer<float> buffer (2, 5 * (int)rate);
    buffer.clear();
    auto estimate = tempoOf (buffer, rate);
    EXPECT_EQ (estimate.bpm, 0.0);
    EXPECT_EQ (estimate.confidence, 0.0f);

    // One hit repeats at no lag within a bar: every candidate scores zero.
    TestSignals::addHit (buffer, 10000, rate);
    estimate = tempoOf (buffer, rate);
    EXPECT_EQ (estimate.bpm, 0.0);
    EXPECT_EQ (estimate.confidence, 0.0f);
}

TEST (TempoEstimate, BadInputHasNoTempo)
{
    const auto loop = TestSignals::clickLoop (120.0, 8, 44100.0);
    const auto onsets =
        computeOnsetEnvelope (loop.getArrayOfReadPointers(), 1, loop.getNumSamples(), 44100.0);

    for (const auto rate : {0.0, -44100.0, (double)std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()})
        EXPECT_EQ (estimateTempo (onsets, rate, loop.getNumSamples()).bpm, 0.0) << rate;

    EXPECT_EQ (estimateTempo (onsets, 44100.0, -1).bpm, 0.0);
    EXPECT_EQ (estimateTempo (OnsetEnvelope{}, 44100.0, loop.getNumSamples()).bpm, 0.0);

    // Fewer than 64 frames, however long the sample claims to be.
    auto shortEnvelope = onsets;
    shortEnvelope.flux.resize (63);
    shortEnvelope.highFlux.resize (63);
    EXPECT_EQ (estimateTempo (shortEnvelope, 44100.0, loop.getNumSamples()).bpm, 0.0);

    // An envelope poisoned by a value that is not a number.
    auto poisoned = onsets;
    poisoned.flux[40] = std::numeric_limits<float>::quiet_NaN();
    const auto estimate = estimateTempo (poisoned, 44100.0, loop.getNumSamples());
    EXPECT_EQ (estimate.bpm, 0.0);
    EXPECT_EQ (estimate.confidence, 0.0f);
}

} // namespace tempo_estimate_test
} // namespace tsr
