#include "DspMath.h"

#include <numbers>

namespace tsr::dsp
{
namespace
{
/** Per piece of [0, width], the interpolant of f through the Chebyshev nodes, turned into
    powers of the piece coordinate t in [-1, 1], lowest power first. */
template <int n, int pieces, typename Function>
std::array<std::array<double, n>, pieces> fitChebyshevPieces (double width, Function&& f)
{
    const double halfWidth = width / (2.0 * pieces);
    std::array<std::array<double, n>, pieces> table{};
    for (int piece = 0; piece < pieces; ++piece)
    {
        const double centre = (2 * piece + 1) * halfWidth;
        std::array<double, n> values{};
        for (int j = 0; j < n; ++j)
        {
            const double t = std::cos (std::numbers::pi * (j + 0.5) / n);
            values[(size_t)j] = f (centre + halfWidth * t);
        }

        // Chebyshev coefficients, then each T_k's powers of t added in (T_k+1 = 2t T_k − T_k−1).
        std::array<double, n> powers{}, previous{}, current{};
        current[0] = 1.0;
        for (int k = 0; k < n; ++k)
        {
            double c = 0.0;
            for (int j = 0; j < n; ++j)
                c += values[(size_t)j] * std::cos (std::numbers::pi * k * (j + 0.5) / n);
            c *= (k == 0 ? 1.0 : 2.0) / n;
            for (int p = 0; p < n; ++p)
                powers[(size_t)p] += c * current[(size_t)p];

            std::array<double, n> next{};
            for (int p = 0; p < n; ++p)
                next[(size_t)p] = (k == 0 ? 1.0 : 2.0) * (p > 0 ? current[(size_t)p - 1] : 0.0) -
                                  (k == 0 ? 0.0 : previous[(size_t)p]);
            previous = current;
            current = next;
        }
        table[(size_t)piece] = powers;
    }
    return table;
}
} // namespace

namespace detail
{
const std::array<std::array<double, logCoshTerms>, logCoshPieces> logCoshPolynomials =
    fitChebyshevPieces<logCoshTerms, logCoshPieces> (logCoshRange,
                                                     [] (double a) { return std::log1p (std::exp (-2.0 * a)); });
const std::array<std::array<double, asinhTerms>, asinhPieces> asinhPolynomials =
    fitChebyshevPieces<asinhTerms, asinhPieces> (asinhRange, [] (double a) { return std::asinh (a); });
} // namespace detail

double detail::tanhPreciseAbove (double x) noexcept
{
    const double a = std::abs (x);
    double y;
    if (a < 20.0)
        y = 1.0 - 2.0 / (std::exp (2.0 * a) + 1.0);
    else
        y = a == a ? 1.0 : a; // beyond 20 tanh is 1 to the double; NaN passes through
    return std::copysign (y, x);
}

float onePoleCoefficient (float seconds, double sampleRate) noexcept
{
    if (!(seconds > 0.0f))
        return 0.0f;
    return (float)std::exp (-1.0 / ((double)seconds * sampleRate));
}

} // namespace tsr::dsp
