#include "engine/dsp/DspMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tsr::dsp
{
namespace
{
// The onset measure of the compressor's CRISP model and the reverb's ducker leaves out the
// logarithm where the clamp alone decides. Against the whole formula (log10 of the ratio over
// 0.45, clamped to 0..1) on every float from 2.7 to 3, a sweep from there to infinity and one
// below, and NaN: the same bits, with this platform's own logarithm, or within log10AboveOne's
// range the one the measure takes (its own test holds it to the exact logarithm).
TEST (OnsetFromRatio, LeavesOutOnlyLogarithmsTheClampDecides)
{
    const auto whole = [] (float ratio)
    {
        const float log = ratio > 1.0f && ratio < 2.8284271f ? log10AboveOne (ratio)
                                                              : std::log10 (std::max (ratio, 1.0e-9f));
        return std::clamp (2.2222223f * log, 0.0f, 1.0f);
    };
    const auto expectSame = [&] (float ratio)
    {
        ASSERT_EQ (std::bit_cast<std::uint32_t> (onsetFromRatio (ratio)), std::bit_cast<std::uint32_t> (whole (ratio)))
            << ratio;
    };
    for (float ratio = 2.7f; ratio <= 3.0f; ratio = std::nextafter (ratio, 4.0f))
        expectSame (ratio);
    for (float ratio = 3.0f; ratio < std::numeric_limits<float>::max() / 1.01f; ratio *= 1.01f)
        expectSame (ratio);
    expectSame (std::numeric_limits<float>::max());
    expectSame (std::numeric_limits<float>::infinity());
    for (float ratio = 1.0e-12f; ratio < 2.7f; ratio *= 1.0001f)
        expectSame (ratio);
    expectSame (0.0f);
    expectSame (1.0f);
    EXPECT_TRUE (std::isnan (onsetFromRatio (std::numeric_limits<float>::quiet_NaN())));
}

} // namespace
} // namespace tsr::dsp
