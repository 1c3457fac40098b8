#include "engine/dsp/DspMath.h"
#include "engine/dsp/AntiAliasedCurve.h"
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tsr::dsp
{
namespace
{
constexpr double ln2 = 0.69314718055994530942;

struct FloatCase
{
    float x;
    float expected;
};

TEST (DspMath, FastTanhHitsItsStatedPoints)
{
    constexpr std::array cases{FloatCase{1.0f, 0.7615942f},   FloatCase{0.5f, 0.4621172f},
                               FloatCase{-1.0f, -0.7615942f}, FloatCase{0.0f, 0.0f},
                               FloatCase{6.0f, 1.0f},         FloatCase{-6.0f, -1.0f},
                               FloatCase{4.98f, 1.0f},        FloatCase{-1.0e9f, -1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR (fastTanh (c.x), c.expected, 2.0e-7f) << c.x;

    EXPECT_EQ (fastTanh (std::numeric_limits<float>::quiet_NaN()), -1.0f);
}

TEST (DspMath, FastTanhStaysCloseToTanhAndMonotonic)
{
    float previous = -1.0f;
    for (float x = -6.0f; x <= 6.0f; x += 0.001f)
    {
        const float y = fastTanh (x);
        EXPECT_NEAR (y, std::tanh (x), 1.0e-4f) << x;
        EXPECT_GE (y, previous) << x;
        previous = y;
    }
}

TEST (DspMath, LogCoshIsEvenAndExactAtItsEnds)
{
    constexpr std::array<std::array<double, 2>, 5> cases{
        {{0.0, 0.0}, {10.0, 10.0 - ln2}, {-10.0, 10.0 - ln2}, {100.0, 100.0 - ln2}, {1.0, 0.43378083048302}}};
    for (const auto& c : cases)
        EXPECT_NEAR (logCosh (c[0]), c[1], 1.0e-12) << c[0];

    for (double x = -9.0; x <= 9.0; x += 0.01)
    {
        EXPECT_NEAR (logCosh (x), std::log (std::cosh (x)), 1.0e-12) << x;
        EXPECT_EQ (logCosh (x), logCosh (-x)) << x;
    }
}

// The table-driven log cosh against the exact value, worked out in long double from the
// library's own cosh and logarithm: within 2e-15 everywhere up to |x| = 9, on a grid that
// crosses every piece of the table many times and lands on the pieces' ends (multiples of
// 9/64), and an odd step so values between the grid's land too. Above 9 the formula's
// dropped term is below 1.6e-8, as before.
TEST (DspMath, LogCoshStaysWithinItsStatedBound)
{
    double worst = 0.0;
    auto check = [&worst] (double x)
    {
        const long double exact = std::log (std::cosh ((long double)x));
        const double error = std::abs ((double)((long double)logCosh (x) - exact));
        worst = std::max (worst, error);
        EXPECT_LE (error, 2.0e-15) << x;
    };
    for (int i = 0; i <= 64 * 16; ++i)
        check (9.0 * i / (64.0 * 16.0));
    for (double x = 0.0; x <= 9.0; x += 0.000731)
        check (x);
    for (double x = 9.0; x < 12.0; x += 0.01)
        EXPECT_NEAR (logCosh (x), (double)std::log (std::cosh ((long double)x)), 1.6e-8) << x;
    EXPECT_TRUE (std::isnan (logCosh (std::numeric_limits<double>::quiet_NaN())));
    RecordProperty ("worst_error", std::to_string (worst));
}

// The saturators' tanh against the exact value in long double, relative to its size: within
// 2e-15 from the smallest inputs up through the seam between its polynomial and its
// exponential (0.125, where the subtraction loses most) and on to where it is 1. An odd
// tanh, its signed zero, its limits and NaN as the library's.
TEST (DspMath, TanhPreciseStaysWithinItsStatedBound)
{
    double worst = 0.0;
    auto check = [&worst] (double x)
    {
        const long double exact = std::tanh ((long double)x);
        const double error = std::abs ((double)(((long double)tanhPrecise (x) - exact) / exact));
        worst = std::max (worst, error);
        EXPECT_LE (error, 2.0e-15) << x;
        EXPECT_EQ (tanhPrecise (-x), -tanhPrecise (x)) << x;
    };
    for (double x = 1.0e-300; x < 1.0e-3; x *= 1.37)
        check (x);
    for (double x = 0.001; x <= 24.0; x += 0.000317)
        check (x);
    for (int k = -200; k <= 200; ++k)
        check (std::nextafter (0.125, k < 0 ? 0.0 : 1.0) + k * 1.0e-15);

    constexpr double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ (tanhPrecise (infinity), 1.0);
    EXPECT_EQ (tanhPrecise (-infinity), -1.0);
    EXPECT_TRUE (std::signbit (tanhPrecise (-0.0)));
    EXPECT_TRUE (std::isnan (tanhPrecise (std::numeric_limits<double>::quiet_NaN())));
    RecordProperty ("worst_error", std::to_string (worst));
}

TSR_FUSED_VECTORS [[gnu::noinline]] void tanhPreciseWithFma (const double* in, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = tanhPrecise (in[i]);
}

// Inlined into a loop compiled with FMA, the polynomial must round as it does without: the
// saturators' single and paired forms, and their plain and fused builds, share its bits.
TEST (DspMath, TanhPreciseRoundsAlikeWithAndWithoutFma)
{
    if (!useFusedVectors())
        GTEST_SKIP() << "no FMA on this processor";
    std::vector<double> in;
    for (double x = 1.0e-12; x < 30.0; x *= 1.0007)
        in.insert (in.end(), {x, -x});
    std::vector<double> fused (in.size());
    tanhPreciseWithFma (in.data(), fused.data(), (int)in.size());
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (std::bit_cast<std::uint64_t> (fused[i]), std::bit_cast<std::uint64_t> (tanhPrecise (in[i])))
            << in[i];
}

TEST (DspMath, Hermite4InterpolatesLikeCatmullRom)
{
    struct Case
    {
        float xm1, x0, x1, x2, t, expected;
    };
    constexpr std::array cases{
        Case{0.0f, 1.0f, 2.0f, 3.0f, 0.25f, 1.25f}, // a straight line is reproduced
        Case{5.0f, 7.0f, 9.0f, 11.0f, 0.5f, 8.0f},   Case{1.0f, 1.0f, 1.0f, 1.0f, 0.3f, 1.0f},
        Case{0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5625f}, // the midpoint weights are -1/16, 9/16, 9/16, -1/16
        Case{0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5625f}, Case{4.0f, -2.0f, 3.0f, 8.0f, 0.0f, -2.0f},
        Case{4.0f, -2.0f, 3.0f, 8.0f, 1.0f, 3.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (hermite4 (c.xm1, c.x0, c.x1, c.x2, c.t), c.expected, 1.0e-6f);
}

TEST (DspMath, OnePoleCoefficientIsExpOfMinusOneOverTimeTimesRate)
{
    struct Case
    {
        float seconds;
        double rate;
        double expected;
    };
    const std::array cases{Case{0.01f, 48000.0, std::exp (-1.0 / (0.01f * 48000.0))},
                           Case{0.004f, 176400.0, std::exp (-1.0 / (0.004f * 176400.0))},
                           Case{1.0f, 1.0, std::exp (-1.0)}, Case{0.0f, 48000.0, 0.0},
                           Case{-1.0f, 48000.0, 0.0}};
    for (const auto& c : cases)
        EXPECT_EQ (onePoleCoefficient (c.seconds, c.rate), (float)c.expected) << c.seconds;
}

// The anti-aliased tanh averages the curve over each step: for a slow ramp it equals tanh at
// the step's midpoint; for a tiny step it falls back to the curve itself at the midpoint.
TEST (DspMath, AntiAliasedCurveAveragesTheCurveOverEachStep)
{
    AntiAliasedCurve memory;
    auto curve = [] (double u) { return std::tanh (u); };
    auto integral = [] (double u) { return logCosh (u); };

    for (double u = 0.0; u < 3.0; u += 0.01)
    {
        const double y = memory.process (u, curve, integral);
        if (u > 0.0)
        {
            EXPECT_NEAR (y, std::tanh (u - 0.005), 1.0e-5) << u;
        }
    }

    const double held = memory.previousInput;
    EXPECT_NEAR (memory.process (held + 1.0e-6, curve, integral), std::tanh (held + 0.5e-6), 1.0e-12);

    memory.reset();
    EXPECT_EQ (memory.previousInput, 0.0);
    EXPECT_EQ (memory.previousIntegral, 0.0);
}

} // namespace
} // namespace tsr::dsp
