#include "SincTables.h"

#include "WideVectors.h"

#include <immintrin.h>

#include <numbers>

namespace tsr::dsp
{

namespace
{
/** The modified Bessel function I0 of the Kaiser window, as a function of (β / 2)² × (1 − u²),
    u being the tap's distance from the centre over the half-width. */
double kaiserBessel (double y)
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k <= 39; ++k)
    {
        term *= y / ((double)k * (double)k);
        sum += term;
    }
    return sum;
}

constexpr int tapGroups = SincTables::numTaps / 8;

/** The six groups of eight blended taps, each as a[i] + (b[i] − a[i]) × w like the plain blend. */
TSR_WIDE_VECTORS inline void blendWide (const float* a, float w, __m256 (&blended)[tapGroups]) noexcept
{
    const __m256 weight = _mm256_set1_ps (w);
    for (int k = 0; k < tapGroups; ++k)
    {
        const __m256 lower = _mm256_loadu_ps (a + 8 * k);
        const __m256 upper = _mm256_loadu_ps (a + SincTables::numTaps + 8 * k);
        blended[k] = _mm256_add_ps (lower, _mm256_mul_ps (_mm256_sub_ps (upper, lower), weight));
    }
}

/** The plain dot product's eight running sums, one per lane, group after group from zero. */
TSR_WIDE_VECTORS inline __m256 runningSums (const __m256 (&blended)[tapGroups], const float* data) noexcept
{
    __m256 sums = _mm256_setzero_ps();
    for (int k = 0; k < tapGroups; ++k)
        sums = _mm256_add_ps (sums, _mm256_mul_ps (blended[k], _mm256_loadu_ps (data + 8 * k)));
    return sums;
}

/** Lanes i and i + 4 added: the first step of the plain form's pairwise sum. */
TSR_WIDE_VECTORS inline __m128 foldHalves (__m256 sums) noexcept
{
    return _mm_add_ps (_mm256_castps256_ps128 (sums), _mm256_extractf128_ps (sums, 1));
}
} // namespace

const SincTables& SincTables::get()
{
    static const SincTables tables;
    return tables;
}

TSR_WIDE_VECTORS void SincTables::readWide (const float* left, const float* right, double x, int table,
                                            float& outLeft, float& outRight) const noexcept
{
    const Location at = locate (x, table);
    __m256 blended[tapGroups];
    blendWide (at.lower, at.weight, blended);
    // s = (l0 + l4, l1 + l5, l2 + l6, l3 + l7) for each channel; then (s0 + s2) + (s1 + s3).
    const __m128 l = foldHalves (runningSums (blended, left + at.offset));
    const __m128 r = foldHalves (runningSums (blended, right + at.offset));
    const __m128 pairs =
        _mm_add_ps (_mm_movelh_ps (l, r), _mm_movehl_ps (r, l)); // l0+l2, l1+l3, r0+r2, r1+r3
    const __m128 totals = _mm_add_ps (pairs, _mm_shuffle_ps (pairs, pairs, _MM_SHUFFLE (2, 3, 0, 1)));
    outLeft = _mm_cvtss_f32 (totals);
    outRight = _mm_cvtss_f32 (_mm_movehl_ps (totals, totals));
}

TSR_WIDE_VECTORS float SincTables::readWide (const float* data, double x, int table) const noexcept
{
    const Location at = locate (x, table);
    __m256 blended[tapGroups];
    blendWide (at.lower, at.weight, blended);
    const __m128 s = foldHalves (runningSums (blended, data + at.offset));
    const __m128 pairs = _mm_add_ps (s, _mm_movehl_ps (s, s)); // s0 + s2, s1 + s3
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, _MM_SHUFFLE (1, 1, 1, 1))));
}

SincTables::SincTables()
{
    constexpr double halfWidth = numTaps / 2;
    constexpr double quarterBetaSquared = 0.25 * kaiserBeta * kaiserBeta;
    const double i0OfBeta = kaiserBessel (quarterBetaSquared);

    for (int g = 0; g < numPhases; ++g)
    {
        // The window depends only on the phase, so every table shares one evaluation of it.
        const double frac = g / 256.0;
        double distance[numTaps], window[numTaps];
        for (int i = 0; i < numTaps; ++i)
        {
            distance[i] = i - tapsBefore - frac; // the tap's distance from the read position
            const double u = distance[i] / halfWidth;
            window[i] =
                std::abs (u) >= 1.0 ? 0.0 : kaiserBessel (quarterBetaSquared * (1.0 - u * u)) / i0OfBeta;
        }

        for (int t = 0; t < numTables; ++t)
        {
            const double cutoff = stopEdge (t) - halfTransition; // cycles per frame
            double taken[numTaps];
            double sum = 0.0;
            for (int i = 0; i < numTaps; ++i)
            {
                const double a = 2.0 * std::numbers::pi * cutoff * distance[i];
                const double sinc = std::abs (distance[i]) < 1.0e-9 ? 1.0 : std::sin (a) / a;
                taken[i] = 2.0 * cutoff * sinc * window[i];
                sum += taken[i];
            }

            float* row = taps.data() + ((size_t)t * numPhases + (size_t)g) * numTaps;
            for (int i = 0; i < numTaps; ++i)
                row[i] = (float)(taken[i] / sum);
        }
    }
}

} // namespace tsr::dsp
