#include "ColourTestSupport.h"
#include "FxTestSupport.h"

#include "engine/dsp/ColorModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

namespace tsr::dsp
{
namespace color_converter_test
{
using namespace test::fx;

constexpr double rate = 48000.0;
constexpr int chainId = 5;

/** The colour path made as plain as it goes around the converter: no tolerance, no even
    harmonics, the transformer at its lightest, the roll-off at its highest, no transport or
    noise. What is left after the converter is the summing amp (at character 0.15 nearly
    linear, its anti-aliasing the mean of two successive samples), a flat air shelf and the
    6 Hz DC blocker. */
ParamRow plainPath (float bits, float dac)
{
    return ParamRow()
        .set ("col_bits", bits)
        .set ("col_dac", dac)
        .set ("col_tol", 0.0f)
        .set ("col_even", 0.0f)
        .set ("col_trdrv", -12.0f)
        .set ("col_hf", 30000.0f);
}

Signal throughColour (const Signal& input, const ParamRow& row)
{
    ColorModule colour (chainId);
    colour.prepare (rate, minPreparedBlock);
    return processMono (colour, input, row);
}

double meanOf (const Signal& s, int from, int count)
{
    return std::accumulate (s.begin() + from, s.begin() + from + count, 0.0) / count;
}

// The ladder converter with DAC ERR at 1: each bit i of the offset-binary word weighs
// (1 + 0.006 × err_i × ((i + 1) / n)²) × 2^i, err_i the left channel's bit errors drawn from
// the chain id, and the ideal mid-scale weight comes off again. The difference from the same
// path with DAC ERR 0 is therefore a known function of each code (and of the level match,
// which makes up what the errors take off): sample by sample it is what the codes of the sine
// give with the drawn errors, it stays within the mismatch bound 0.006 × Σ ((i + 1) / n)² 2^i
// / Q of any code, and the DC blocker leaves no offset.
TEST (ColorConverter, LadderErrorIsTheDrawnMismatchOfEachCode)
{
    const auto errors = test::fx::expectedSpread (chainId).values[0];
    constexpr double amplitude = 0.1, hz = 1000.0; // whole cycles in the measured half second
    const int frames = (int)(2.0 * rate), from = (int)rate, count = (int)(0.5 * rate);
    const auto input = sine (hz, rate, frames, (float)amplitude);

    for (const int bits : {8, 12})
    {
        const double levels = std::exp2 (bits - 1) - 1.0;
        std::array<double, 24> mismatch{};
        double bound = 0.0;
        for (int i = 0; i < bits; ++i)
        {
            const double position = (i + 1.0) / bits;
            mismatch[(size_t)i] = 0.006 * errors[(size_t)i] * position * position * std::exp2 (i);
            bound += 0.006 * position * position * std::exp2 (i) / levels;
        }
        // The error of a code, in full-scale units: the mismatches of the word's bits, less the
        // mid-scale bit's own.
        const auto codeError = [&] (long code)
        {
            const long word = code + (1L << (bits - 1));
            double sum = 0.0;
            for (int i = 0; i < bits; ++i)
                if ((word >> i) & 1)
                    sum += mismatch[(size_t)i];
            return (sum - mismatch[(size_t)bits - 1]) / levels;
        };
        // The codes come from the converter's anti-aliased cubic soft clip of 2/3 of the
        // signal (the quotient of its antiderivative u²/2 − u⁴/12 between successive samples)
        // times 1.5. Each path's level match then settles at √(mean square in / mean square
        // out), at least 1; the difference passes the summing amp's two-sample mean.
        std::vector<long> codes ((size_t)frames);
        double previousU = 0.0;
        for (int t = 0; t < frames; ++t)
        {
            const double u = (2.0 / 3.0) * input[(size_t)t], p = previousU;
            const auto antiderivative = [] (double x) { return x * x / 2.0 - std::pow (x, 4.0) / 12.0; };
            const double v = std::abs (u - p) > 1.0e-5 ? (antiderivative (u) - antiderivative (p)) / (u - p)
                                                       : 0.5 * (u + p) - std::pow (0.5 * (u + p), 3.0) / 3.0;
            previousU = u;
            codes[(size_t)t] = std::lround (1.5 * v * levels);
        }
        double inPower = 0.0, idealPower = 0.0, ladderPower = 0.0;
        for (int t = from; t < from + count; ++t)
        {
            const double code = (double)codes[(size_t)t] / levels;
            inPower += (double)input[(size_t)t] * input[(size_t)t];
            idealPower += code * code;
            ladderPower += std::pow (code + codeError (codes[(size_t)t]), 2.0);
        }
        const double idealMatch = std::max (1.0, std::sqrt (inPower / idealPower));
        const double ladderMatch = std::max (1.0, std::sqrt (inPower / ladderPower));
        Signal predicted ((size_t)frames);
        double previousDifference = 0.0;
        for (int t = 0; t < frames; ++t)
        {
            const double code = (double)codes[(size_t)t] / levels;
            const double difference = ladderMatch * (code + codeError (codes[(size_t)t])) - idealMatch * code;
            predicted[(size_t)t] = (float)(0.5 * (difference + previousDifference));
            previousDifference = difference;
        }
        const double predictedMean = meanOf (predicted, from, count);

        const auto ideal = throughColour (input, plainPath ((float)bits, 0.0f));
        const auto ladder = throughColour (input, plainPath ((float)bits, 1.0f));
        double power = 0.0, peak = 0.0, residual = 0.0;
        for (int t = from; t < from + count; ++t)
        {
            const double d = (double)ladder[(size_t)t] - ideal[(size_t)t];
            residual = std::max (residual, std::abs (d - (predicted[(size_t)t] - predictedMean)));
            power += d * d;
            peak = std::max (peak, std::abs (d));
        }
        // Sample by sample, within 0.15 of a step (rounding of the filters around the
        // converter aside), and the difference is no rounding noise: it is steps large.
        EXPECT_LE (residual * levels, 0.15) << bits << " bits";
        EXPECT_GT (std::sqrt (power / count) * levels, 0.1) << bits << " bits";
        EXPECT_LE (peak, bound) << bits << " bits";
        EXPECT_LT (std::abs (meanOf (ladder, from, count)), 2.0e-5) << bits << " bits";

        // Silence is the mid-scale word: exactly nothing comes out.
        const auto quiet = throughColour (Signal (4800, 0.0f), plainPath ((float)bits, 1.0f));
        EXPECT_EQ (peakOf (quiet), 0.0f) << bits << " bits";
    }
}

// The level match after the converter: a converter that clips hard loses level and is made
// up, but by no more than 6 dB; a converter that makes a tiny signal louder (rounding 0.6 of a
// step up to a whole one) is never turned down.
TEST (ColorConverter, LevelMatchOnlyBoostsAndAtMostBySixDecibels)
{
    // A 2 kHz sine at 4 clips to the converter's full scale for most of each cycle: at a
    // 6 dB make-up the plateau leaves the summing amp at tanh (0.15 × 2) / 0.15 = 1.942.
    const auto loud = throughColour (sine (2000.0, rate, (int)(2.0 * rate), 4.0f), plainPath (16.0f, 0.0f));
    const float plateau = (float)(std::tanh (0.3) / 0.15);
    EXPECT_NEAR (peakOf (loud, (int)(1.5 * rate)), plateau, 0.03f * plateau);

    // 0.6 of an 8-bit step: the codes are ±1 while |sin| ≥ 5/6 and 0 otherwise.
    const double step = 1.0 / 127.0;
    const int frames = (int)(2.0 * rate), from = (int)(1.5 * rate), count = (int)(0.5 * rate);
    const auto tiny =
        throughColour (sine (1000.0, rate, frames, (float)(0.6 * step)), plainPath (8.0f, 0.0f));
    double power = 0.0, expectedPower = 0.0, previous = 0.0;
    for (int t = 0; t < frames; ++t)
    {
        const double code = (double)std::lround (0.6 * std::sin (2.0 * std::numbers::pi * 1000.0 * t / rate));
        const double smoothed = 0.5 * (code + previous) * step;
        previous = code;
        if (t >= from && t < from + count)
        {
            expectedPower += smoothed * smoothed;
            power += (double)tiny[(size_t)t] * tiny[(size_t)t];
        }
    }
    EXPECT_NEAR (std::sqrt (power / expectedPower), 1.0, 0.1);
}

} // namespace color_converter_test
} // namespace tsr::dsp
