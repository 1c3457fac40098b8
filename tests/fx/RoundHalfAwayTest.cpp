#include "engine/dsp/DspMath.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tsr::dsp
{
namespace
{

// The quantisers of the lo-fi module, the colour module's converter and the voice's VINTAGE and
// LO-FI engines round with roundHalfAway. The reference is the definition worked out exactly in
// double precision: |x| + 1/2 is exact there for every float below 2^23, its truncation is
// floor, and the sign goes back on (a negative value rounding to zero gives -0); from 2^23 on,
// and for infinities, every float is its own rounding. Where the C library is glibc, its
// std::round must agree too, so the Linux renders did not move by a bit. (MinGW's own
// std::round is not a reference: it rounds the float just below a half, 0.49999997, up to 1.)

float exactRound (float x)
{
    if (!(std::abs (x) < 8388608.0f))
        return x;
    const double shifted = std::abs ((double)x) + 0.5;
    return std::copysign ((float)(std::int64_t)shifted, x);
}

using test::bits;

void expectExact (float x)
{
    EXPECT_EQ (bits (roundHalfAway (x)), bits (exactRound (x))) << "at " << x << " (bits " << bits (x) << ")";
#if defined(__GLIBC__)
    EXPECT_EQ (bits (roundHalfAway (x)), bits (std::round (x))) << "at " << x << " (bits " << bits (x) << ")";
#endif
}

TEST (RoundHalfAway, RoundsSpecialValuesAsTheDefinitionSays)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr std::array cases{0.0f,        -0.0f,        0.49999997f, -0.49999997f, 0.5f,        -0.5f,
                               1.0e-45f,    -1.0e-45f,    1.5f,        -2.5f,        8388607.5f,  -8388607.5f,
                               8388608.0f,  -8388609.0f,  16777215.0f, 3.0e38f,      -3.0e38f,    inf,
                               -inf};
    for (const float x : cases)
        expectExact (x);

    // Values the definition gives outright.
    EXPECT_EQ (bits (roundHalfAway (0.49999997f)), bits (0.0f));
    EXPECT_EQ (bits (roundHalfAway (-0.3f)), bits (-0.0f));
    EXPECT_EQ (roundHalfAway (2.5f), 3.0f);
    EXPECT_EQ (roundHalfAway (-2.5f), -3.0f);
    EXPECT_TRUE (std::isnan (roundHalfAway (std::numeric_limits<float>::quiet_NaN())));
}

TEST (RoundHalfAway, RoundsEveryHalfAndItsNeighbours)
{
    // 2^23 levels cover the 24-bit converter; beyond, every float is whole.
    for (int k = -(1 << 23); k < (1 << 23); ++k)
    {
        const float half = (float)k + 0.5f;
        expectExact (half);
        expectExact (std::nextafter (half, 0.0f));
        expectExact (std::nextafter (half, 2.0f * half));
        if (HasFailure())
            return;
    }
}

TEST (RoundHalfAway, RoundsAcrossTheFloatRange)
{
    // Bit patterns spread evenly over all positive and negative floats (NaNs skipped).
    for (std::uint64_t pattern = 0; pattern < (std::uint64_t{1} << 32); pattern += 257)
    {
        const float x = std::bit_cast<float> ((std::uint32_t)pattern);
        if (std::isnan (x))
            continue;
        expectExact (x);
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace tsr::dsp
