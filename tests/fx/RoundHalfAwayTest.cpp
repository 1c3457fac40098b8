#include "engine/dsp/DspMath.h"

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
// LO-FI engines round with roundHalfAway instead of std::round, and their output must not move
// by a bit. The library's std::round is the reference: the special values, every half-way
// point and its two neighbours over the range the quantisers use, and a sweep across every
// binade of the float range must give the same bits.

void expectSameAsLibrary (float x)
{
    EXPECT_EQ (std::bit_cast<std::uint32_t> (roundHalfAway (x)), std::bit_cast<std::uint32_t> (std::round (x)))
        << "at " << x << " (bits " << std::bit_cast<std::uint32_t> (x) << ")";
}

TEST (RoundHalfAway, MatchesTheLibraryOnSpecialValues)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr std::array cases{0.0f,        -0.0f,        0.49999997f, -0.49999997f, 0.5f,        -0.5f,
                               1.0e-45f,    -1.0e-45f,    1.5f,        -2.5f,        8388607.5f,  -8388607.5f,
                               8388608.0f,  -8388609.0f,  16777215.0f, 3.0e38f,      -3.0e38f,    inf,
                               -inf};
    for (const float x : cases)
        expectSameAsLibrary (x);
    EXPECT_TRUE (std::isnan (roundHalfAway (std::numeric_limits<float>::quiet_NaN())));
}

TEST (RoundHalfAway, MatchesTheLibraryAtEveryHalfAndItsNeighbours)
{
    // 2^23 levels cover the 24-bit converter; beyond, every float is whole.
    for (int k = -(1 << 23); k < (1 << 23); ++k)
    {
        const float half = (float)k + 0.5f;
        expectSameAsLibrary (half);
        expectSameAsLibrary (std::nextafter (half, 0.0f));
        expectSameAsLibrary (std::nextafter (half, 2.0f * half));
        if (HasFailure())
            return;
    }
}

TEST (RoundHalfAway, MatchesTheLibraryAcrossTheFloatRange)
{
    // Bit patterns spread evenly over all positive and negative floats (NaNs skipped).
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 257)
    {
        const float x = std::bit_cast<float> ((std::uint32_t)bits);
        if (std::isnan (x))
            continue;
        expectSameAsLibrary (x);
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace tsr::dsp
