#pragma once

#include "DspMath.h"

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{

/** Memory of a first-order anti-aliased saturator: the previous input and the curve's
    antiderivative there. The output is the slope of the antiderivative between two inputs,
    which averages the curve over the step instead of sampling it; when the step is too small
    for that quotient to be accurate the curve is taken at the midpoint. */
struct AntiAliasedCurve
{
    double previousInput = 0.0;
    double previousIntegral = 0.0;

    /** Both memories back to 0; every curve used here has an antiderivative of 0 at 0. */
    void reset() noexcept
    {
        previousInput = 0.0;
        previousIntegral = 0.0;
    }

    static double tanhCurve (double v) noexcept { return tanhPrecise (v); }

    /** tanh (v) above zero and tanh (a v) / a below. */
    struct AsymmetricCurve
    {
        double a;
        double operator() (double v) const noexcept
        {
            return v >= 0.0 ? tanhPrecise (v) : tanhPrecise (a * v) / a;
        }
    };

    static double asymmetricIntegral (double v, double a, double inverseSquare) noexcept
    {
        return v >= 0.0 ? logCosh (v) : logCosh (a * v) * inverseSquare;
    }

    /** The output for input u whose antiderivative, worked out beforehand, is `integral`. */
    template <typename Curve>
    double fromIntegral (double u, double integral, Curve&& curve) noexcept
    {
        const double step = u - previousInput;
        const double y = std::abs (step) > 1.0e-5 ? (integral - previousIntegral) / step
                                                  : curve (0.5 * (u + previousInput));
        previousInput = u;
        previousIntegral = integral;
        return y;
    }

    template <typename Curve, typename Antiderivative>
    double process (double u, Curve&& curve, Antiderivative&& antiderivative) noexcept
    {
        return fromIntegral (u, antiderivative (u), curve);
    }

    /** tanh, with log cosh as its antiderivative. */
    double tanh (double u) noexcept { return fromIntegral (u, logCosh (u), tanhCurve); }

    /** tanh (u) above zero and the gentler tanh (a u) / a below, which leaves even
        harmonics; inverseSquare is 1 / a², the antiderivative's scale below zero. */
    double asymmetricTanh (double u, double a, double inverseSquare) noexcept
    {
        return fromIntegral (u, asymmetricIntegral (u, a, inverseSquare), AsymmetricCurve{a});
    }

    /** Cubic soft clip: v − v³ / 3 inside ±1, ±2/3 beyond. */
    double cubicSoftClip (double u) noexcept
    {
        return process (
            u,
            [] (double v) { return std::abs (v) < 1.0 ? v - v * v * v / 3.0 : std::copysign (2.0 / 3.0, v); },
            [] (double v)
            {
                const double v2 = v * v;
                return std::abs (v) < 1.0 ? 0.5 * v2 - v2 * v2 / 12.0 : 2.0 / 3.0 * std::abs (v) - 0.25;
            });
    }

    /** Hard clip to ±1. */
    double hardClip (double u) noexcept
    {
        return process (
            u, [] (double v) { return std::clamp (v, -1.0, 1.0); },
            [] (double v) { return std::abs (v) > 1.0 ? std::abs (v) - 0.5 : 0.5 * v * v; });
    }
};

} // namespace tsr::dsp
