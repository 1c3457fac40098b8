#include "ExciterModule.h"

#include "DspMath.h"
#include "FloatLanes.h"
#include "FxParamRead.h"
#include "WideLogCosh.h"
#include "WideVectors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>

namespace tsr::dsp
{
namespace
{
constexpr int freqRow = padParamRow ("exc_freq");
constexpr int driveRow = padParamRow ("exc_drive");
constexpr int colorRow = padParamRow ("exc_color");
constexpr int mixRow = padParamRow ("exc_mix");

constexpr float bandDamping = 1.4144272f; // q 0.707
constexpr float postDamping = 1.6666666f; // q 0.6

/** 1 − exp (−1 / (t r)), the per-sample share of a follower with time constant t. */
float followerFactor (float seconds, double sampleRate) noexcept
{
    return (float)(1.0 - std::exp (-1.0 / ((double)seconds * sampleRate)));
}

void setHighpassFromGain (Svf& filter, float g, float damping) noexcept
{
    filter.setCoefficients (g, damping);
    filter.setMix (1.0f, -damping, -1.0f);
}

using LongLanes = std::int64_t __attribute__ ((vector_size (16)));

/** Both doubles back to floats on lanes 0 and 1 (lanes 2 and 3 then 0). */
FloatLanes toFloatLanes (DoubleLanes x) noexcept
{
    return (FloatLanes)_mm_cvtpd_ps ((__m128d)x);
}

/** The high-pass ticks of a filter per channel, one channel per lane. */
struct SvfLanes
{
    FloatLanes ic1, ic2, a1, a2, a3, m1;

    SvfLanes (const Svf& l, const Svf& r) noexcept
        : ic1{l.ic1eq, r.ic1eq, 0.0f, 0.0f}, ic2{l.ic2eq, r.ic2eq, 0.0f, 0.0f}, a1{l.a1, r.a1, 0.0f, 0.0f},
          a2{l.a2, r.a2, 0.0f, 0.0f}, a3{l.a3, r.a3, 0.0f, 0.0f}, m1{l.m1, r.m1, 0.0f, 0.0f}
    {
    }

    /** Two chains' filters: a's channels on lanes 0 and 1, b's on 2 and 3. */
    SvfLanes (const Svf& al, const Svf& ar, const Svf& bl, const Svf& br) noexcept
        : ic1{al.ic1eq, ar.ic1eq, bl.ic1eq, br.ic1eq}, ic2{al.ic2eq, ar.ic2eq, bl.ic2eq, br.ic2eq},
          a1{al.a1, ar.a1, bl.a1, br.a1}, a2{al.a2, ar.a2, bl.a2, br.a2}, a3{al.a3, ar.a3, bl.a3, br.a3},
          m1{al.m1, ar.m1, bl.m1, br.m1}
    {
    }

    /** Svf::tickHighpass, in the same operations. */
    FloatLanes tickHighpass (FloatLanes x) noexcept
    {
        const FloatLanes d = x - ic2;
        const FloatLanes bp = a1 * ic1 + a2 * d;
        const FloatLanes lp = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * bp - ic1;
        ic2 = 2.0f * lp - ic2;
        return x + m1 * bp - lp;
    }

    void store (Svf& l, Svf& r, int first = 0) const noexcept
    {
        l.ic1eq = ic1[first];
        r.ic1eq = ic1[first + 1];
        l.ic2eq = ic2[first];
        r.ic2eq = ic2[first + 1];
    }
};

/** One value per chain on both of its lanes. */
FloatLanes sideLanes (float a, float b) noexcept
{
    return FloatLanes{a, a, b, b};
}

double evenCurve (double u)
{
    return std::sqrt (u * u + 1.0) - 1.0;
}

/** The even curve's antiderivative, (asinh u + u √(u² + 1)) / 2 − u. The band is
    level-normalised, so |u| stays within the asinh table nearly always; beyond it (or for
    NaN) asinh u is log (|u| + √(u² + 1)) of the same root. The table is within 2e-15 of asinh,
    which stays far below a float sample even after the anti-aliasing quotient divides it by
    a step of 1e-5. */
[[gnu::always_inline]] inline DoubleLanes evenCurveIntegral (DoubleLanes u) noexcept
{
    const DoubleLanes root = (DoubleLanes)_mm_sqrt_pd ((__m128d)(u * u + 1.0));
    const DoubleLanes a = absLanes (u);
    DoubleLanes magnitude;
    if (a[0] <= detail::asinhRange && a[1] <= detail::asinhRange)
        magnitude = chebyshevPiecesLanes (detail::asinhPolynomials, detail::asinhRange, a);
    else
    {
        const DoubleLanes inside = (DoubleLanes)_mm_min_pd ((__m128d)a, _mm_set1_pd (detail::asinhRange));
        magnitude = chebyshevPiecesLanes (detail::asinhPolynomials, detail::asinhRange, inside);
        for (int lane = 0; lane < 2; ++lane)
            if (!(a[lane] <= detail::asinhRange))
                magnitude[lane] = std::log (a[lane] + root[lane]);
    }
    const LongLanes sign = (LongLanes)u & (std::int64_t)0x8000000000000000ULL;
    const DoubleLanes asinhU = (DoubleLanes)((LongLanes)absLanes (magnitude) | sign);
    return 0.5 * (asinhU + u * root) - u;
}

/** evenCurveIntegral on four lanes (two frames of both channels), to the bit. */
TSR_WIDE_VECTORS __attribute__ ((always_inline)) inline WideDoubles evenCurveIntegralWide (WideDoubles u) noexcept
{
    const WideDoubles root = (WideDoubles)_mm256_sqrt_pd ((__m256d)(u * u + 1.0));
    const WideDoubles a = (WideDoubles)((WideDoubleMask)u & 0x7fffffffffffffffLL);
    const WideDoubles inside = (WideDoubles)_mm256_min_pd ((__m256d)a, _mm256_set1_pd (detail::asinhRange));
    WideDoubles magnitude = chebyshevPiecesWide (detail::asinhPolynomials, detail::asinhRange, inside);
    if (_mm256_movemask_pd ((__m256d)(a <= detail::asinhRange)) != 0xf)
        for (int lane = 0; lane < 4; ++lane)
            if (!(a[lane] <= detail::asinhRange))
                magnitude[lane] = std::log (a[lane] + root[lane]);
    const WideDoubleMask sign = (WideDoubleMask)u & (long long)0x8000000000000000ULL;
    const WideDoubleMask magnitudeBits = (WideDoubleMask)magnitude & 0x7fffffffffffffffLL;
    const WideDoubles asinhU = (WideDoubles)(magnitudeBits | sign);
    return 0.5 * (asinhU + u * root) - u;
}

/** Both curves' antiderivatives of a stretch, two frames a step. */
TSR_WIDE_VECTORS __attribute__ ((always_inline)) inline void integrateStretch (const DoubleLanes* u, DoubleLanes* odd,
                                                                              DoubleLanes* even, int count) noexcept
{
    int i = 0;
    for (; i + 1 < count; i += 2)
    {
        const WideDoubles in = joinLanes (u[i], u[i + 1]);
        const WideDoubles o = logCoshWide (in);
        const WideDoubles e = evenCurveIntegralWide (in);
        odd[i] = lowerLanes (o);
        odd[i + 1] = upperLanes (o);
        even[i] = lowerLanes (e);
        even[i + 1] = upperLanes (e);
    }
    for (; i < count; ++i)
    {
        odd[i] = logCoshLanes (u[i]);
        even[i] = evenCurveIntegral (u[i]);
    }
}

TSR_WIDE_VECTORS void integrateWide (const DoubleLanes* u, DoubleLanes* odd, DoubleLanes* even, int count) noexcept
{
    integrateStretch (u, odd, even, count);
}

/** integrateWide compiled with FMA. */
TSR_FUSED_VECTORS void integrateFused (const DoubleLanes* u, DoubleLanes* odd, DoubleLanes* even, int count) noexcept
{
    integrateStretch (u, odd, even, count);
}

/** Both curves' antiderivatives of a stretch, in the form the caller runs in. */
template <bool fused>
[[gnu::always_inline]] inline void integrateAs (const std::array<DoubleLanes, 16>& u, std::array<DoubleLanes, 16>& odd,
                                                std::array<DoubleLanes, 16>& even, int count) noexcept
{
    if constexpr (fused)
        integrateFused (u.data(), odd.data(), even.data(), count);
    else if (useWideVectors())
        integrateWide (u.data(), odd.data(), even.data(), count);
    else
        for (int i = 0; i < count; ++i)
        {
            odd[(size_t)i] = logCoshLanes (u[(size_t)i]);
            even[(size_t)i] = evenCurveIntegral (u[(size_t)i]);
        }
}

/** Four doubles: two chains' two channels. Outside the AVX2 forms the compiler splits every
    operation into two of two lanes, lane by lane the same. */
using Doubles4 = double __attribute__ ((vector_size (32)));
using Mask4 = std::int64_t __attribute__ ((vector_size (32)));
} // namespace

DoubleLanes ExciterModule::evenIntegralLanes (DoubleLanes u) noexcept
{
    return evenCurveIntegral (u);
}

void ExciterModule::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    freqLog.coefficient = onePoleCoefficient (0.008f, sampleRate);
    amount.coefficient = onePoleCoefficient (0.004f, sampleRate);
    attackCoef = followerFactor (0.0005f, sampleRate);
    releaseCoef = followerFactor (0.040f, sampleRate);
    momentCoef = followerFactor (0.010f, sampleRate);
    reset();
}

void ExciterModule::reset()
{
    for (auto& channel : channels)
    {
        channel.band.reset();
        channel.post.reset();
        channel.odd.reset();
        channel.even.reset();
        channel.prevIn = 0.0f;
        channel.level = 0.0f;
        channel.meanXY = 0.0f;
        channel.meanXX = 0.0f;
    }
    started = false;
    filtersValid = false;
}

ExciterModule::Block ExciterModule::beginBlock (const float* padParams) noexcept
{
    Block b;
    b.freqTarget = std::log2 (readParam (padParams, freqRow, 800.0f, 14000.0f));
    b.drive = std::exp (readParam (padParams, driveRow, 0.0f, 1.0f) * 2.7631021f - 0.6907755f);
    b.colour = readParam (padParams, colorRow, 0.0f, 1.0f);
    b.amountTarget = readParam (padParams, mixRow, 0.0f, 1.0f);

    if (!started)
    {
        freqLog.value = b.freqTarget;
        amount.value = b.amountTarget;
        started = true;
    }
    return b;
}

void ExciterModule::advanceCorner (float freqTarget, int count) noexcept
{
    const float corner = freqLog.advance (freqTarget, count);
    if (!filtersValid || corner != filtersCorner) // a resting corner needs no new tangent
    {
        const float g = Svf::prewarp (std::min (std::exp2 (corner), (float)(0.42 * sampleRate)), sampleRate);
        for (auto& channel : channels)
        {
            setHighpassFromGain (channel.band, g, bandDamping);
            setHighpassFromGain (channel.post, g, postDamping);
        }
        filtersCorner = corner;
        filtersValid = true;
    }
}

void ExciterModule::process (float* left, float* right, int n, const float* padParams, const FxTransport*)
{
    const Block b = beginBlock (padParams);
    const bool fused = useFusedVectors();
    for (int start = 0; start < n; start += coefficientInterval)
    {
        const int count = std::min (coefficientInterval, n - start);
        advanceCorner (b.freqTarget, count);
        if (fused)
            processStretchFused (left + start, right + start, count, b.drive, b.colour, b.amountTarget);
        else
            processStretch (left + start, right + start, count, b.drive, b.colour, b.amountTarget);
    }
}

bool ExciterModule::processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n)
{
    auto& other = static_cast<ExciterModule&> (partner);
    if (&other == this)
        return false;
    const Block blockA = beginBlock (a.padParams);
    const Block blockB = other.beginBlock (b.padParams);
    const VectorForm form = vectorForm();
    for (int start = 0; start < n; start += coefficientInterval)
    {
        const int count = std::min (coefficientInterval, n - start);
        advanceCorner (blockA.freqTarget, count);
        other.advanceCorner (blockB.freqTarget, count);
        if (form == VectorForm::fused)
            processPairStretchFused (*this, other, a, b, start, count, blockA, blockB);
        else if (form == VectorForm::wide)
            processPairStretchWide (*this, other, a, b, start, count, blockA, blockB);
        else
            processPairStretch (*this, other, a, b, start, count, blockA, blockB);
    }
    return true;
}

// Both channels run as lanes of one vector: the float stages on lanes 0 and 1 of four, the
// double stages on the two lanes of a double vector. Every lane takes the operations of one
// channel on its own, in the same order, so the output is the same to the bit; the fused form
// rounds each multiply and the add after it once, within the bound its test states.
template <bool fused>
[[gnu::always_inline]] inline void ExciterModule::processStretchAs (float* left, float* right, int count, float drive,
                                                                  float colour, float amountTarget) noexcept
{
    auto& l = channels[0];
    auto& r = channels[1];
    SvfLanes band (l.band, r.band), post (l.post, r.post);
    FloatLanes level{l.level, r.level, 0.0f, 0.0f};
    FloatLanes prevIn{l.prevIn, r.prevIn, 0.0f, 0.0f};
    FloatLanes meanXY{l.meanXY, r.meanXY, 0.0f, 0.0f};
    FloatLanes meanXX{l.meanXX, r.meanXX, 0.0f, 0.0f};
    DoubleLanes previousInput{l.odd.previousInput, r.odd.previousInput};
    DoubleLanes previousOdd{l.odd.previousIntegral, r.odd.previousIntegral};
    DoubleLanes previousEven{l.even.previousIntegral, r.even.previousIntegral};

    // The band, its level and the curve input; the antiderivatives of the whole stretch
    // after it, as independent work the processor overlaps.
    std::array<DoubleLanes, coefficientInterval> u, oddIntegral, evenIntegral;
    std::array<FloatLanes, coefficientInterval> levels;
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        const FloatLanes b = band.tickHighpass (FloatLanes{left[i], right[i], 0.0f, 0.0f});
        const FloatLanes magnitude = absLanes (b);
        level +=
            (magnitude - level) * (magnitude > level ? splatLanes (attackCoef) : splatLanes (releaseCoef));
        levels[(size_t)i] = level;
        u[(size_t)i] = (double)drive / (widen (level) + 0.0001) * widen (b);
    }
    integrateAs<fused> (u, oddIntegral, evenIntegral, count);

    const double colourDouble = colour;
    for (int i = 0; i < count; ++i)
    {
        const auto k = (size_t)i;
        // First-order anti-aliasing of both curves: the slope of each antiderivative over the
        // step, or, where the step is too small for that quotient, the curve at the midpoint.
        const DoubleLanes step = u[k] - previousInput;
        DoubleLanes odd = (oddIntegral[k] - previousOdd) / step;
        DoubleLanes even = (evenIntegral[k] - previousEven) / step;
        const LongLanes steep = absLanes (step) > 1.0e-5;
        if (!(steep[0] != 0 && steep[1] != 0))
            for (int c = 0; c < 2; ++c)
                if (steep[c] == 0)
                {
                    const double middle = 0.5 * (u[k][c] + previousInput[c]);
                    odd[c] = AntiAliasedCurve::tanhCurve (middle);
                    even[c] = evenCurve (middle);
                }
        previousInput = u[k];
        previousOdd = oddIntegral[k];
        previousEven = evenIntegral[k];
        FloatLanes h = toFloatLanes ((1.0 - colourDouble) * odd + colourDouble * even);

        // The curves delay by half a sample, so the band is matched as the mean of this input
        // and the last; whatever of h still follows it linearly is not a new harmonic.
        const FloatLanes input = toFloatLanes (u[k]);
        const FloatLanes s = input + prevIn;
        prevIn = input;
        meanXY += (0.5f * s * h - meanXY) * momentCoef;
        meanXX += (0.25f * s * s - meanXX) * momentCoef;
        h -= meanXY / (meanXX + 1.0e-9f) * 0.5f * s;

        h *= (levels[k] + 0.0001f) / drive;
        const FloatLanes added = post.tickHighpass (h) * (amount.next (amountTarget) * 6.0f);
        left[i] += added[0];
        right[i] += added[1];
    }

    band.store (l.band, r.band);
    post.store (l.post, r.post);
    for (int c = 0; c < 2; ++c)
    {
        auto& channel = channels[(size_t)c];
        channel.level = level[c];
        channel.prevIn = prevIn[c];
        channel.meanXY = meanXY[c];
        channel.meanXX = meanXX[c];
        channel.odd.previousInput = channel.even.previousInput = previousInput[c];
        channel.odd.previousIntegral = previousOdd[c];
        channel.even.previousIntegral = previousEven[c];
    }
}

// processStretchAs's steps with a second chain beside the first: its channels on the float
// lanes the first leaves idle, the double stages of both on four lanes. Each lane takes its
// channel's operations in the same order, so each chain's bits are those it gets alone; the
// antiderivatives already fill their vectors with frames and run per chain as they do alone.
template <bool fused>
[[gnu::always_inline]] inline void ExciterModule::processPairStretchAs (ExciterModule& ma, ExciterModule& mb,
                                                                       const FxPairSide& sa, const FxPairSide& sb,
                                                                       int start, int count, const Block& ba,
                                                                       const Block& bb) noexcept
{
    auto& [al, ar] = ma.channels;
    auto& [bl, br] = mb.channels;
    SvfLanes band (al.band, ar.band, bl.band, br.band), post (al.post, ar.post, bl.post, br.post);
    const auto quad = [&] (auto field) { return FloatLanes{al.*field, ar.*field, bl.*field, br.*field}; };
    FloatLanes level = quad (&Channel::level);
    FloatLanes prevIn = quad (&Channel::prevIn);
    FloatLanes meanXY = quad (&Channel::meanXY);
    FloatLanes meanXX = quad (&Channel::meanXX);
    Doubles4 previousInput{al.odd.previousInput, ar.odd.previousInput, bl.odd.previousInput, br.odd.previousInput};
    Doubles4 previousOdd{al.odd.previousIntegral, ar.odd.previousIntegral, bl.odd.previousIntegral,
                         br.odd.previousIntegral};
    Doubles4 previousEven{al.even.previousIntegral, ar.even.previousIntegral, bl.even.previousIntegral,
                          br.even.previousIntegral};

    float* const la = sa.left + start;
    float* const ra = sa.right + start;
    float* const lb = sb.left + start;
    float* const rb = sb.right + start;
    std::array<DoubleLanes, coefficientInterval> uA, uB, oddA, oddB, evenA, evenB;
    std::array<FloatLanes, coefficientInterval> levels;
    if (count <= 0)
        return;
    const FloatLanes attack = sideLanes (ma.attackCoef, mb.attackCoef);
    const FloatLanes release = sideLanes (ma.releaseCoef, mb.releaseCoef);
    const Doubles4 drives{ba.drive, ba.drive, bb.drive, bb.drive};
    for (int i = 0; i < count; ++i)
    {
        const FloatLanes b = band.tickHighpass (FloatLanes{la[i], ra[i], lb[i], rb[i]});
        const FloatLanes magnitude = absLanes (b);
        level += (magnitude - level) * (magnitude > level ? attack : release);
        levels[(size_t)i] = level;
        const Doubles4 u =
            drives / (__builtin_convertvector (level, Doubles4) + 0.0001) * __builtin_convertvector (b, Doubles4);
        uA[(size_t)i] = __builtin_shufflevector (u, u, 0, 1);
        uB[(size_t)i] = __builtin_shufflevector (u, u, 2, 3);
    }
    integrateAs<fused> (uA, oddA, evenA, count);
    integrateAs<fused> (uB, oddB, evenB, count);

    const Doubles4 colours{ba.colour, ba.colour, bb.colour, bb.colour};
    const FloatLanes moment = sideLanes (ma.momentCoef, mb.momentCoef);
    const FloatLanes drive = sideLanes (ba.drive, bb.drive);
    for (int i = 0; i < count; ++i)
    {
        const auto k = (size_t)i;
        const Doubles4 u = __builtin_shufflevector (uA[k], uB[k], 0, 1, 2, 3);
        const Doubles4 oddIntegral = __builtin_shufflevector (oddA[k], oddB[k], 0, 1, 2, 3);
        const Doubles4 evenIntegral = __builtin_shufflevector (evenA[k], evenB[k], 0, 1, 2, 3);
        const Doubles4 step = u - previousInput;
        Doubles4 odd = (oddIntegral - previousOdd) / step;
        Doubles4 even = (evenIntegral - previousEven) / step;
        const Mask4 steep = (Doubles4)((Mask4)step & 0x7fffffffffffffffLL) > 1.0e-5;
        if (!(steep[0] != 0 && steep[1] != 0 && steep[2] != 0 && steep[3] != 0))
            for (int c = 0; c < 4; ++c)
                if (steep[c] == 0)
                {
                    const double middle = 0.5 * (u[c] + previousInput[c]);
                    odd[c] = AntiAliasedCurve::tanhCurve (middle);
                    even[c] = evenCurve (middle);
                }
        previousInput = u;
        previousOdd = oddIntegral;
        previousEven = evenIntegral;
        FloatLanes h = __builtin_convertvector ((1.0 - colours) * odd + colours * even, FloatLanes);

        const FloatLanes input = __builtin_convertvector (u, FloatLanes);
        const FloatLanes s = input + prevIn;
        prevIn = input;
        meanXY += (0.5f * s * h - meanXY) * moment;
        meanXX += (0.25f * s * s - meanXX) * moment;
        h -= meanXY / (meanXX + 1.0e-9f) * 0.5f * s;

        h *= (levels[k] + 0.0001f) / drive;
        const float amountA = ma.amount.next (ba.amountTarget) * 6.0f;
        const float amountB = mb.amount.next (bb.amountTarget) * 6.0f;
        const FloatLanes added = post.tickHighpass (h) * sideLanes (amountA, amountB);
        la[i] += added[0];
        ra[i] += added[1];
        lb[i] += added[2];
        rb[i] += added[3];
    }

    band.store (al.band, ar.band);
    band.store (bl.band, br.band, 2);
    post.store (al.post, ar.post);
    post.store (bl.post, br.post, 2);
    Channel* channels[]{&al, &ar, &bl, &br};
    for (int c = 0; c < 4; ++c)
    {
        Channel& channel = *channels[c];
        channel.level = level[c];
        channel.prevIn = prevIn[c];
        channel.meanXY = meanXY[c];
        channel.meanXX = meanXX[c];
        channel.odd.previousInput = channel.even.previousInput = previousInput[c];
        channel.odd.previousIntegral = previousOdd[c];
        channel.even.previousIntegral = previousEven[c];
    }
}

void ExciterModule::processPairStretch (ExciterModule& a, ExciterModule& b, const FxPairSide& sideA,
                                        const FxPairSide& sideB, int start, int count, const Block& blockA,
                                        const Block& blockB) noexcept
{
    processPairStretchAs<false> (a, b, sideA, sideB, start, count, blockA, blockB);
}

void ExciterModule::processPairStretchWide (ExciterModule& a, ExciterModule& b, const FxPairSide& sideA,
                                            const FxPairSide& sideB, int start, int count, const Block& blockA,
                                            const Block& blockB) noexcept
{
    processPairStretchAs<false> (a, b, sideA, sideB, start, count, blockA, blockB);
}

void ExciterModule::processPairStretchFused (ExciterModule& a, ExciterModule& b, const FxPairSide& sideA,
                                             const FxPairSide& sideB, int start, int count, const Block& blockA,
                                             const Block& blockB) noexcept
{
    processPairStretchAs<true> (a, b, sideA, sideB, start, count, blockA, blockB);
}

void ExciterModule::processStretch (float* left, float* right, int count, float drive, float colour,
                                    float amountTarget) noexcept
{
    processStretchAs<false> (left, right, count, drive, colour, amountTarget);
}

void ExciterModule::processStretchFused (float* left, float* right, int count, float drive, float colour,
                                         float amountTarget) noexcept
{
    processStretchAs<true> (left, right, count, drive, colour, amountTarget);
}

} // namespace tsr::dsp
