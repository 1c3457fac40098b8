#include "engine/dsp/FloatLanes.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/DspMath.h"
#include "engine/dsp/GuardedDelayLine.h"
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
// The vector paths promise the scalar results to the bit, so every comparison here is of the
// bits themselves, the sign of zero included.
using test::bits;

/** Uniform values in [-scale, scale) from a fixed xorshift sequence. */
struct Noise
{
    std::uint32_t state = 0x2545f491u;
    float next (float scale)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return scale * ((float)(state >> 8) / 8388608.0f - 1.0f);
    }
};

// To the nearest whole number, halves away from zero, the sign of a zero result kept, and
// whatever is already whole, infinite or not a number passed unchanged. The table is the rule
// itself: some C runtimes' roundf take 0.49999997 to 1 (x + 0.5 rounds up in float), which
// the network's quantiser must not copy. The sweep compares with the double-precision round,
// exact for every float.
TEST (FloatLanes, RoundLanesRoundsHalvesAwayFromZero)
{
    struct Case
    {
        float x, rounded;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr std::array cases{Case{0.5f, 1.0f},
                               Case{1.5f, 2.0f},
                               Case{2.5f, 3.0f},
                               Case{-0.5f, -1.0f},
                               Case{-2.5f, -3.0f},
                               Case{0.49999997f, 0.0f},
                               Case{-0.49999997f, -0.0f},
                               Case{0.0f, 0.0f},
                               Case{-0.0f, -0.0f},
                               Case{-0.3f, -0.0f},
                               Case{8388607.5f, 8388608.0f},
                               Case{-8388607.5f, -8388608.0f},
                               Case{8388609.0f, 8388609.0f},
                               Case{16777215.0f, 16777215.0f},
                               Case{1.0e10f, 1.0e10f},
                               Case{-3.0e9f, -3.0e9f},
                               Case{1.0e-30f, 0.0f},
                               Case{-1.0e-30f, -0.0f},
                               Case{inf, inf},
                               Case{-inf, -inf},
                               Case{2047.4999f, 2047.0f},
                               Case{-2046.5f, -2047.0f},
                               Case{3.0f, 3.0f},
                               Case{-7.0f, -7.0f}};
    for (const auto& c : cases)
        EXPECT_EQ (bits (roundLanes (splatLanes (c.x))[2]), bits (c.rounded)) << c.x;

    Noise noise;
    for (int i = 0; i < 100000; ++i)
    {
        const FloatLanes x{noise.next (3000.0f), noise.next (2.0f), noise.next (1.0e6f), noise.next (0.01f)};
        const FloatLanes rounded = roundLanes (x);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ (bits (rounded[k]), bits ((float)std::round ((double)x[k]))) << x[k];
    }
    EXPECT_TRUE (std::isnan (roundLanes (splatLanes (std::numeric_limits<float>::quiet_NaN()))[0]));
}

TEST (FloatLanes, Hermite4LanesIsHermite4OnEveryLane)
{
    Noise noise;
    for (int i = 0; i < 100000; ++i)
    {
        FloatLanes p[4], t;
        for (auto& lanes : p)
            for (int k = 0; k < 4; ++k)
                lanes[k] = noise.next (1.0f);
        for (int k = 0; k < 4; ++k)
            t[k] = 0.5f + noise.next (0.5f);
        const FloatLanes y = hermite4Lanes (p[0], p[1], p[2], p[3], t);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ (bits (y[k]), bits (hermite4 (p[0][k], p[1][k], p[2][k], p[3][k], t[k])));
    }
}

// The same samples written into a plain line and a guarded one, by single writes and by groups
// of up to four: from any start, the guarded line's run of samples past it holds what the plain
// line holds at the wrapped positions, across the end of the line and back to its start.
TEST (FloatLanes, GuardedLineRunsHoldTheWrappedHistory)
{
    constexpr int length = 64, guard = 8;
    DelayLine plain;
    plain.setSize (length);
    GuardedDelayLine guarded;
    guarded.setSize (length, guard);
    ASSERT_EQ (guarded.size, length);

    Noise noise;
    for (int round = 0; round < 200; ++round)
    {
        const int count = 1 + round % 4;
        FloatLanes v{};
        for (int k = 0; k < count; ++k)
        {
            v[k] = noise.next (1.0f);
            plain.write (v[k]);
        }
        if (round % 3 == 0)
            for (int k = 0; k < count; ++k)
                guarded.write (v[k]);
        else
            guarded.writeLanes (v, count);
        ASSERT_EQ (guarded.writeIndex, plain.writeIndex);

        for (int start = -length; start < length; ++start)
        {
            const float* run = guarded.from (plain.writeIndex + start);
            for (int k = 0; k <= guard; ++k)
                ASSERT_EQ (bits (run[k]),
                           bits (plain.buffer[(size_t)((plain.writeIndex + start + k) & plain.mask)]))
                    << "round " << round << ", start " << start << ", sample " << k;
        }
    }
}

} // namespace
} // namespace tsr::dsp
