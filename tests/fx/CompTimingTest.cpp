#include "CompTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{
namespace
{
using namespace test::fx;

int frameAt (double seconds)
{
    return (int)std::lround (seconds * compRate);
}

/** Time constant of an exponential approach, from its remaining distance at two times. */
double timeConstant (double distance1, double distance2, double seconds1, double seconds2)
{
    return (seconds2 - seconds1) / std::log (distance1 / distance2);
}

/*  A loud key starts at 0 and stops at `stop`:

        key   ____|########################|________
        gain  ----\__ attack ______________/-- release --

    DENSITY's gain state moves with its own time constants once the 20 ms mean square has
    settled: attack + 8 ms down, the release time up. Amount 0 keeps the lift out of the way. */
// GLUE works out its meter's decibels once per block, from the block's largest gain divisor:
// the logarithm rises with the divisor, so that is the largest of the per-sample reductions.
// Checked against the same compressor fed one frame per block, where the meter is the
// reduction of that frame alone: over each long block the meter is exactly the largest of
// those, and the audio is the same sample for sample.
TEST (CompTiming, GlueMeterIsTheLargestReductionOfTheBlock)
{
    constexpr int block = 256, blocks = 24;
    Signal left ((size_t)(block * blocks)), right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float level = (i / 2000) % 2 == 0 ? 0.9f : 0.05f; // loud and quiet stretches
        left[i] = level * std::sin (0.031f * (float)i);
        right[i] = level * std::sin (0.047f * (float)i);
    }
    const auto row = compRow ({CompModule::glue, 2, 0.8f});
    const FxTransport transport{compRate, 120.0, 0.0f};

    auto whole = preparedComp(), single = preparedComp();
    auto leftSingle = left, rightSingle = right;
    for (int b = 0; b < blocks; ++b)
    {
        const auto start = (size_t)(b * block);
        whole->process (left.data() + start, right.data() + start, block, row.data(), &transport);
        float largest = 0.0f;
        for (size_t i = start; i < start + block; ++i)
        {
            single->process (leftSingle.data() + i, rightSingle.data() + i, 1, row.data(), &transport);
            largest = std::max (largest, single->getGainReduction());
        }
        EXPECT_EQ (whole->getGainReduction(), largest) << "block " << b;
    }
    EXPECT_EQ (left, leftSingle);
    EXPECT_EQ (right, rightSingle);
    EXPECT_GT (whole->getGainReduction(), 0.0f);
}

TEST (CompTiming, DensityAttackAndReleaseTimeConstants)
{
    struct Case
    {
        float attackMs;
        float releaseMs;
    };
    constexpr std::array cases{Case{30.0f, 300.0f}, Case{30.0f, 1000.0f}, Case{25.0f, 120.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "attack " << c.attackMs << " release " << c.releaseMs);
        const CompSetting setting{CompModule::density, 2, 0.0f, 0.0f, 0.0f, c.attackMs, c.releaseMs};
        const double stop = 1.0;
        const auto trace = reductionTrace (
            *preparedComp(), compRow (setting),
            nyquistKey (frameAt (stop + 0.25 + 2.0 * c.releaseMs / 1000.0), 1.0f, 0, frameAt (stop)));

        // A 0 dBFS key reads 10 log10 (2) dB, over the −6 dB threshold, at 4:1.
        const double over = 10.0 * std::log10 (2.0) + 6.0;
        const double settled = over - over / 4.0;
        ASSERT_NEAR (trace[(size_t)frameAt (stop) - 1], settled, 0.01);

        const double tauA = (c.attackMs + 8.0) / 1000.0;
        const double a1 = 0.15, a2 = a1 + 2.0 * tauA;
        EXPECT_NEAR (timeConstant (settled - trace[(size_t)frameAt (a1)],
                                   settled - trace[(size_t)frameAt (a2)], a1, a2),
                     tauA, 0.02 * tauA);

        // The level has fallen out of the knee 0.15 s after the stop; from there the
        // reduction decays purely.
        const double tauR = c.releaseMs / 1000.0;
        const double r1 = stop + 0.15, r2 = r1 + 2.0 * tauR;
        EXPECT_NEAR (timeConstant (trace[(size_t)frameAt (r1)], trace[(size_t)frameAt (r2)], r1, r2), tauR,
                     0.01 * tauR);
    }
}

/*  CRISP at an onset:

        key    ____|#############################
        onset      |<- o > 0.5 ->|
        hold       |<------ o > 0.5, then attack + 5 ms ------>|
        gain   ---------------------------------------------- \__ attack (at least 1 ms)

    The reduction cannot grow until the hold has run out; then it approaches its target with
    the attack time constant. */
TEST (CompTiming, CrispHoldsOffThenAttacks)
{
    struct Case
    {
        float attackMs;
        double tauMs;
    };
    constexpr std::array cases{Case{30.0f, 30.0}, Case{20.0f, 20.0}, Case{0.02f, 1.0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "attack " << c.attackMs);
        const CompSetting setting{CompModule::crisp, 0, 0.4f, 0.0f, 0.0f, c.attackMs, 250.0f};
        const int start = frameAt (0.1);
        const auto trace = reductionTrace (*preparedComp(), compRow (setting),
                                           nyquistKey (frameAt (0.8), 1.0f, start, frameAt (0.8)));

        const int hold = (int)((c.attackMs / 1000.0 + 0.005) * compRate);
        for (int i = start; i < start + hold; ++i)
            ASSERT_EQ (trace[(size_t)i], 0.0f) << "frame " << i - start << " after the onset";

        const double settled = 16.0 * 2.0 / 3.0; // 0 dBFS, threshold −16 dB, 3:1
        const auto released =
            std::find_if (trace.begin() + start, trace.end(), [] (float r) { return r > 0.0f; });
        ASSERT_NE (released, trace.end());
        const double heldFor = (double)(released - trace.begin() - start) / compRate;
        EXPECT_GE (heldFor, (double)hold / compRate);
        EXPECT_LT (heldFor, (double)hold / compRate + 0.015); // the onset itself lasts about 11 ms

        const double tau = c.tauMs / 1000.0;
        const double t1 = heldFor + 0.1 + 0.015, t2 = t1 + 2.0 * tau;
        const auto distance = [&] (double t) { return settled - trace[(size_t)(start + frameAt (t))]; };
        if (tau > 0.005)
            EXPECT_NEAR (timeConstant (distance (t1), distance (t2), t1, t2), tau, 0.02 * tau);
        else
            EXPECT_NEAR (distance (heldFor + 0.05), 0.0, 0.01); // the level follower's 5 ms dominates
    }
}

TEST (CompTiming, CrispReleaseTimeConstant)
{
    for (const float releaseMs : {60.0f, 400.0f})
    {
        SCOPED_TRACE (testing::Message() << "release " << releaseMs);
        const CompSetting setting{CompModule::crisp, 0, 0.4f, 0.0f, 0.0f, 1.0f, releaseMs};
        const double stop = 0.5;
        const auto trace =
            reductionTrace (*preparedComp(), compRow (setting),
                            nyquistKey (frameAt (stop + 8.0 * releaseMs / 1000.0), 1.0f, 0, frameAt (stop)));
        // The level envelope falls 8.7 dB per time constant; 19 dB later it is out of the
        // knee and the target stays 0.
        const double tau = releaseMs / 1000.0;
        const double r1 = stop + 3.0 * tau, r2 = r1 + 2.0 * tau;
        EXPECT_NEAR (timeConstant (trace[(size_t)frameAt (r1)], trace[(size_t)frameAt (r2)], r1, r2), tau,
                     0.01 * tau);
    }
}

/*  The feedback models' recovery is programme dependent, but every part of it scales with the
    release control: PUNCH and CHARACTER directly, GLUE through its release scale w. The time
    from the key's stop until half the reduction is gone scales alike. */
TEST (CompTiming, FeedbackRecoveryScalesWithRelease)
{
    struct Case
    {
        int model;
        float shortMs;
        float longMs;
        double expectedRatio;
        double tolerance;
    };
    constexpr std::array cases{
        Case{CompModule::punch, 200.0f, 800.0f, 4.0, 0.04},
        Case{CompModule::character, 100.0f, 1000.0f, 10.0, 0.04},
        Case{CompModule::glue, 125.0f, 500.0f, 4.0, 0.1}, // w 0.5 and 2; the 8 ms first stage does not scale
        Case{CompModule::glue, 1000.0f, 1200.0f, 1.0, 0.01}, // w is capped at 3 (1200 ms would be 4.8)
        Case{CompModule::glue, 30.0f, 100.0f, 1.0, 0.01},    // and held at 0.4 below 100 ms
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "model " << c.model);
        const auto halfTime = [&] (float releaseMs)
        {
            const CompSetting setting{c.model, 0, 0.6f, 0.0f, 0.0f, 0.5f, releaseMs};
            const double stop = 6.0;
            const auto trace = reductionTrace (*preparedComp(), compRow (setting),
                                               nyquistKey (frameAt (stop + 12.0), 1.0f, 0, frameAt (stop)));
            const float before = trace[(size_t)frameAt (stop) - 1];
            EXPECT_GT (before, 3.0f);
            const auto half = std::find_if (trace.begin() + frameAt (stop), trace.end(),
                                            [&] (float r) { return r < 0.5f * before; });
            return (double)(half - trace.begin() - frameAt (stop)) / compRate;
        };
        EXPECT_NEAR (halfTime (c.longMs) / halfTime (c.shortMs), c.expectedRatio,
                     c.tolerance * c.expectedRatio);
    }
}

} // namespace
} // namespace tsr::dsp
