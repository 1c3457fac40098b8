#include "MagnitudeSpectrum.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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
// |X[k]| for k = 1 … half − 1 from the packed spectrum and its mirror image.
void unpack (const float* __restrict zr, const float* __restrict zi, const float* __restrict mr,
             const float* __restrict mi, const float* __restrict wr, const float* __restrict wi,
             float* __restrict out, int half) noexcept
{
    for (int k = 1; k < half; ++k)
    {
        const auto evenRe = 0.5f * (zr[k] + mr[k]);
        const auto evenIm = 0.5f * (zi[k] - mi[k]);
        const auto oddRe = 0.5f * (zi[k] + mi[k]);
        const auto oddIm = -0.5f * (zr[k] - mr[k]);
        const auto xr = evenRe + wr[k] * oddRe - wi[k] * oddIm;
        const auto xi = evenIm + wr[k] * oddIm + wi[k] * oddRe;
        out[k] = xr * xr + xi * xi;
    }

    // The squares are never negative, so the square roots need no error handling: four at a time
    // where the processor has the instruction.
    int k = 1;
#if defined(__SSE2__) || defined(_M_X64)
    for (; k + 4 <= half; k += 4)
        _mm_storeu_ps (out + k, _mm_sqrt_ps (_mm_loadu_ps (out + k)));
#endif
    for (; k < half; ++k)
        out[k] = std::sqrt (out[k]);
}
} // namespace

MagnitudeSpectrum::MagnitudeSpectrum (int order)
    : fftSize (1 << std::max (order, 3)), points (fftSize / 2), samples ((size_t)fftSize, 0.0f),
      bitReversed ((size_t)points), re ((size_t)points), im ((size_t)points), mirroredRe ((size_t)points),
      mirroredIm ((size_t)points), unpackCos ((size_t)points), unpackSin ((size_t)points),
      magnitudes ((size_t)points + 1, 0.0f)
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

    const auto half = points;
    magnitudes[0] = std::abs (re[0] + im[0]);
    magnitudes[(size_t)half] = std::abs (re[0] - im[0]);

    // Z[N/2 − k] beside Z[k], so that the loop below reads every array forwards.
    for (int k = 1; k < half; ++k)
    {
        mirroredRe[(size_t)k] = re[(size_t)(half - k)];
        mirroredIm[(size_t)k] = im[(size_t)(half - k)];
    }

    // X[k] = E[k] + W^k O[k], E and O the spectra of the even and odd samples:
    // E = (Z[k] + conj Z[N/2 − k]) / 2, O = −i (Z[k] − conj Z[N/2 − k]) / 2.
    unpack (re.data(), im.data(), mirroredRe.data(), mirroredIm.data(), unpackCos.data(), unpackSin.data(),
            magnitudes.data(), half);
    return magnitudes.data();
}

} // namespace tsr
