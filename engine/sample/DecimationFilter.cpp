/*
 * Computes the taps once in double precision and hands out the same float array on each call;
 * initialisation of the function's static is thread-safe.
 */
#include "DecimationFilter.h"

#include <cmath>

namespace tsr
{

namespace
{
// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0 (double x)
{
    double sum = 0.0;
    double term = 1.0; // (x / 2)^k / k!
    for (int k = 0; k < 40; ++k)
    {
        if (k > 0)
            term *= (x / 2.0) / k;
        sum += term * term;
    }
    return sum;
}

std::array<float, 63> makeDecimationFilter()
{
    constexpr double cutoff = 0.47;
    constexpr double beta = 9.0;
    constexpr double pi = 3.14159265358979323846;

    std::array<double, 63> taps{};
    double sum = 0.0;
    for (int n = 0; n < 63; ++n)
    {
        const double m = n - 31;
        // At the centre the formula is 0 / 0; its limit there is the cutoff, 0.47.
        const double sinc = m == 0.0 ? cutoff : std::sin (cutoff * pi * m) / (pi * m);
        const double ratio = m / 31.0;
        const double window = besselI0 (beta * std::sqrt (1.0 - ratio * ratio)) / besselI0 (beta);
        taps[(size_t)n] = sinc * window;
        sum += taps[(size_t)n];
    }

    std::array<float, 63> filter{};
    // Dividing by the sum makes the taps add up to 1, so a constant signal keeps its level.
    for (size_t n = 0; n < filter.size(); ++n)
        filter[n] = (float)(taps[n] / sum);
    return filter;
}
} // namespace

const std::array<float, 63>& decimationFilter()
{
    static const auto filter = makeDecimationFilter();
    return filter;
}

} // namespace tsr
