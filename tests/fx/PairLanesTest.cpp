#include "engine/dsp/PairLanes.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tsr::dsp
{
namespace pair_lanes_test
{

// The delay, colour, chorus, lo-fi, compressor and filter modules run their two channels on
// the lanes of one vector, and their renders must stay those of the one-channel code to the
// bit. The one-channel helpers are the reference here: every lane helper, fed awkward values
// (signed zeros, a subnormal, the clip limits, infinities, NaN) and noise, must give each
// lane exactly the bits its counterpart gives.

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr std::array awkward{0.0f,  -0.0f, 1.0e-40f, -1.0e-40f, 0.25f, -0.7f,  1.0f,   -1.0f,  1.0000001f,
                             1.5f,  -2.0f, 4.969f,   4.97f,     4.971f, -4.97f, -4.971f, 30.0f, -1.0e6f,
                             inf,   -inf,  nan};

using test::bits;

/** Both lanes against the one-channel results, bit for bit. */
void expectLanes (Lanes lanes, float left, float right)
{
    EXPECT_EQ (bits (lanes[0]), bits (left));
    EXPECT_EQ (bits (lanes[1]), bits (right));
}

struct Noise
{
    std::uint32_t seed = 0x2545f491u;
    float next()
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return (float)(seed >> 8) / 8388608.0f - 1.0f;
    }
};

TEST (PairLanes, ElementWiseHelpersMatchTheirOneChannelForms)
{
    for (const float a : awkward)
        for (const float b : awkward)
        {
            SCOPED_TRACE (testing::Message() << a << ", " << b);
            const Lanes x = pairLanes (a, b);
            expectLanes (fastTanhLanes (x), fastTanh (a), fastTanh (b));
            expectLanes (absLanes (x), std::abs (a), std::abs (b));
            expectLanes (copySignLanes (x, pairLanes (b, a)), std::copysign (a, b), std::copysign (b, a));
            expectLanes (minLanes (x, pairLanes (b, a)), std::min (a, b), std::min (b, a));
            if (!(a < 0.0f) && !(b < 0.0f))
                expectLanes (sqrtLanes (x), std::sqrt (a), std::sqrt (b));
        }
}

TEST (PairLanes, HermiteMatchesOneChannelForm)
{
    Noise noise;
    for (int i = 0; i < 2000; ++i)
    {
        std::array<float, 10> p{};
        for (auto& v : p)
            v = 3.0f * noise.next();
        const float t = 0.5f + 0.5f * noise.next();
        const float u = (size_t)i < awkward.size() ? awkward[(size_t)i] : 0.5f + 0.5f * noise.next();
        expectLanes (hermite4Lanes (pairLanes (p[0], p[5]), pairLanes (p[1], p[6]), pairLanes (p[2], p[7]),
                                   pairLanes (p[3], p[8]), pairLanes (t, u)),
                     hermite4 (p[0], p[1], p[2], p[3], t), hermite4 (p[5], p[6], p[7], p[8], u));
    }
}

// Two lines written alike and read at a table of delays (inside, at and beyond the limits
// the line holds a read to, NaN included), each lane at its own delay.
TEST (PairLanes, DelayReadsMatchDelayLineRead)
{
    DelayLine a, b;
    a.setSize (100);
    b.setSize (100);
    Noise noise;
    constexpr std::array delays{-3.0f, 0.0f, 1.99f, 2.0f, 2.5f, 7.25f, 40.0f, 99.9f, 123.0f, 122.999f, 124.0f,
                                 1.0e9f, nan};
    for (int i = 0; i < 300; ++i)
    {
        a.write (noise.next());
        b.write (noise.next());
        for (const float d : delays)
        {
            const float e = delays[(size_t)i % delays.size()];
            SCOPED_TRACE (testing::Message() << "frame " << i << ", delays " << d << " and " << e);
            expectLanes (readLanes (a, DelayTap (a, d), b, DelayTap (b, e)), a.read (d), b.read (e));
        }
    }
}

// Low-pass, high-pass, shelf and bell records with different coefficients per channel, fed
// noise with bursts far past full scale.
TEST (PairLanes, SvfPairTicksAsTwoSvfs)
{
    constexpr double rate = 48000.0;
    std::array<Svf, 2> low, high, shelf, bell;
    low[0].setLowpass (800.0f, 0.7f, rate);
    low[1].setLowpass (1900.0f, 2.5f, rate);
    high[0].setHighpass (120.0f, 0.5f, rate);
    high[1].setHighpass (90.0f, 0.9f, rate);
    shelf[0].setHighShelf (Svf::prewarp (6000.0f, rate), 1.6f, 1.7f);
    shelf[1].setLowShelf (Svf::prewarp (200.0f, rate), 1.4f, 0.6f);
    bell[0].setBell (Svf::prewarp (2500.0f, rate), 3.0f, 2.0f);
    bell[1].setBell (Svf::prewarp (700.0f, rate), 0.4f, 0.3f);

    SvfPair lowPair (low[0], low[1]), highPair (high[0], high[1]), shelfPair (shelf[0], shelf[1]),
        bellPair (bell[0], bell[1]);
    Noise noise;
    for (int i = 0; i < 4000; ++i)
    {
        const float gain = (i / 500) % 2 == 0 ? 1.0f : 1.0e4f;
        const float l = gain * noise.next(), r = gain * noise.next();
        const Lanes x = pairLanes (l, r);
        expectLanes (lowPair.tickLowpass (x), low[0].tickLowpass (l), low[1].tickLowpass (r));
        expectLanes (highPair.tickHighpass (x), high[0].tickHighpass (l), high[1].tickHighpass (r));
        expectLanes (shelfPair.tick (x), shelf[0].tick (l), shelf[1].tick (r));
        Lanes bp, lp;
        bellPair.step (x, bp, lp);
        float bpL, lpL, bpR, lpR;
        bell[0].step (l, bpL, lpL);
        bell[1].step (r, bpR, lpR);
        expectLanes (bp, bpL, bpR);
        expectLanes (lp, lpL, lpR);
    }

    // Stored back, the pair leaves each record's states where the record's own ticks did.
    std::array<Svf, 2> stored = low;
    stored[0].reset();
    stored[1].reset();
    lowPair.store (stored[0], stored[1]);
    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ (bits (stored[c].ic1eq), bits (low[c].ic1eq));
        EXPECT_EQ (bits (stored[c].ic2eq), bits (low[c].ic2eq));
    }
}

} // namespace pair_lanes_test
} // namespace tsr::dsp
