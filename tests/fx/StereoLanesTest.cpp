#include "engine/dsp/StereoLanes.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace tsr::dsp
{
namespace
{
// The two-channel forms must give each channel exactly what the one-channel primitives give it,
// so they are held to the bit.
using test::bits;

/** A signal that visits both sides of every curve, the table's edges and beyond, and holds
    still now and then (a step of exactly zero and steps under the quotient's threshold). */
std::vector<double> curveInputs()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v{0.0, -0.0, 0.0, 9.0, 9.0, -9.0, 8.999999, 9.000001, 40.0, -40.0, nan, nan, 0.5};
    for (int i = 0; i < 4000; ++i)
    {
        const double t = i * 0.013;
        v.push_back (11.0 * std::sin (t) * std::sin (0.037 * t));
        if (i % 97 == 0)
            for (int hold = 0; hold < 5; ++hold)
                v.push_back (v.back() + (hold % 2 == 0 ? 0.0 : 3.0e-6));
    }
    return v;
}

TEST (StereoLanes, LogCoshMatchesTheOneChannelFormOnEveryInput)
{
    const auto inputs = curveInputs();
    for (size_t i = 0; i + 1 < inputs.size(); ++i)
    {
        const double left = inputs[i], right = inputs[i + 1];
        const DoubleLanes y = logCoshLanes (DoubleLanes{left, right});
        ASSERT_EQ (bits (y[0]), bits (logCosh (left))) << left;
        ASSERT_EQ (bits (y[1]), bits (logCosh (right))) << right;

        const DoubleLanes lopsided = asymmetricIntegralLanes (DoubleLanes{left, right}, 0.55, 1.0 / 0.3025);
        ASSERT_EQ (bits (lopsided[0]),
                   bits (AntiAliasedCurve::asymmetricIntegral (left, 0.55, 1.0 / 0.3025)));
        ASSERT_EQ (bits (lopsided[1]),
                   bits (AntiAliasedCurve::asymmetricIntegral (right, 0.55, 1.0 / 0.3025)));
    }
}

// The quotient, the midpoint taken on small steps and the midpoint kept for a held input, for
// every curve the two-channel form offers.
TEST (StereoLanes, AntiAliasedCurvesMatchTheOneChannelFormSampleForSample)
{
    const auto inputs = curveInputs();
    const auto curve = AntiAliasedCurve::AsymmetricCurve{0.5};
    std::array<AntiAliasedLanes, 3> lanes;
    std::array<std::array<AntiAliasedCurve, 2>, 3> channels;
    for (size_t i = 0; i + 7 < inputs.size(); ++i)
    {
        const DoubleLanes u{inputs[i], inputs[i + 7]};
        const std::array<DoubleLanes, 3> y{
            lanes[0].fromIntegral (u, asymmetricIntegralLanes (u, 0.5, 4.0), curve), lanes[1].hardClip (u),
            lanes[2].cubicSoftClip (u)};
        for (int ch = 0; ch < 2; ++ch)
        {
            const std::array<double, 3> expected{channels[0][(size_t)ch].asymmetricTanh (u[ch], 0.5, 4.0),
                                                 channels[1][(size_t)ch].hardClip (u[ch]),
                                                 channels[2][(size_t)ch].cubicSoftClip (u[ch])};
            for (size_t k = 0; k < 3; ++k)
                ASSERT_EQ (bits (y[k][ch]), bits (expected[k])) << i << " " << ch << " " << k << " " << u[ch];
        }
    }
}

// Each channel's filter on its own lanes, and a low-pass beside a high-pass of another
// cutoff, against the one-channel filters fed the same samples.
TEST (StereoLanes, FiltersMatchTheOneChannelFormSampleForSample)
{
    Svf shelf, low, high;
    shelf.setHighShelf (Svf::prewarp (3000.0f, 192000.0), 1.0f / 0.7f, 1.4125376f);
    low.setLowpass (700.0f, 0.70710677f, 192000.0);
    high.setHighpass (4200.0f, 0.70710677f, 192000.0);
    std::array<Svf, 2> shelves{shelf, shelf}, lows{low, low}, highs{high, high};
    SvfLanes shelfLanes, splitLanes;
    shelfLanes.setFrom (shelf);
    splitLanes.setFrom (low, high);

    for (int i = 0; i < 5000; ++i)
    {
        const std::array<float, 2> x{(float)std::sin (i * 0.05) * 0.8f, (i % 50 < 25 ? 0.6f : -0.6f)};
        const Lanes shelved = shelfLanes.tick (stereoLanes (x[0], x[1]));
        const Lanes split = splitLanes.tickSplit (stereoLanes (x[0], x[1]));
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const float expectedShelf = shelves[ch].tick (x[ch]);
            ASSERT_EQ (bits (shelved[(int)ch]), bits (expectedShelf)) << i;
            ASSERT_EQ (bits (shelved[(int)ch + 2]), bits (expectedShelf)) << i;
            ASSERT_EQ (bits (split[(int)ch]), bits (lows[ch].tickLowpass (x[ch]))) << i;
            ASSERT_EQ (bits (split[(int)ch + 2]), bits (highs[ch].tickHighpass (x[ch]))) << i;
        }
    }
}

TEST (StereoLanes, FastTanhMatchesTheOneChannelForm)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    for (float x : {0.0f, -0.0f, 4.97f, -4.97f, 4.9700003f, 6.0f, -1.0e9f, nan})
        EXPECT_EQ (bits (fastTanhLanes (splatLanes (x))[0]), bits (fastTanh (x))) << x;
    for (float x = -6.0f; x <= 6.0f; x += 0.0007f)
        ASSERT_EQ (bits (fastTanhLanes (splatLanes (x))[1]), bits (fastTanh (x))) << x;
}

TEST (StereoLanes, MinAndMaxPickAsTheStandardOnesDo)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    for (float x : {0.0f, -0.0f, 0.5f, 1.0f, 2.0f, -3.0f, nan})
        for (float limit : {0.0f, -0.0f, 1.0f})
        {
            EXPECT_EQ (bits (minLanes (splatLanes (x), limit)[0]), bits (std::min (x, limit)))
                << x << " " << limit;
            EXPECT_EQ (bits (maxLanes (splatLanes (x), limit)[3]), bits (std::max (x, limit)))
                << x << " " << limit;
        }
}

} // namespace
} // namespace tsr::dsp
