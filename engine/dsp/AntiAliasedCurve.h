#pragma once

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

    template <typename Curve, typename Antiderivative>
    double process (double u, Curve&& curve, Antiderivative&& antiderivative) noexcept
    {
        const double integral = antiderivative (u);
        const double step = u - previousInput;
        const double y = std::abs (step) > 1.0e-5 ? (integral - previousIntegral) / step
                                                  : curve (0.5 * (u + previousInput));
        previousInput = u;
        previousIntegral = integral;
        return y;
    }
};

} // namespace tsr::dsp
