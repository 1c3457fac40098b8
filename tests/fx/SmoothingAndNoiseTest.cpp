#include "FxTestSupport.h"

#include "engine/dsp/ParamSmoother.h"
#include "engine/dsp/PinkNoise.h"
#include "engine/dsp/RandomDrift.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>

namespace tsr::dsp
{
namespace
{

TEST (ParamSmoother, RampTimeIsFiveTimeConstants)
{
    struct Case
    {
        double rate;
        float seconds;
    };
    constexpr std::array cases{Case{48000.0, 0.03f}, Case{44100.0, 0.02f}, Case{192000.0, 0.05f}};

    for (const auto& c : cases)
    {
        ParamSmoother smoother;
        smoother.setRampTime (c.rate, c.seconds);
        EXPECT_EQ (smoother.coefficient, (float)std::exp (-1.0 / (0.2 * c.seconds * c.rate)));

        // A unit step is within 1 % after the ramp time, and not yet at 0.1 % a fifth earlier.
        const int rampSamples = (int)std::ceil (c.seconds * c.rate);
        smoother.advance (1.0f, (int)(0.8 * rampSamples));
        EXPECT_LT (smoother.value, 0.99f);
        smoother.advance (1.0f, rampSamples - (int)(0.8 * rampSamples));
        EXPECT_GT (smoother.value, 0.99f);
    }
}

TEST (ParamSmoother, AdvanceEqualsSingleStepsAndZeroTimeJumps)
{
    ParamSmoother a, b;
    a.setRampTime (48000.0, 0.01f);
    b.setRampTime (48000.0, 0.01f);
    a.value = b.value = 3.0f;
    a.advance (-1.0f, 16);
    for (int i = 0; i < 16; ++i)
        b.next (-1.0f);
    EXPECT_EQ (a.value, b.value);

    // Across whole glides and long rests, to the bit: the steps a settled glide skips are the
    // ones that would leave it as it is, whether it settles on its target or a step from it.
    for (const float start : {3.0f, -0.0f, 1.0f, 1.0e-3f})
        for (const float target : {-1.0f, 0.0f, -0.0f, 1.0e-3f, 0.7f, 1000.0f})
            for (const int count : {1, 16, 3000, 100000})
            {
                ParamSmoother glide, steps;
                glide.setRampTime (48000.0, 0.05f);
                steps.setRampTime (48000.0, 0.05f);
                glide.value = steps.value = start;
                glide.advance (target, count);
                for (int i = 0; i < count; ++i)
                    steps.next (target);
                EXPECT_EQ (std::bit_cast<std::uint32_t> (glide.value), std::bit_cast<std::uint32_t> (steps.value))
                    << start << " to " << target << " in " << count;
            }

    ParamSmoother instant;
    instant.value = 5.0f;
    instant.setRampTime (48000.0, 0.0f);
    EXPECT_EQ (instant.value, 5.0f); // setting the ramp leaves the value alone
    EXPECT_EQ (instant.next (2.0f), 2.0f);
}

TEST (PinkNoise, SameSeedSameSequenceAndBounded)
{
    PinkNoise a, b, other;
    other.seed = 12345u;
    bool differs = false;
    for (int i = 0; i < 100000; ++i)
    {
        const float x = a.next();
        ASSERT_EQ (x, b.next());
        differs |= x != other.next();
        ASSERT_LT (std::abs (x), 1.5f);
    }
    EXPECT_TRUE (differs);
}

// Pink noise carries equal power in every octave: four octaves from 100 Hz to 1.6 kHz agree
// within 1.5 dB.
TEST (PinkNoise, EqualPowerPerOctave)
{
    constexpr int order = 18;
    constexpr double rate = 48000.0;
    PinkNoise noise;
    test::fx::Signal s ((size_t)1 << order);
    for (auto& x : s)
        x = noise.next();

    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * s.size(), 0.0f);
    std::copy (s.begin(), s.end(), data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data());
    const double binWidth = rate / (double)s.size();

    auto octavePower = [&] (double low)
    {
        double sum = 0.0;
        for (auto b = (size_t)(low / binWidth); b < (size_t)(2 * low / binWidth); ++b)
            sum += (double)data[b] * data[b];
        return 10.0 * std::log10 (sum);
    };
    const double reference = octavePower (100.0);
    for (double low : {200.0, 400.0, 800.0})
        EXPECT_NEAR (octavePower (low), reference, 1.5) << low;
}

TEST (RandomDrift, SetupDerivesPeriodAndGlide)
{
    struct Case
    {
        double rate;
        float seconds;
        int period;
        double coefficient;
    };
    const std::array cases{
        Case{48000.0, 0.004f, 192, std::exp (-1.0 / (0.35 * 0.004f * 48000.0))},
        Case{44100.0, 0.5f, 22050, std::exp (-1.0 / (0.35 * 0.5f * 44100.0))},
        Case{48000.0, 0.0f, 1, 0.0},
        Case{48000.0, 1.0e-6f, 1, std::exp (-1.0 / (0.35 * 1.0e-6f * 48000.0))},
    };
    for (const auto& c : cases)
    {
        RandomDrift drift;
        drift.setup (c.rate, c.seconds, 77u);
        EXPECT_EQ (drift.period, c.period) << c.seconds;
        EXPECT_FLOAT_EQ (drift.coefficient, (float)c.coefficient) << c.seconds;
        EXPECT_EQ (drift.counter, 0);
        EXPECT_EQ (drift.seed, 77u);
    }
}

TEST (RandomDrift, ZeroTimeGivesANewValueEverySample)
{
    RandomDrift drift;
    drift.setup (48000.0, 0.0f, 0u);
    EXPECT_EQ (drift.seed, 0x1234567u); // a zero seed would stick

    std::set<float> seen;
    for (int i = 0; i < 1000; ++i)
    {
        const float x = drift.next();
        EXPECT_GE (x, -1.0f);
        EXPECT_LT (x, 1.0f);
        seen.insert (x);
    }
    EXPECT_GT (seen.size(), 990u);
}

// A drift of t seconds holds a target for t and glides to it without corners: the output
// stays inside [-1, 1] and moves by far less than a jump from one sample to the next.
TEST (RandomDrift, GlidesBetweenTargetsChangingEveryPeriod)
{
    RandomDrift drift;
    drift.setup (48000.0, 0.015625f, 4337u); // 750 samples
    float previous = drift.next();
    int targetChanges = 0;
    float lastTarget = drift.target;
    float maxStep = 0.0f;
    for (int i = 1; i < 48000; ++i)
    {
        const float x = drift.next();
        EXPECT_LE (std::abs (x), 1.0f);
        maxStep = std::max (maxStep, std::abs (x - previous));
        previous = x;
        if (drift.target != lastTarget)
        {
            ++targetChanges;
            EXPECT_EQ (i % 750, 0) << i;
            lastTarget = drift.target;
        }
    }
    EXPECT_EQ (targetChanges, 47999 / 750);
    EXPECT_LT (maxStep, 0.01f);
}

} // namespace
} // namespace tsr::dsp
