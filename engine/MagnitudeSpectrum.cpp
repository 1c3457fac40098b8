#include "MagnitudeSpectrum.h"

#include <algorithm>
#include <cmath>

namespace tsr
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// One pass of radix-2 butterflies: a ± w b over `count` neighbouring pairs. The arrays never
// overlap, which is what lets the compiler run several pairs per instruction.
void butterflies (float* __restrict ar, float* __restrict ai, float* __restrict br, float* __restrict bi,
                  const float* __restrict wr, const float* __restrict wi, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const auto tr = wr[k] * br[k] - wi[k] * bi[k];
        const auto ti = wr[k] * bi[k] + wi[k] * br[k];
        br[k] = ar[k] - tr;
        bi[k] = ai[k] - ti;
        ar[k] += tr;
        ai[k] += ti;
    }
}
} // namespace

MagnitudeSpectrum::MagnitudeSpectrum (int order)
    : fftSize (1 << std::max (order, 3)), points (fftSize / 2), samples ((size_t)fftSize, 0.0f),
      bitReversed ((size_t)points), re ((size_t)points), im ((size_t)points), unpackCos ((size_t)points),
      unpackSin ((size_t)points), magnitudes ((size_t)points + 1, 0.0f)
{
    int bits = 0;
    while ((1 << bits) < points)
        ++bits;
    for (int j = 0; j < points; ++j)
    {
        int reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((j >> b) & 1) << (bits - 1 - b);
        bitReversed[(size_t)j] = reversed;
    }

    for (int size = 2; size <= points; size *= 2)
        for (int k = 0; k < size / 2; ++k)
        {
            stageCos.push_back ((float)std::cos (twoPi * k / size));
            stageSin.push_back ((float)-std::sin (twoPi * k / size));
        }

    for (int k = 0; k < points; ++k)
    {
        unpackCos[(size_t)k] = (float)std::cos (twoPi * k / fftSize);
        unpackSin[(size_t)k] = (float)-std::sin (twoPi * k / fftSize);
    }
}

void MagnitudeSpectrum::transformPacked() noexcept
{
    // z[j] = x[2j] + i x[2j + 1], read in bit-reversed order so the butterflies work in place.
    for (int j = 0; j < points; ++j)
    {
        const auto from = (size_t)bitReversed[(size_t)j] * 2;
        re[(size_t)j] = samples[from];
        im[(size_t)j] = samples[from + 1];
    }

    auto* r = re.data();
    auto* i = im.data();

    // The first two passes have twiddles 1 and −i only: one radix-4 step per group of four.
    for (int g = 0; g + 4 <= points; g += 4)
    {
        const auto r0 = r[g] + r[g + 1], i0 = i[g] + i[g + 1];
        const auto r1 = r[g] - r[g + 1], i1 = i[g] - i[g + 1];
        const auto r2 = r[g + 2] + r[g + 3], i2 = i[g + 2] + i[g + 3];
        const auto r3 = r[g + 2] - r[g + 3], i3 = i[g + 2] - i[g + 3];
        r[g] = r0 + r2;
        i[g] = i0 + i2;
        r[g + 2] = r0 - r2;
        i[g + 2] = i0 - i2;
        r[g + 1] = r1 + i3; // z1 + (−i) z3
        i[g + 1] = i1 - r3;
        r[g + 3] = r1 - i3;
        i[g + 3] = i1 + r3;
    }

    const float* wr = stageCos.data() + 3;
    const float* wi = stageSin.data() + 3;
    for (int size = 8; size <= points; size *= 2)
    {
        const int half = size / 2;
        for (int start = 0; start < points; start += size)
            butterflies (r + start, i + start, r + start + half, i + start + half, wr, wi, half);
        wr += half;
        wi += half;
    }
}

const float* MagnitudeSpectrum::perform() noexcept
{
    transformPacked();

    const auto half = (size_t)points;
    magnitudes[0] = std::abs (re[0] + im[0]);
    magnitudes[half] = std::abs (re[0] - im[0]);

    // X[k] = E[k] + W^k O[k], E and O the spectra of the even and odd samples:
    // E = (Z[k] + conj Z[N/2 − k]) / 2, O = −i (Z[k] − conj Z[N/2 − k]) / 2.
    for (size_t k = 1; k < half; ++k)
    {
        const auto ar = re[k], ai = im[k];
        const auto br = re[half - k], bi = im[half - k];
        const auto evenRe = 0.5f * (ar + br);
        const auto evenIm = 0.5f * (ai - bi);
        const auto oddRe = 0.5f * (ai + bi);
        const auto oddIm = -0.5f * (ar - br);
        const auto xr = evenRe + unpackCos[k] * oddRe - unpackSin[k] * oddIm;
        const auto xi = evenIm + unpackCos[k] * oddIm + unpackSin[k] * oddRe;
        magnitudes[k] = std::sqrt (xr * xr + xi * xi);
    }
    return magnitudes.data();
}

} // namespace tsr
