#include "DriveCompensation.h"

#include "DspMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tsr::dsp
{
namespace
{
// One period sampled at the centres of 32 equal steps, so the sums are those of a whole cycle.
const std::array<float, 32> referenceSine = []
{
    std::array<float, 32> s{};
    for (int j = 0; j < 32; ++j)
        s[(size_t)j] = (float)std::sin (j * 3.14159265358979 / 16.0 + 3.14159265358979 / 32.0);
    return s;
}();

/** sqrt (Σ in² / Σ out²) with in = inputPeak × s_j and out = curve (s_j); 1 when the curve
    gives (almost) nothing. */
template <typename Curve>
float rmsRatio (float inputPeak, Curve&& curve) noexcept
{
    double inSquares = 0.0, outSquares = 0.0;
    for (float s : referenceSine)
    {
        const double in = (double)(inputPeak * s);
        const double out = (double)curve (s);
        inSquares += in * in;
        outSquares += out * out;
    }
    return outSquares <= 1.0e-12 ? 1.0f : (float)std::sqrt (inSquares / outSquares);
}
} // namespace

float driveCompensation (int model, float drive) noexcept
{
    switch (model)
    {
        case 0: // WARMTH
            return rmsRatio (0.25f, [=] (float s) { return std::tanh (1.15f * 0.25f * drive * s); });

        case 1: // THICK
            return rmsRatio (0.25f,
                             [=] (float s)
                             {
                                 const float h = 0.25f * drive * s;
                                 const float o = h >= -0.12f ? fastTanh (h + 0.12f)
                                                             : 2.0f * fastTanh (0.5f * (h + 0.12f));
                                 return o - fastTanh (0.12f);
                             });

        case 3: // DIST, a little under full make-up
            return 0.95f * rmsRatio (0.25f, [=] (float s) { return std::clamp (drive * s, -1.0f, 1.0f); });

        default: // CRISP and MULTIBAND compensate per band
            return 1.0f;
    }
}

float bandCompensation (int type, float drive) noexcept
{
    const float b = std::max (drive, 1.0f);
    switch (type)
    {
        case 0: // MULTIBAND low band
            return rmsRatio (0.175f, [=] (float s) { return std::tanh (0.175f * b * s) / b; });

        case 1: // MULTIBAND mid band
            return rmsRatio (0.25f,
                             [=] (float s)
                             {
                                 const float h = 0.25f * b * s;
                                 const float r = h >= -0.1f
                                                     ? fastTanh (h + 0.1f)
                                                     : fastTanh (0.1375f * b * s + 0.055f) * 1.8181818f;
                                 return (r - fastTanh (0.1f)) / b;
                             });

        case 2: // MULTIBAND top band
            return rmsRatio (
                0.1f,
                [=] (float s)
                {
                    const double v = 0.1 * (double)b * (double)s;
                    const double cubic = v >= 1.0 ? 2.0 / 3.0 : v <= -1.0 ? -2.0 / 3.0 : v - v * v * v / 3.0;
                    return cubic / (double)b;
                });

        default: // CRISP articulation band
            return rmsRatio (0.25f,
                             [=] (float s)
                             {
                                 const float h = 0.25f * b * s;
                                 const float r = h >= -0.08f ? fastTanh (h + 0.08f)
                                                             : fastTanh (0.2f * b * s + 0.064f) * 1.25f;
                                 return (r - fastTanh (0.08f)) / b;
                             });
    }
}

} // namespace tsr::dsp
