#include "engine/dsp/AntiAliasedCurve.h"
#include "engine/dsp/WideLogCosh.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace tsr::dsp
{
namespace
{
using test::bits;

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

/** log cosh and the lopsided integral of four values, compiled with FMA. */
struct FusedLanes
{
    FourLanes even, lopsided;
};

TSR_FUSED_VECTORS FusedLanes fusedOnFourLanes (const double* x, double a, double inverseSquare)
{
    const WideDoubles in{x[0], x[1], x[2], x[3]};
    const WideDoubles y = logCoshWide (in);
    const WideDoubles z = asymmetricIntegralWide (in, a, inverseSquare);
    return {{{y[0], y[1], y[2], y[3]}}, {{z[0], z[1], z[2], z[3]}}};
}

long double exactLogCosh (long double x)
{
    return std::log (std::cosh (x));
}

// With FMA each polynomial step of the pieces is rounded once instead of twice, and the
// offset into the piece is taken from the unrounded product; the pieces keep the one-value
// form's bound of 2e-15 from log cosh within the table. Beyond it the result is |x| - ln 2
// as before, to the bit. The lopsided form scales its lower side by 1 / a² <= 4 after the
// table, which makes its bound 4 × 2e-15 plus that multiply's rounding (half a step of a
// value below 36 is 3.6e-15).
TEST (WideLogCosh, FusedFormStaysWithinItsStatedBound)
{
    if (!fusedVectorsAvailable())
        GTEST_SKIP() << "this processor has no FMA";
    const auto inputs = logCoshInputs();
    double worst = 0.0, worstLopsided = 0.0;
    for (size_t i = 0; i + 4 <= inputs.size(); ++i)
    {
        const double* x = inputs.data() + i;
        const FourLanes y = fusedOnFourLanes (x, 1.0, 1.0).even;
        for (int lane = 0; lane < 4; ++lane)
        {
            if (std::isnan (x[lane]))
                ASSERT_TRUE (std::isnan (y.lane[lane]));
            else if (!(std::abs (x[lane]) <= 9.0))
                ASSERT_EQ (bits (y.lane[lane]), bits (logCosh (x[lane]))) << x[lane];
            else
            {
                const double error = (double)std::abs ((long double)y.lane[lane] - exactLogCosh (x[lane]));
                worst = std::max (worst, error);
                ASSERT_LE (error, 2.0e-15) << x[lane];
            }
        }
        for (const double a : {0.5, 0.55, 0.8})
        {
            const double inverseSquare = 1.0 / (a * a);
            const FourLanes lopsided = fusedOnFourLanes (x, a, inverseSquare).lopsided;
            for (int lane = 0; lane < 4; ++lane)
            {
                const double v = x[lane];
                if (!(std::abs (v) <= 9.0))
                    continue;
                const long double exact =
                    v >= 0.0 ? exactLogCosh (v) : exactLogCosh (a * v) * (long double)inverseSquare;
                const double error = (double)std::abs ((long double)lopsided.lane[lane] - exact);
                worstLopsided = std::max (worstLopsided, error);
                ASSERT_LE (error, 4.0 * 2.0e-15 + 3.6e-15) << v << " with a = " << a;
            }
        }
    }
    std::printf ("fused log cosh within %.3g, lopsided within %.3g\n", worst, worstLopsided);
}
} // namespace
} // namespace tsr::dsp
