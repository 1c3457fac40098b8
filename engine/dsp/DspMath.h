#pragma once

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{

/** Per-sample factor of a one-pole smoother with time constant `seconds`: exp (-1 / (t r)),
    worked out in double. A time of zero or less gives 0, a jump straight to the target. */
float onePoleCoefficient (float seconds, double sampleRate) noexcept;

/** Rational approximation of tanh, exact to the float's precision near zero and flat at ±1
    beyond ±4.97. A NaN reads as -1 so a broken input can never leave the clip range. */
inline float fastTanh (float x) noexcept
{
    if (x > 4.97f)
        return 1.0f;
    if (!(x >= -4.97f))
        return -1.0f;

    const float a = x * x;
    return (((a + 378.0f) * a + 17325.0f) * a + 135135.0f) * x /
           (((28.0f * a + 3150.0f) * a + 62370.0f) * a + 135135.0f);
}

/** log (cosh x) = |x| + log (1 + exp (-2|x|)) - ln 2, the antiderivative of tanh, without
    overflow for large |x|. With exp (-2|x|) in (1.5e-8, 1], log (1 + e) stays within 2e-15
    of log1p (e) in the result, far below what a float sample can show even after the
    anti-aliasing quotient, and is several times faster: the saturators call this once or
    twice per oversampled sample. */
inline double logCosh (double x) noexcept
{
    constexpr double ln2 = 0.69314718055994530942;
    const double a = std::abs (x);
    if (a > 9.0)
        return a - ln2;
    return a + std::log (1.0 + std::exp (-2.0 * a)) - ln2;
}

/** The corner of a gain stage's band limit at the oversampled rate from its unbounded
    corner w0 (gain-bandwidth product / gain): w0 itself between 2500 Hz and 0.45 × the rate,
    never under 2500 Hz (nor above 0.49 × the rate). */
inline double gainStageBandLimit (double w0, double oversampledRate) noexcept
{
    if (w0 < 2500.0)
        return std::min (2500.0, 0.49 * oversampledRate);
    const double w = std::min (0.45 * oversampledRate, w0);
    return w < 1.0 ? 1.0 : std::min (w, 0.49 * oversampledRate);
}

/** Four-point Hermite (Catmull-Rom) interpolation between x0 (t = 0) and x1 (t = 1). */
inline float hermite4 (float xm1, float x0, float x1, float x2, float t) noexcept
{
    const float c0 = x0;
    const float c1 = 0.5f * (x1 - xm1);
    const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + c0;
}

} // namespace tsr::dsp
