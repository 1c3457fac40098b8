#include "SincTables.h"

namespace tsr::dsp
{

namespace
{
/** The modified Bessel function I0 of the Kaiser window for β = 8, as a function of the
    tap's squared distance from the centre over the squared half-width (8²). */
double kaiserBessel (double m2over64)
{
    const double y = 16.0 * (1.0 - m2over64); // (β / 2)² × (1 − m² / 64)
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

SincTables::SincTables()
{
    const double i0OfBeta = kaiserBessel (0.0);

    for (int t = 0; t < numTables; ++t)
    {
        const double cutoff = 0.97 - 0.05875 * t;
        const double piCutoff = 3.0473448739820994 - t * 0.18456856839840033; // π × cutoff

        for (int g = 0; g < numPhases; ++g)
        {
            float* row = taps.data() + ((size_t)t * numPhases + (size_t)g) * numTaps;
            const double frac = g / 256.0;
            double sum = 0.0;

            for (int i = 0; i < numTaps; ++i)
            {
                const double m = i - 7 - frac; // the tap's distance from the read position
                const double a = piCutoff * m;
                const double sinc = std::abs (m) < 1.0e-9 ? 1.0 : std::sin (a) / a;
                const double window =
                    std::abs (m) / 8.0 >= 1.0 ? 0.0 : kaiserBessel (m * m / 64.0) / i0OfBeta;
                row[i] = (float)(cutoff * sinc * window);
                sum += row[i];
            }

            for (int i = 0; i < numTaps; ++i)
                row[i] = (float)(row[i] / sum);
        }
    }
}

} // namespace tsr::dsp
