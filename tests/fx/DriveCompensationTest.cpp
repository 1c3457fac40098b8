/*
 * Checks the make-up gains from driveCompensation and bandCompensation against RMS ratios worked
 * out independently. One test pins fixed values per model and drive, a second compares curves
 * rebuilt here as lambdas with denseRatio at several drives, and a third covers band drives below
 * one. The lambdas restate the engine's curves, so a change to a curve there has to be repeated
 * here.
 */
#include "engine/dsp/DriveCompensation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tsr::dsp
{
namespace
{

/** The same RMS ratio from a densely sampled period and the exact tanh, as a check that
    owes nothing to the 32-point table or the rational tanh. Thirty-two points sample a
    nearly square wave a little coarsely, hence 1.5 % at the highest drives. */
template <typename Curve>
double denseRatio (double inputPeak, Curve&& curve)
{
    constexpr int points = 8192;
    double in = 0.0, out = 0.0;
    for (int j = 0; j < points; ++j)
    {
        const double s = std::sin (2.0 * std::numbers::pi * (j + 0.5) / points);
        in += std::pow (inputPeak * s, 2.0);
        // The curve gets the unit sine, not one scaled by inputPeak, so each lambda applies its
        // own peak and drive.
        out += std::pow (curve (s), 2.0);
    }
    return std::sqrt (in / out);
}

TEST (DriveCompensation, StatedValues)
{
    struct Case
    {
        int model;
        float drive;
        float expected;
        // Zero demands the exact value.
        float tolerance;
    };
    constexpr std::array cases{
        Case{3, 1.0f, 0.2375f, 1.0e-5f}, // an unclipped sine of peak 1 against the 0.25 reference
        Case{3, 4.0f, 0.178f, 0.001f},   Case{0, 1.0f, 0.887f, 0.001f}, Case{2, 1.0f, 1.0f, 0.0f},
        Case{2, 63.0f, 1.0f, 0.0f},      Case{4, 1.0f, 1.0f, 0.0f},     Case{4, 63.0f, 1.0f, 0.0f},
        Case{3, 0.0f, 0.95f, 0.0f}, // nothing comes out: full make-up is not attempted
    };
    for (const auto& c : cases)
        EXPECT_NEAR (driveCompensation (c.model, c.drive), c.expected, c.tolerance)
            << c.model << " " << c.drive;
}

TEST (DriveCompensation, MatchesTheContinuousRmsRatio)
{
    // Drives are linear gains; 63.1 is about 36 dB.
    for (double drive : {1.0, 2.0, 8.0, 63.1})
    {
        const double warmth =
            denseRatio (0.25, [&] (double s) { return std::tanh (1.15 * 0.25 * drive * s); });
        EXPECT_NEAR (driveCompensation (0, (float)drive), warmth, 0.015 * warmth) << drive;

        const double thick = denseRatio (0.25,
                                         [&] (double s)
                                         {
                                             const double h = 0.25 * drive * s;
                                             // The halves meet at h = -0.12 with value 0 and slope
                                             // 1, but the lower one saturates at -2 instead of 1.
                                             const double o = h >= -0.12 ? std::tanh (h + 0.12)
                                                                         : 2.0 * std::tanh (0.5 * (h + 0.12));
                                             // Takes off the bias, so that silence gives zero.
                                             return o - std::tanh (0.12);
                                         });
        EXPECT_NEAR (driveCompensation (1, (float)drive), thick, 0.015 * thick) << drive;

        // The clamp sees a sine of peak 1 while the input counts as 0.25: at drive 1 nothing clips
        // and the result is 0.95 × 0.25 = 0.2375.
        const double dist =
            0.95 * denseRatio (0.25, [&] (double s) { return std::clamp (drive * s, -1.0, 1.0); });
        EXPECT_NEAR (driveCompensation (3, (float)drive), dist, 0.015 * dist) << drive;

        const double top = denseRatio (0.1,
                                       [&] (double s)
                                       {
                                           // The clamp has to come first, as the cubic peaks at v
                                           // = 1 with 2/3 and would fall again beyond it.
                                           const double v = std::clamp (0.1 * drive * s, -1.0, 1.0);
                                           return (v - v * v * v / 3.0) / drive;
                                       });
        EXPECT_NEAR (bandCompensation (2, (float)drive), top, 0.015 * top) << drive;

        const double low =
            denseRatio (0.175, [&] (double s) { return std::tanh (0.175 * drive * s) / drive; });
        EXPECT_NEAR (bandCompensation (0, (float)drive), low, 0.015 * low) << drive;
    }
}

TEST (DriveCompensation, BandDrivesBelowOneCountAsOne)
{
    // Exact equality, and over all four types, whereas the continuous comparison reaches only
    // types 0 and 2.
    for (int type = 0; type < 4; ++type)
        for (float drive : {0.0f, 0.3f, 0.99f})
            EXPECT_EQ (bandCompensation (type, drive), bandCompensation (type, 1.0f)) << type << " " << drive;
}

} // namespace
} // namespace tsr::dsp
