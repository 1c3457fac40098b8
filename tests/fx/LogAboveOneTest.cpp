#include "engine/dsp/DspMath.h"
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tsr::dsp
{
namespace
{
// The onset measures take log10AboveOne instead of the library's logarithm. Against log10 in
// double, on every float of its range (just above 1 up to just under 2√2): within 1e-7, in
// the plain form and compiled with FMA, as the modules' fused loops inline it. The library's own
// float logarithm, rounded to float, is within 3.5e-8 there.
constexpr double bound = 1.0e-7;
constexpr float rangeEnd = 2.8284271f; // the float just under 2√2

TSR_FUSED_VECTORS [[gnu::noinline]] float fusedLog10AboveOne (float x) noexcept
{
    return log10AboveOne (x);
}

template <typename Log>
double largestError (Log&& log)
{
    double largest = 0.0;
    for (float x = std::nextafter (1.0f, 2.0f); x <= rangeEnd; x = std::nextafter (x, 3.0f))
        largest = std::max (largest, std::abs ((double)log (x) - std::log10 ((double)x)));
    return largest;
}

TEST (LogAboveOne, EveryFloatOfTheRangeIsWithinTheBound)
{
    ASSERT_LT ((double)rangeEnd, 2.0 * std::sqrt (2.0));
    EXPECT_LE (largestError ([] (float x) { return log10AboveOne (x); }), bound);
    if (fusedVectorsAvailable())
    {
        EXPECT_LE (largestError ([] (float x) { return fusedLog10AboveOne (x); }), bound);
    }
}

// Both ends and the halving point: 1 and 2 give exactly 0 and log10 2 to the float, and NaN
// stays NaN so that a broken follower cannot turn into a clamped value.
TEST (LogAboveOne, EndsAndNaN)
{
    EXPECT_EQ (log10AboveOne (1.0f), 0.0f);
    EXPECT_EQ (log10AboveOne (2.0f), (float)std::log10 (2.0));
    EXPECT_NEAR (log10AboveOne (1.41421356f), std::log10 (1.41421356), bound);
    EXPECT_TRUE (std::isnan (log10AboveOne (std::numeric_limits<float>::quiet_NaN())));
}

} // namespace
} // namespace tsr::dsp
