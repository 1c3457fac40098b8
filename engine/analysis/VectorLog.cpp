#include "VectorLog.h"

#include <cstdint>
#include <cstring>

namespace tsr
{

namespace
{
// x = 2^e × m with m in [√½, √2); ln x = e ln 2 + ln m, ln m by a polynomial in f = m − 1 whose
// coefficients are the classic single-precision minimax fit.
inline float logOf (float x) noexcept
{
    // Chosen on the bits, without branches: m above √2 is halved by lowering its exponent.
    int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    int32_t mantissaBits = (bits & 0x007fffff) | 0x3f800000;
    const int32_t aboveRootTwo = mantissaBits > 0x3fb504f3 ? 1 : 0;
    mantissaBits -= aboveRootTwo << 23;
    const auto exponent = (float)((bits >> 23) - 127 + aboveRootTwo);
    float m;
    std::memcpy (&m, &mantissaBits, sizeof m);

    const auto f = m - 1.0f;
    const auto z = f * f;
    auto p = 7.0376836292e-2f;
    p = p * f - 1.1514610310e-1f;
    p = p * f + 1.1676998740e-1f;
    p = p * f - 1.2420140846e-1f;
    p = p * f + 1.4249322787e-1f;
    p = p * f - 1.6668057665e-1f;
    p = p * f + 2.0000714765e-1f;
    p = p * f - 2.4999993993e-1f;
    p = p * f + 3.3333331174e-1f;

    auto y = f * z * p;
    y += exponent * -2.12194440e-4f; // ln 2 split in two, so e ln 2 keeps its precision
    y -= 0.5f * z;
    return f + y + exponent * 0.693359375f;
}
} // namespace

void naturalLogs (const float* in, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = logOf (in[i]);
}

} // namespace tsr
