#include "SincTables.h"

#include "SincReadLanes.h"
#include "WideVectors.h"

#include <numbers>

namespace tsr::dsp
{

namespace
{
/** The modified Bessel function I0 of the Kaiser window, as a function of (β / 2)² × (1 − u²),
    u being the tap's distance from the centre over the half-width. */
double kaiserBessel (double y)
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k <= 39; ++k)
    {
        term *= y / ((double)k * (double)k);
        sum += term;
    }
    return sum;
}
} // namespace

const SincTables& SincTables::get()
{
    static const SincTables tables;
    return tables;
}

TSR_WIDE_VECTORS void SincTables::readWide (const float* left, const float* right, double x, int table,
                                            float& outLeft, float& outRight) const noexcept
{
    sincLanes::read (*this, left, right, x, table, outLeft, outRight);
}

TSR_WIDE_VECTORS float SincTables::readWide (const float* data, double x, int table) const noexcept
{
    return sincLanes::read (*this, data, x, table);
}

SincTables::SincTables()
{
    constexpr double halfWidth = numTaps / 2;
    constexpr double quarterBetaSquared = 0.25 * kaiserBeta * kaiserBeta;
    const double i0OfBeta = kaiserBessel (quarterBetaSquared);

    for (int g = 0; g < numPhases; ++g)
    {
        // The window depends only on the phase, so every table shares one evaluation of it.
        const double frac = g / 256.0;
        double distance[numTaps], window[numTaps];
        for (int i = 0; i < numTaps; ++i)
        {
            distance[i] = i - tapsBefore - frac; // the tap's distance from the read position
            const double u = distance[i] / halfWidth;
            window[i] =
                std::abs (u) >= 1.0 ? 0.0 : kaiserBessel (quarterBetaSquared * (1.0 - u * u)) / i0OfBeta;
        }

        for (int t = 0; t < numTables; ++t)
        {
            const double cutoff = stopEdge (t) - halfTransition; // cycles per frame
            double taken[numTaps];
            double sum = 0.0;
            for (int i = 0; i < numTaps; ++i)
            {
                const double a = 2.0 * std::numbers::pi * cutoff * distance[i];
                const double sinc = std::abs (distance[i]) < 1.0e-9 ? 1.0 : std::sin (a) / a;
                taken[i] = 2.0 * cutoff * sinc * window[i];
                sum += taken[i];
            }

            float* row = taps.data() + ((size_t)t * numPhases + (size_t)g) * numTaps;
            for (int i = 0; i < numTaps; ++i)
                row[i] = (float)(taken[i] / sum);
        }
    }
}

} // namespace tsr::dsp
