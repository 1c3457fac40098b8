#include "FxTestSupport.h"

#include "engine/dsp/ExciterModule.h"
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tsr::dsp
{
namespace exciter_module_test
{
using namespace test::fx;

constexpr double rate = 48000.0;
constexpr int frames = 48000;

Signal runExciter (const Signal& input, const ParamRow& params, double sampleRate = rate)
{
    ExciterModule exciter;
    exciter.prepare (sampleRate, 512);
    return processMono (exciter, input, params, 512, sampleRate);
}

/** What the exciter added to the input. */
Signal addition (const Signal& input, const Signal& output)
{
    Signal added (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        added[i] = output[i] - input[i];
    return added;
}

ParamRow excite (float freq, float colour)
{
    return ParamRow()
        .set ("exc_freq", freq)
        .set ("exc_drive", 0.5f)
        .set ("exc_color", colour)
        .set ("exc_mix", 1.0f);
}

TEST (ExciterModule, ZeroAmountLeavesTheSignalUnchanged)
{
    const auto input = sine (5000.0, rate, 8192, 0.5f);
    EXPECT_EQ (runExciter (input, excite (2000.0f, 0.5f).set ("exc_mix", 0.0f)), input);
}

TEST (ExciterModule, ToneFarBelowTheCornerGetsAlmostNothing)
{
    const auto input = sine (150.0, rate, frames, 0.5f);
    const auto added = addition (input, runExciter (input, excite (6000.0f, 0.5f)));
    EXPECT_LT (rmsOf (added, frames / 2, frames / 2), 0.001 * rmsOf (input, frames / 2, frames / 2));
}

// The corner is the smoothed FREQ, held at 0.42 × the sample rate: at 22050 Hz a FREQ of
// 12000 and one of 9261 are the same filter, while at 44100 Hz 1000 Hz is used as asked.
TEST (ExciterModule, CornerIsHeldBelowNyquist)
{
    constexpr double lowRate = 22050.0;
    const auto input = sine (7000.0, lowRate, 8192, 0.3f);
    const auto asked = runExciter (input, excite (12000.0f, 0.3f), lowRate);
    const auto held = runExciter (input, excite (9261.0f, 0.3f), lowRate);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (asked[i], held[i], 1.0e-5f) << i;

    const auto tone = sine (3000.0, 44100.0, 8192, 0.3f);
    EXPECT_NE (runExciter (tone, excite (1000.0f, 0.3f), 44100.0),
               runExciter (tone, excite (1100.0f, 0.3f), 44100.0));
}

// A sine above the corner: the odd curve adds the third harmonic and almost no second, the
// even curve the reverse, and the fundamental itself is not added to (only new harmonics).
TEST (ExciterModule, ColourChoosesOddOrEvenHarmonics)
{
    constexpr double f0 = 3000.0;
    const auto input = sine (f0, rate, frames, 0.5f);
    auto harmonicsDb = [&] (float colour)
    {
        const auto added = addition (input, runExciter (input, excite (1500.0f, colour)));
        std::array<double, 3> db{};
        for (int h = 1; h <= 3; ++h)
            db[(size_t)h - 1] = decibels (toneAmplitude (added, h * f0, rate, frames / 2, frames / 2) / 0.5);
        return db;
    };

    const auto odd = harmonicsDb (0.0f);
    EXPECT_GT (odd[2], -40.0);
    EXPECT_LT (odd[1], odd[2] - 40.0);
    EXPECT_LT (odd[0], odd[2] - 10.0);

    const auto even = harmonicsDb (1.0f);
    EXPECT_GT (even[1], -40.0);
    EXPECT_LT (even[2], even[1] - 40.0);
    EXPECT_LT (even[0], even[1] - 10.0);
}

// The band is normalised before the curves, so twice the input gives twice the harmonics:
// their level relative to the input does not move.
TEST (ExciterModule, HarmonicDensityDoesNotDependOnLevel)
{
    constexpr double f0 = 2500.0;
    auto thirdRelativeDb = [&] (float peak)
    {
        const auto input = sine (f0, rate, frames, peak);
        const auto added = addition (input, runExciter (input, excite (1200.0f, 0.0f)));
        return decibels (toneAmplitude (added, 3 * f0, rate, frames / 2, frames / 2) / peak);
    };
    EXPECT_NEAR (thirdRelativeDb (0.05f), thirdRelativeDb (0.1f), 0.2);
    EXPECT_NEAR (thirdRelativeDb (0.1f), thirdRelativeDb (0.8f), 0.2);
}

TEST (ExciterModule, HotInputStaysBounded)
{
    Signal input = sine (9000.0, rate, frames, 3.98f);
    for (int i = 0; i < frames; i += 997)
        input[(size_t)i] = -input[(size_t)i]; // clicks that jump the follower
    const auto out = runExciter (input, excite (1000.0f, 0.5f).set ("exc_drive", 1.0f));
    EXPECT_TRUE (allFinite (out));
    EXPECT_LT (peakOf (out), 3.98f * 8.0f);
}

} // namespace exciter_module_test
} // namespace tsr::dsp

namespace tsr::dsp
{
namespace exciter_module_test
{
// The even curve's antiderivative takes asinh from a table inside |u| <= 12 and from the
// logarithm beyond. Against the formula worked out in long double it stays within 1e-15 plus
// a few units of its own largest term (u √(u² + 1) / 2): on a grid that lands on every piece's
// ends (multiples of 12/192), between them, across the table's edge, and far out.
TEST (ExciterModule, EvenIntegralStaysWithinItsStatedBound)
{
    const auto exact = [] (long double u) { return (std::asinh (u) + u * std::sqrt (u * u + 1.0L)) / 2.0L - u; };
    double worst = 0.0;
    const auto check = [&] (double a, double b)
    {
        const DoubleLanes got = ExciterModule::evenIntegralLanes (DoubleLanes{a, b});
        for (int lane = 0; lane < 2; ++lane)
        {
            const double u = lane == 0 ? a : b;
            const double error = std::abs ((double)((long double)got[lane] - exact ((long double)u)));
            const double bound = 1.0e-15 + 4.0e-16 * u * u;
            worst = std::max (worst, error / bound);
            ASSERT_LE (error, bound) << u;
        }
    };
    for (int i = 0; i <= 192 * 8; ++i)
    {
        const double u = 12.0 * i / (192.0 * 8.0);
        check (u, -u);
    }
    for (double u = 0.0; u <= 20.0; u += 0.000917)
        check (u, -0.5 * u); // one lane inside the table while the other leaves it
    const DoubleLanes nan = ExciterModule::evenIntegralLanes (DoubleLanes{std::nan (""), 1.0});
    EXPECT_TRUE (std::isnan (nan[0]));
    EXPECT_FALSE (std::isnan (nan[1]));
    RecordProperty ("worst_share_of_bound", std::to_string (worst));
}
} // namespace exciter_module_test
} // namespace tsr::dsp

namespace tsr::dsp
{
namespace exciter_module_test
{
using namespace test::fx;

// The curves' antiderivatives come in a 256-bit form where the processor has AVX2. Both forms
// run on the same input, through blocks of odd and even sizes (a stretch can end on a lone
// frame) with every setting moving, and onsets out of silence that push the curve input past
// the asinh table; every sample must be the same to the bit.
TEST (ExciterModule, WideFormGivesTheNarrowFormsBits)
{
    if (!wideVectorsAvailable())
        GTEST_SKIP() << "this processor has no AVX2";
    allowWideVectors (true);
    UnfusedVectorsScope unfused;
    const auto render = [] (Signal& left, Signal& right)
    {
        ExciterModule exciter;
        exciter.prepare (48000.0, 512);
        const FxTransport transport{48000.0, 120.0, 0.0f};
        constexpr std::array<int, 6> sizes{512, 1, 37, 256, 7, 128};
        ParamRow row;
        int block = 0;
        for (int start = 0; start < (int)left.size(); ++block)
        {
            const int n = std::min (sizes[(size_t)block % sizes.size()], (int)left.size() - start);
            row.set ("exc_freq", 1000.0f + 700.0f * (float)(block % 13))
                .set ("exc_drive", (float)(block % 5) * 0.25f)
                .set ("exc_color", (float)(block % 3) * 0.5f)
                .set ("exc_mix", block % 4 == 0 ? 0.4f : 1.0f);
            test::AudioThreadGuard guard;
            exciter.process (left.data() + start, right.data() + start, n, row.data(), &transport);
            start += n;
        }
    };
    Signal wideLeft, wideRight;
    wideFormInput (wideLeft, wideRight, 40000);
    // A long silence, so the level falls to its floor, then clicks: the curve input leaps far
    // past the table.
    std::fill (wideLeft.begin() + 20000, wideLeft.begin() + 34000, 0.0f);
    std::fill (wideRight.begin() + 20000, wideRight.begin() + 34000, 0.0f);
    for (size_t i = 34000; i < 34040; i += 3)
        wideLeft[i] = wideRight[i + 1] = 0.9f;
    Signal narrowLeft = wideLeft, narrowRight = wideRight;
    render (wideLeft, wideRight);
    {
        NarrowVectorsScope narrow;
        render (narrowLeft, narrowRight);
    }
    expectSameBits (wideLeft, narrowLeft, "left");
    expectSameBits (wideRight, narrowRight, "right");
}

// With FMA the band filter, the level follower and the correlation moments round each
// multiply-add once; the moments average over 10 ms (480 samples), where those half float
// steps add up to about √480 × 6e-8 ≈ 1.3e-6 of what the exciter adds, which is itself below
// the dry signal's peak. The antiderivatives are double and stay far below a float step.
TEST (ExciterFusedForm, EveryColourStaysWithinItsStatedBound)
{
    const auto row = [] (float corner, float drive, float colour, float mix)
    {
        return ParamRow ().set ("exc_freq", corner).set ("exc_drive", drive).set ("exc_color", colour).set ("exc_mix", mix);
    };
    const double difference = fusedFormDifference<ExciterModule> (
        {row (3500.0f, 0.5f, 0.0f, 1.0f), row (1200.0f, 1.0f, 1.0f, 0.7f), row (9000.0f, 0.2f, 0.5f, 1.0f),
         row (800.0f, 0.8f, 0.3f, 1.0f)});
    std::printf ("exciter: fused within %.3g of the peak\n", difference);
    EXPECT_LE (difference, 2.0e-6);
}
} // namespace exciter_module_test
} // namespace tsr::dsp
