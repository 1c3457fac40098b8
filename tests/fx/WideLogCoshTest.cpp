#include "engine/dsp/AntiAliasedCurve.h"
#include "engine/dsp/WideLogCosh.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tsr::dsp
{
namespace
{
std::uint64_t bits (double x)
{
    return std::bit_cast<std::uint64_t> (x);
}

/** Every piece's ends and middle on both sides, the table's edge and beyond, zeros of both
    signs, infinities and NaN. */
std::vector<double> logCoshInputs()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v{0.0, -0.0, 9.0, -9.0, 8.999999999, 9.000000001, 40.0, -700.0, inf, -inf,
                          std::numeric_limits<double>::quiet_NaN(), 1.0e-300, -1.0e-12};
    for (int piece = 0; piece <= detail::logCoshPieces; ++piece)
    {
        const double edge = 9.0 * piece / detail::logCoshPieces;
        for (const double x : {edge, std::nextafter (edge, 0.0), std::nextafter (edge, 10.0),
                               edge + 0.5 * 9.0 / detail::logCoshPieces})
        {
            v.push_back (x);
            v.push_back (-x);
        }
    }
    for (int i = 0; i < 3000; ++i)
        v.push_back (11.0 * std::sin (i * 0.0137) * std::sin (i * 0.00041));
    return v;
}

struct FourLanes
{
    double lane[4];
};

TSR_WIDE_VECTORS FourLanes logCoshOnFourLanes (const double* x)
{
    const WideDoubles y = logCoshWide (WideDoubles{x[0], x[1], x[2], x[3]});
    return {{y[0], y[1], y[2], y[3]}};
}

TSR_WIDE_VECTORS FourLanes asymmetricOnFourLanes (const double* x, double a, double inverseSquare)
{
    const WideDoubles y = asymmetricIntegralWide (WideDoubles{x[0], x[1], x[2], x[3]}, a, inverseSquare);
    return {{y[0], y[1], y[2], y[3]}};
}

// Each lane of the 256-bit form gives what the one-value form gives that value, to the bit,
// whatever its neighbours read from the table.
TEST (WideLogCosh, EveryLaneMatchesTheOneValueForm)
{
    if (!wideVectorsAvailable())
        GTEST_SKIP() << "this processor has no AVX2";
    const auto inputs = logCoshInputs();
    for (size_t i = 0; i + 4 <= inputs.size(); ++i)
    {
        const double* x = inputs.data() + i;
        const FourLanes y = logCoshOnFourLanes (x);
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ (bits (y.lane[lane]), bits (logCosh (x[lane]))) << x[lane];

        for (const double a : {0.5, 0.55, 0.8})
        {
            const FourLanes lopsided = asymmetricOnFourLanes (x, a, 1.0 / (a * a));
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_EQ (bits (lopsided.lane[lane]),
                           bits (AntiAliasedCurve::asymmetricIntegral (x[lane], a, 1.0 / (a * a))))
                    << x[lane] << " with a = " << a;
        }
    }
}
} // namespace
} // namespace tsr::dsp
