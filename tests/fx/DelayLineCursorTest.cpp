#include "engine/dsp/DelayLine.h"
#include "engine/dsp/LinePairCursor.h"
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
using test::bits;

// The cursor over guarded lines must hear exactly what DelayLine hears: the same samples at
// the same delays, through the same clamp and interpolation. Two plain lines and two guarded
// ones take the same noise (the write position wrapping several times, so reads straddle the
// end of the line); after every write both read at delays that cover the clamp at 2, whole
// and fractional delays, a NaN, and the clamp at the far end.
TEST (DelayLineCursor, ReadsAsDelayLineReadsToTheBit)
{
    constexpr int length = 64;
    std::array<DelayLine, 2> plain;
    std::array<GuardedDelayLine, 2> guarded;
    for (auto& line : plain)
        line.setSize (length);
    for (auto& line : guarded)
        LinePairCursor::setSize (line, length);
    LinePairCursor cursor (guarded[0], guarded[1]);

    constexpr std::array<float, 10> delays{
        0.0f,  1.5f,  2.0f,   2.25f,   7.0f,
        9.75f, 31.5f, 58.99f, 1000.0f, std::numeric_limits<float>::quiet_NaN()};
    std::uint32_t seed = 0x9e3779b9u;
    const auto noise = [&seed]
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return (float)(seed >> 8) / 8388608.0f - 1.0f;
    };
    for (int i = 0; i < 5 * length; ++i)
    {
        const float a = noise(), b = noise();
        plain[0].write (a);
        plain[1].write (b);
        cursor.write (a, b);
        for (size_t k = 0; k < delays.size(); ++k)
        {
            const float other = delays[delays.size() - 1 - k];
            const Lanes read = cursor.read (delays[k], other);
            ASSERT_EQ (bits (read[0]), bits (plain[0].read (delays[k])))
                << "frame " << i << ", delay " << delays[k];
            ASSERT_EQ (bits (read[1]), bits (plain[1].read (other))) << "frame " << i << ", delay " << other;
            EXPECT_EQ (read[2], 0.0f);
            EXPECT_EQ (read[3], 0.0f);
        }
    }
    cursor.store (guarded[0], guarded[1]);
    EXPECT_EQ (guarded[0].writeIndex, plain[0].writeIndex);
}

// A mono line read at two taps, as the chorus reads its line.
TEST (DelayLineCursor, OneLineAtTwoTaps)
{
    DelayLine plain;
    plain.setSize (32);
    GuardedDelayLine guarded;
    LinePairCursor::setSize (guarded, 32);
    LinePairCursor cursor (guarded);
    for (int i = 0; i < 100; ++i)
    {
        const float x = std::sin (0.37f * (float)i);
        plain.write (x);
        cursor.write (x);
        const Lanes read = cursor.read (3.3f, 17.8f);
        ASSERT_EQ (bits (read[0]), bits (plain.read (3.3f))) << "frame " << i;
        ASSERT_EQ (bits (read[1]), bits (plain.read (17.8f))) << "frame " << i;
    }
}
} // namespace
} // namespace tsr::dsp
