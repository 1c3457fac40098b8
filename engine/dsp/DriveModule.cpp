#include "DriveModule.h"

#include "DriveCompensation.h"
#include "DspMath.h"
#include "FxOversampler.h"
#include "FxParamRead.h"
#include "WideLogCosh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tsr::dsp
{
namespace
{
constexpr int modelRow = padParamRow ("drv_model");
constexpr int amountRow = padParamRow ("drv_amt");
constexpr int toneRow = padParamRow ("drv_tone");
constexpr int responseRow = padParamRow ("drv_bias");
constexpr int outputRow = padParamRow ("drv_out");
constexpr int mixRow = padParamRow ("drv_mix");

enum Model
{
    warmthModel = 0,
    thickModel,
    crispModel,
    distModel,
    multibandModel
};

constexpr float butterworthQ = 0.70710677f;

float decibelsToAmplitude (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}

/** 1 − the one-pole coefficient: the share of the distance an envelope covers per sample. */
float followerShare (float seconds, double rate) noexcept
{
    return 1.0f - onePoleCoefficient (seconds, rate);
}

/** THICK's upper curve input from its 300 Hz band-pass. */
DoubleLanes thickUpperInput (Lanes band) noexcept
{
    return widen (band * 1.6f + 0.15f);
}

Svf makeFilter (float cutoff, float damping, double rate, float m0, float m1, float m2) noexcept
{
    Svf f;
    f.setCoefficients (Svf::prewarp (cutoff, rate), damping);
    f.setMix (m0, m1, m2);
    return f;
}

void setFilter (SvfLanes& filter, float cutoff, float damping, double rate, float m0, float m1,
                float m2) noexcept
{
    filter.setFrom (makeFilter (cutoff, damping, rate, m0, m1, m2));
}

/** A two-pole crossover: both stages of the low-pass half beside those of the high-pass half. */
void setCrossover (std::array<SvfLanes, 2>& stages, float cutoff, double rate) noexcept
{
    Svf low, high;
    low.setLowpass (cutoff, butterworthQ, rate);
    high.setHighpass (cutoff, butterworthQ, rate);
    for (auto& stage : stages)
        stage.setFrom (low, high);
}

/** Both halves of a crossover: the low band on lanes 0 and 1, the high band on 2 and 3. */
[[gnu::always_inline]] inline Lanes splitBands (std::array<SvfLanes, 2>& stages, Lanes x) noexcept
{
    return stages[1].tickSplit (stages[0].tickSplit (x));
}

/** One channel's filter set up by `setUp`, on both lanes. */
template <typename SetUp>
void setSvf (SvfLanes& filter, SetUp&& setUp) noexcept
{
    Svf f;
    setUp (f);
    filter.setFrom (f);
}

} // namespace

void DriveModule::prepare (double newSampleRate, int maxBlock)
{
    sampleRate = newSampleRate;
    oversampledRate = 4.0 * sampleRate;
    const double fs4 = oversampledRate;

    oversampler = makeFxOversampler (maxBlock);
    preparedFrames = std::max (maxBlock, minPreparedBlock);
    dryGain.assign ((size_t)preparedFrames, Lanes{});
    wetGain.assign ((size_t)preparedFrames, Lanes{});

    drive.setRampTime (fs4, 0.03f);
    mix.setRampTime (sampleRate, 0.02f);
    output.setRampTime (sampleRate, 0.03f);
    compensation.setRampTime (sampleRate, 0.05f);

    meanSquareShare = followerShare (0.030f, fs4);
    thickAttack = followerShare (0.005f, fs4);
    thickRelease = followerShare (0.060f, fs4);
    crispFastAttack = followerShare (0.0003f, fs4);
    crispFastRelease = followerShare (0.006f, fs4);
    crispSlowAttack = followerShare (0.010f, fs4);
    crispSlowRelease = followerShare (0.050f, fs4);
    warmthAttack = followerShare (0.0003f, fs4);
    warmthRelease = followerShare (0.003f, fs4);

    const float shelfDamping = 1.0f / 0.7f;
    auto& c = channels;
    c.dcBlocker.R = (float)std::exp (-2.0 * 3.14159265358979 * 7.0 / fs4);
    setSvf (c.preShelf, [&] (Svf& f)
            { f.setHighShelf (Svf::prewarp (3000.0f, fs4), shelfDamping, std::pow (10.0f, 6.0f / 40.0f)); });
    Svf deShelf, bell90;
    deShelf.setHighShelf (Svf::prewarp (3000.0f, fs4), shelfDamping, std::pow (10.0f, -6.0f / 40.0f));
    bell90.setBell (Svf::prewarp (90.0f, fs4), 0.9f, std::pow (10.0f, 1.5f / 40.0f));
    c.shelfAndBell.setFrom (deShelf, bell90);
    setFilter (c.highPass650, 650.0f, 1.4142271f, fs4, 1.0f, -1.4142271f, -1.0f);
    // The high-pass's mix (x − 1.41 bp − lp) through the general tick: 1·x and + (−1)·lp are
    // x and − lp to the bit.
    c.highAndBand.setFrom (makeFilter (30.0f, 1.4142271f, fs4, 1.0f, -1.4142271f, -1.0f),
                           makeFilter (300.0f, 1.1111112f, fs4, 0.0f, 1.0f, 0.0f));
    c.crispBand.setFrom (makeFilter (700.0f, 2.0f, fs4, 0.0f, 0.0f, 1.0f),
                         makeFilter (4200.0f, 2.0f, fs4, 1.0f, -2.0f, -1.0f));
    setCrossover (c.crossover150, 150.0f, fs4);
    setCrossover (c.crossoverUpper, 2500.0f, fs4);
    setCrossover (c.crossoverLow, 2500.0f, fs4);
    c.crispResidualA.setCutoff (7000.0, fs4);
    c.crispResidualB.setCutoff (7000.0, fs4);
    c.tiltSplit.setCutoff (800.0, fs4);
    c.distSplit.setCutoff (120.0, fs4);
    reset();
}

void DriveModule::reset()
{
    auto& c = channels;
    for (auto* curve : {&c.warmth, &c.thickBody, &c.thickUpper, &c.crisp, &c.distHard, &c.distSoft,
                        &c.multiMid, &c.multiTop})
        curve->reset();
    c.dcBlocker.reset();
    for (auto* filter : {&c.preShelf, &c.shelfAndBell, &c.highAndBand, &c.highPass650, &c.crispBand})
        filter->reset();
    c.thickDriven = Lanes{};
    for (auto* bank : {&c.crossover150, &c.crossoverUpper, &c.crossoverLow})
        for (auto& filter : *bank)
            filter.reset();
    for (auto* pole : {&c.distLimit, &c.crispResidualA, &c.crispResidualB, &c.tiltSplit, &c.distSplit})
        pole->state = Lanes{};
    for (auto* follower : {&c.warmthLevel, &c.thickLevel, &c.crispLevels})
        follower->value = Lanes{};
    c.warmthSmooth = Lanes{};
    c.meanSquare = Lanes{};
    c.normaliser = splatLanes (1.0f);
    compensation.value = 1.0f;
    if (oversampler != nullptr)
        oversampler->reset();
    primed = false;
}

// Each model runs in two halves around its curves. The input half (filters, envelopes and
// drive gains that depend only on the input) yields the curve inputs; the antiderivatives of
// a whole stretch are then worked out together, independent calls that the processor
// overlaps; the output half takes the anti-aliasing quotients and the filters after the curve.

template <int model>
__attribute__ ((always_inline)) inline void DriveModule::stageIn (Channels& c, Lanes x, float D, Lanes n, const Shares& b, Staged& s,
                           Staged* behind) noexcept
{
    s.n = n;
    if constexpr (model == warmthModel)
    {
        s.in[0] = widen (c.preShelf.tick (x) * D * n + 0.012f);
    }
    else if constexpr (model == thickModel)
    {
        // This sample's high-pass beside the band-pass of the sample behind, which gets its
        // curve input here; a stretch's first sample has none behind (its last is finished
        // in saturateBlock).
        const Lanes in = __builtin_shufflevector (x, c.thickDriven, 0, 1, 4, 5);
        const Lanes both = behind != nullptr ? c.highAndBand.tick (in) : c.highAndBand.tickLowerOnly (in);
        if (behind != nullptr)
            behind->in[1] = thickUpperInput (upperPair (both));
        const Lanes h = lowerPair (both) * D * n;
        c.thickDriven = h;
        const Lanes env = c.thickLevel.follow (absLanes (h), b.thickAttack, b.thickRelease);
        const Lanes bias = 0.12f + 0.25f * minLanes (env, 0.8f); // the operating point moves with level
        s.in[0] = widen (h + bias);
        s.keep[0] = bias;
    }
    else if constexpr (model == crispModel)
    {
        const Lanes split = c.crispBand.tickSplit (x);
        const Lanes band = x - lowerPair (split) - upperPair (split); // 0.7 to 4.2 kHz
        // The fast follower's level beside the slow one's.
        const Lanes levels = c.crispLevels.follow (absLanes (band), b.crispAttack, b.crispRelease) + 1.0e-6f;
        const Lanes ratio = lowerPair (levels) / upperPair (levels);
        const Lanes transient = stereoLanes (crispTransient (ratio[0]), crispTransient (ratio[1]));

        if (D != crispDrive)
        {
            crispDrive = D;
            crispDrivePower = std::pow (D, 0.6f);
        }
        const Lanes q =
            maxLanes (crispDrivePower * n * (1.0f - 0.6f * transient), 1.0f); // backs off on attacks
        s.in[0] = widen (q * band + 0.08f);
        s.keep[0] = band;
        s.keep[1] = q;
    }
    else if constexpr (model == distModel)
    {
        const Lanes low = c.distSplit.lowPass (x);
        const Lanes g = (x + (4.0f * D - 1.0f) * (x - low)) * n; // gain 4 D above 120 Hz
        const DoubleLanes v = widen (c.distLimit.lowPass (g));
        s.in[0] = 1.25 * v + 0.055;
        s.in[1] = v;
    }
    else
    {
        const Lanes lowAndUpper = splitBands (c.crossover150, x);
        const Lanes midAndTop = splitBands (c.crossoverUpper, upperPair (lowAndUpper));
        const Lanes mid = lowerPair (midAndTop);
        const Lanes top = upperPair (midAndTop);
        // The low band passes the same 2500 Hz split, which keeps the three bands in phase.
        const Lanes lowSplit = splitBands (c.crossoverLow, lowerPair (lowAndUpper));
        const Lanes lowC = lowSplit + __builtin_shufflevector (lowSplit, lowSplit, 2, 3, 0, 1);

        const Lanes dL = D * b.lowDrive * n;
        s.keep[0] = fastTanhLanes (lowC * dL) / maxLanes (dL, 1.0f) * b.cLow;
        const Lanes dM = D * n;
        s.in[0] = widen (dM * mid + 0.1f);
        s.keep[1] = dM;
        const Lanes dT = D * b.topDrive * n;
        s.in[1] = widen (dT * top);
        s.keep[2] = dT;
    }
}

template <int model>
__attribute__ ((always_inline)) inline void DriveModule::integrate (Staged& s) noexcept
{
    if constexpr (model == warmthModel || model == distModel)
        s.integral[0] = logCoshLanes (s.in[0]);
    else if constexpr (model == thickModel)
    {
        s.integral[0] = asymmetricIntegralLanes (s.in[0], 0.5, 4.0);
        s.integral[1] = asymmetricIntegralLanes (s.in[1], 0.5, 4.0);
    }
    else if constexpr (model == crispModel)
        s.integral[0] = asymmetricIntegralLanes (s.in[0], 0.8, 1.5625);
    else
        s.integral[0] = asymmetricIntegralLanes (s.in[0], 0.55, 1.0 / 0.3025);
}

template <int model>
void DriveModule::integrateWide (Staged* stretch, int count) noexcept
{
    integrateStretch<model> (stretch, count);
}

template <int model>
void DriveModule::integrateFused (Staged* stretch, int count) noexcept
{
    integrateStretch<model> (stretch, count);
}

template <int model>
__attribute__ ((always_inline)) inline void DriveModule::integrateStretch (Staged* stretch, int count) noexcept
{
    if constexpr (model == thickModel)
    {
        // Both curves of a sample share the one asymmetry.
        for (int k = 0; k < count; ++k)
        {
            Staged& s = stretch[k];
            const WideDoubles both = asymmetricIntegralWide (joinLanes (s.in[0], s.in[1]), 0.5, 4.0);
            s.integral[0] = lowerLanes (both);
            s.integral[1] = upperLanes (both);
        }
        return;
    }
    int k = 0;
    for (; k + 1 < count; k += 2)
    {
        Staged& s0 = stretch[k];
        Staged& s1 = stretch[k + 1];
        const WideDoubles in = joinLanes (s0.in[0], s1.in[0]);
        WideDoubles integral;
        if constexpr (model == warmthModel || model == distModel)
            integral = logCoshWide (in);
        else if constexpr (model == crispModel)
            integral = asymmetricIntegralWide (in, 0.8, 1.5625);
        else
            integral = asymmetricIntegralWide (in, 0.55, 1.0 / 0.3025);
        s0.integral[0] = lowerLanes (integral);
        s1.integral[0] = upperLanes (integral);
    }
    if (k < count)
        integrate<model> (stretch[k]);
}

template <int model>
__attribute__ ((always_inline)) inline Lanes DriveModule::stageOut (Channels& c, Lanes x, const Staged& s, const Shares& b) noexcept
{
    const Lanes n = s.n;
    if constexpr (model == warmthModel)
    {
        const Lanes v = narrow (c.warmth.fromIntegral (s.in[0], s.integral[0], AntiAliasedCurve::tanhCurve)) -
                        0.011999424f; // tanh (0.012): no offset at rest
        const Lanes env = c.warmthLevel.follow (absLanes (v), b.warmthAttack, b.warmthRelease);
        c.warmthSmooth +=
            (1.0f - 0.35f * minLanes (env, 1.0f)) * (v - c.warmthSmooth); // loud material softens
        return c.warmthSmooth; // the shelf and the bell follow in saturateBlock
    }
    else if constexpr (model == thickModel)
    {
        const auto curve = AntiAliasedCurve::AsymmetricCurve{0.5};
        const Lanes body =
            narrow (c.thickBody.fromIntegral (s.in[0], s.integral[0], curve)) - fastTanhLanes (s.keep[0]);
        const Lanes upper = narrow (c.thickUpper.fromIntegral (s.in[1], s.integral[1], curve));
        const Lanes w = 0.45f * c.highPass650.tickHighpass (upper - fastTanh (0.15f)) + body;
        return c.dcBlocker.process (w) / n;
    }
    else if constexpr (model == crispModel)
    {
        const Lanes band = s.keep[0], q = s.keep[1];
        const Lanes curved =
            narrow (c.crisp.fromIntegral (s.in[0], s.integral[0], AntiAliasedCurve::AsymmetricCurve{0.8}));
        const Lanes residual = b.cBand * (curved - fastTanh (0.08f)) / q - band;
        return c.dcBlocker.process (x + c.crispResidualB.lowPass (c.crispResidualA.lowPass (residual)));
    }
    else if constexpr (model == distModel)
    {
        const DoubleLanes clipped = c.distHard.hardClip (s.in[1]);
        const DoubleLanes soft =
            c.distSoft.fromIntegral (s.in[0], s.integral[0], AntiAliasedCurve::tanhCurve);
        return c.dcBlocker.process (narrow (0.75 * clipped + 0.25 * (soft - 0.054944605))) / n;
    }
    else
    {
        const Lanes dM = s.keep[1], dT = s.keep[2];
        const Lanes curved = narrow (
            c.multiMid.fromIntegral (s.in[0], s.integral[0], AntiAliasedCurve::AsymmetricCurve{0.55}));
        const Lanes yMid = (curved - fastTanh (0.1f)) / maxLanes (dM, 1.0f) * b.cMid;
        const Lanes yTop = narrow (c.multiTop.cubicSoftClip (s.in[1])) / maxLanes (dT, 1.0f) * b.cTop;
        return c.dcBlocker.process (s.keep[0] + yMid + yTop);
    }
}

template <int model>
void DriveModule::saturateBlock (float* const* up, int total, float W, const BlockSettings& b) noexcept
{
    saturateBlockAs<model, VectorForm::plain> (up, total, W, b);
}

template <int model, bool fusedIntegrals>
void DriveModule::saturateBlockWide (float* const* up, int total, float W, const BlockSettings& b) noexcept
{
    saturateBlockAs<model, VectorForm::wide, fusedIntegrals ? VectorForm::fused : VectorForm::wide> (up, total, W, b);
}

template <int model>
void DriveModule::saturateBlockFused (float* const* up, int total, float W, const BlockSettings& b) noexcept
{
    saturateBlockAs<model, VectorForm::fused> (up, total, W, b);
}

template <int model, VectorForm form, VectorForm integrals>
__attribute__ ((always_inline)) inline void DriveModule::saturateBlockAs (float* const* up, int total, float W,
                                                                         const BlockSettings& b) noexcept
{
    // Worked on a copy that nothing else can reach, so the states can stay in registers
    // across the samples instead of going back to memory at every store of the output.
    Channels c = channels;
    auto driveSmoother = drive;
    const Shares shares{splatLanes (meanSquareShare),
                        splatLanes (b.lowTilt),
                        splatLanes (b.highTilt),
                        splatLanes (b.lowDrive),
                        splatLanes (b.topDrive),
                        splatLanes (b.cLow),
                        splatLanes (b.cMid),
                        splatLanes (b.cTop),
                        splatLanes (b.cBand),
                        splatLanes (thickAttack),
                        splatLanes (thickRelease),
                        Lanes{crispFastAttack, crispFastAttack, crispSlowAttack, crispSlowAttack},
                        Lanes{crispFastRelease, crispFastRelease, crispSlowRelease, crispSlowRelease},
                        splatLanes (warmthAttack),
                        splatLanes (warmthRelease)};
    const float exponent = 1.0f - b.response;

    // The tone tilt and the mix, and the sample's way out.
    const Lanes* const dry = dryGain.data();
    const Lanes* const wet = wetGain.data();
    const auto finish = [&] (int i, Lanes y) __attribute__ ((always_inline))
    {
        const Lanes x = stereoLanes (up[0][i], up[1][i]);
        if constexpr (model != multibandModel) // the bands carry their own tone
        {
            const Lanes lp = c.tiltSplit.lowPass (y);
            y = (y - lp) * shares.highTilt + lp * shares.lowTilt;
        }
        const auto frame = (size_t)(i >> 2);
        const Lanes out = x * dry[frame] + y * wet[frame];
        up[0][i] = out[0];
        up[1][i] = out[1];
    };
    Lanes shelved{}, shelvedN{}; // WARMTH: the last sample through the shelf and its normaliser

    // A stretch passes four steps: the drive's glide and the level the normaliser follows
    // (`gauge`), the input half (`feed`), the antiderivatives, and the output half with the
    // filters after it, in two passes. Each step is a chain of dependent operations, so the
    // next stretch's first two steps run inside this one's passes, where the processor works
    // on both at once; every state still sees its samples in order. A stretch starts on a
    // multiple of 32. CRISP's input half calls into the C library on attacks and while its
    // drive glides, and is kept out of the filters' pass, whose registers the calls would spill.
    constexpr bool overlapped = model != crispModel;
    static_assert (stretchLength == 32, "DIST sets its band limit once per stretch");
    std::array<std::array<Staged, stretchLength>, 2> staged;
    std::array<float, stretchLength> drives;
    std::array<Lanes, stretchLength / 16> normalisers;
    std::array<Lanes, stretchLength> curved;
    const auto gauge = [&] (int start, int k) __attribute__ ((always_inline))
    {
        const int i = start + k;
        drives[(size_t)k] = driveSmoother.next (W);
        const Lanes x = stereoLanes (up[0][i], up[1][i]);
        c.meanSquare += (x * x - c.meanSquare) * shares.meanSquare;
        if (k % 16 == 0)
            normalisers[(size_t)(k / 16)] = c.meanSquare;
    };
    const auto normalise = [&] (int count) __attribute__ ((always_inline))
    {
        for (int j = 0; j * 16 < count; ++j)
        {
            // Response 0 brings the programme's peak-equivalent level to -12 dBFS before the
            // curve; response 1 leaves it alone.
            const Lanes level = maxLanes (sqrtLanes (normalisers[(size_t)j]) * 1.4142135f, 0.001f);
            const Lanes ratio = 0.25f / level;
            c.normaliser = stereoLanes (std::clamp (std::pow (ratio[0], exponent), 0.125f, 8.0f),
                                        std::clamp (std::pow (ratio[1], exponent), 0.125f, 8.0f));
            normalisers[(size_t)j] = c.normaliser;
        }
        if constexpr (model == distModel)
        {
            // The gain stage's bandwidth shrinks as its gain grows.
            const double w1 = gainStageBandLimit (300000.0 / (double)drives[0], oversampledRate);
            c.distLimit.setCutoff (w1, oversampledRate);
        }
    };
    const auto feed = [&] (int start, int k, Staged* stretch) __attribute__ ((always_inline))
    {
        const int i = start + k;
        stageIn<model> (c, stereoLanes (up[0][i], up[1][i]), drives[(size_t)k], normalisers[(size_t)(k / 16)],
                        shares, stretch[k], k > 0 ? &stretch[k - 1] : nullptr);
    };
    const auto integrateAll = [&] (int count, Staged* stretch) __attribute__ ((always_inline))
    {
        if constexpr (model == thickModel)
            stretch[count - 1].in[1] = thickUpperInput (upperPair (c.highAndBand.tickUpperOnly (c.thickDriven)));
        if constexpr (integrals == VectorForm::fused)
            integrateFused<model> (stretch, count);
        else if constexpr (integrals == VectorForm::wide)
            integrateWide<model> (stretch, count);
        else
            for (int k = 0; k < count; ++k)
                integrate<model> (stretch[k]);
    };

    if (total > 0)
    {
        const int count = std::min (stretchLength, total);
        for (int k = 0; k < count; ++k)
            gauge (0, k);
        normalise (count);
        for (int k = 0; k < count; ++k)
            feed (0, k, staged[0].data());
        integrateAll (count, staged[0].data());
    }
    for (int start = 0, buffer = 0; start < total; start += stretchLength, buffer ^= 1)
    {
        const int count = std::min (stretchLength, total - start);
        const int next = start + stretchLength;
        const int nextCount = std::clamp (total - next, 0, stretchLength); // at most count
        Staged* const stretch = staged[(size_t)buffer].data();
        Staged* const ahead = staged[(size_t)(buffer ^ 1)].data();

        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            curved[(size_t)k] = stageOut<model> (c, stereoLanes (up[0][i], up[1][i]), stretch[k], shares);
            if (k < nextCount)
                gauge (next, k);
        }
        if (nextCount > 0)
            normalise (nextCount);
        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            const Lanes y = curved[(size_t)k];
            if constexpr (model == warmthModel)
            {
                // The de-emphasis shelf of this sample runs beside the bell of the one before
                // (the shelf's output of a sample is the bell's input), so a sample leaves one
                // step late; the block's first step has no bell to run, its last is run below.
                const Lanes in = __builtin_shufflevector (y, shelved, 0, 1, 4, 5);
                if (i == 0)
                    shelved = lowerPair (c.shelfAndBell.tickLowerOnly (in));
                else
                {
                    const Lanes both = c.shelfAndBell.tick (in);
                    shelved = lowerPair (both);
                    finish (i - 1, c.dcBlocker.process (upperPair (both)) / shelvedN);
                }
                shelvedN = stretch[k].n;
            }
            else
            {
                finish (i, y);
            }
            if (overlapped && k < nextCount)
                feed (next, k, ahead);
        }
        if constexpr (!overlapped)
            for (int k = 0; k < nextCount; ++k)
                feed (next, k, ahead);
        if (nextCount > 0)
            integrateAll (nextCount, ahead);
    }
    if constexpr (model == warmthModel)
        if (total > 0)
            finish (total - 1,
                    c.dcBlocker.process (upperPair (c.shelfAndBell.tickUpperOnly (shelved))) / shelvedN);
    channels = c;
    drive = driveSmoother;
}

void DriveModule::process (float* left, float* right, int n, const float* padParams, const FxTransport*)
{
    for (int done = 0; done < n; done += preparedFrames)
        processChunk (left + done, right + done, std::min (preparedFrames, n - done), padParams);
}

VectorForm DriveModule::samplingForm() noexcept
{
    return vectorForm() == VectorForm::fused ? VectorForm::fused : VectorForm::plain;
}

VectorForm DriveModule::upFormFor (int model) noexcept
{
    // The oversampler runs fused where the loops do, except MULTIBAND's way up: its rounding
    // there, carried through the crossovers, moves MULTIBAND further than its sound may.
    return model == multibandModel ? VectorForm::plain : samplingForm();
}

void DriveModule::processChunk (float* left, float* right, int n, const float* padParams)
{
    const ChunkSetUp setUp = setUpChunk (padParams, n);
    float* io[]{left, right};
    juce::dsp::AudioBlock<float> block (io, 2, (size_t)n);
    auto oversampled = oversampler->processSamplesUp (block, upFormFor (setUp.block.model));
    saturate (oversampled, setUp);
    oversampler->processSamplesDown (block, samplingForm());
}

void DriveModule::saturate (juce::dsp::AudioBlock<float>& oversampled, const ChunkSetUp& setUp) noexcept
{
    const BlockSettings& b = setUp.block;
    const float W = setUp.W;
    const int total = (int)oversampled.getNumSamples();
    float* up[]{oversampled.getChannelPointer (0), oversampled.getChannelPointer (1)};

    // Fused, THICK and MULTIBAND move further than the sound may (their filters at 30 and
    // 150 Hz hold float states that a fused step rounds differently, and the difference lasts):
    // those two keep their filters unfused and fuse only the antiderivatives, which are double.
    const VectorForm form = vectorForm();
    const auto saturate = [&] (auto plain, auto wide, auto fused)
    {
        if (form == VectorForm::fused)
            (this->*fused) (up, total, W, b);
        else if (form == VectorForm::wide)
            (this->*wide) (up, total, W, b);
        else
            (this->*plain) (up, total, W, b);
    };
    switch (b.model)
    {
        case warmthModel:
            saturate (&DriveModule::saturateBlock<warmthModel>, &DriveModule::saturateBlockWide<warmthModel>,
                      &DriveModule::saturateBlockFused<warmthModel>);
            break;
        case thickModel:
            saturate (&DriveModule::saturateBlock<thickModel>, &DriveModule::saturateBlockWide<thickModel>,
                      &DriveModule::saturateBlockWide<thickModel, true>);
            break;
        case crispModel:
            saturate (&DriveModule::saturateBlock<crispModel>, &DriveModule::saturateBlockWide<crispModel>,
                      &DriveModule::saturateBlockFused<crispModel>);
            break;
        case distModel:
            saturate (&DriveModule::saturateBlock<distModel>, &DriveModule::saturateBlockWide<distModel>,
                      &DriveModule::saturateBlockFused<distModel>);
            break;
        default:
            saturate (&DriveModule::saturateBlock<multibandModel>, &DriveModule::saturateBlockWide<multibandModel>,
                      &DriveModule::saturateBlockWide<multibandModel, true>);
            break;
    }
}

bool DriveModule::processPair (FxModule& partnerModule, const FxPairSide& a, const FxPairSide& b, int n)
{
    auto& partner = static_cast<DriveModule&> (partnerModule);
    if (&partner == this || oversampler == nullptr || partner.oversampler == nullptr || n > preparedFrames ||
        n > partner.preparedFrames)
        return false;
    if (n <= 0)
        return true;

    // The curves of both sides share four doubles, one 256-bit register, which the plain form
    // has not, only for WARMTH or DIST on both sides. Sides prepared at one rate share every
    // constant the rate sets.
    const VectorForm form = vectorForm();
    const int model = paramChoice (a.padParams[modelRow], 4);
    const bool curvesTogether = form != VectorForm::plain && sampleRate == partner.sampleRate &&
                                channels.dcBlocker.R == partner.channels.dcBlocker.R &&
                                (model == warmthModel || model == distModel) &&
                                paramChoice (b.padParams[modelRow], 4) == model &&
                                pairLanesAreCopies (model) && partner.pairLanesAreCopies (model);

    const ChunkSetUp setUpA = setUpChunk (a.padParams, n);
    const ChunkSetUp setUpB = partner.setUpChunk (b.padParams, n);
    float* ioA[]{a.left, a.right};
    float* ioB[]{b.left, b.right};
    juce::dsp::AudioBlock<float> blockA (ioA, 2, (size_t)n), blockB (ioB, 2, (size_t)n);

    // Whatever the models, the oversamplers are the same filters: they go up together where
    // both sides take the same form, and always come down together.
    const VectorForm upA = upFormFor (setUpA.block.model), upB = upFormFor (setUpB.block.model);
    auto [oversampledA, oversampledB] =
        upA == upB ? oversampler->processSamplesUpPair (*partner.oversampler, blockA, blockB, upA)
                   : std::array{oversampler->processSamplesUp (blockA, upA),
                                partner.oversampler->processSamplesUp (blockB, upB)};
    if (curvesTogether)
    {
        const int total = (int)oversampledA.getNumSamples();
        float* upSamplesA[]{oversampledA.getChannelPointer (0), oversampledA.getChannelPointer (1)};
        float* upSamplesB[]{oversampledB.getChannelPointer (0), oversampledB.getChannelPointer (1)};
        const auto saturatePair = [&] (auto wide, auto fused)
        {
            (this->*(form == VectorForm::fused ? fused : wide)) (
                partner, upSamplesA, upSamplesB, total, setUpA.W, setUpB.W, setUpA.block, setUpB.block);
        };
        if (model == warmthModel)
            saturatePair (&DriveModule::saturatePairWide<warmthModel>,
                          &DriveModule::saturatePairFused<warmthModel>);
        else
            saturatePair (&DriveModule::saturatePairWide<distModel>,
                          &DriveModule::saturatePairFused<distModel>);
    }
    else
    {
        saturate (oversampledA, setUpA);
        partner.saturate (oversampledB, setUpB);
    }
    oversampler->processSamplesDownPair (*partner.oversampler, blockA, blockB, samplingForm());
    return true;
}

DriveModule::ChunkSetUp DriveModule::setUpChunk (const float* padParams, int n) noexcept
{
    BlockSettings b{};
    b.model = paramChoice (padParams[modelRow], 4);
    const float W = decibelsToAmplitude (readParamInRange (padParams, amountRow));
    const float C = readParam (padParams, toneRow, -1.0f, 1.0f);
    b.response = readParam (padParams, responseRow, 0.0f, 1.0f);
    const float outTarget = decibelsToAmplitude (readParamInRange (padParams, outputRow));
    const float mixTarget = readParam (padParams, mixRow, 0.0f, 1.0f);

    b.lowTilt = std::pow (10.0f, -C / 5.0f); // ±4 dB around 800 Hz
    b.highTilt = std::pow (10.0f, C / 5.0f);
    b.lowDrive = decibelsToAmplitude (-6.0f - 6.0f * C);
    b.topDrive = decibelsToAmplitude (6.0f * C - 3.0f);

    const float K = driveCompensation (b.model, W);
    if (!primed)
    {
        drive.value = W;
        mix.value = mixTarget;
        output.value = outTarget;
        compensation.value = K;
        primed = true;
    }

    b.cLow = b.cMid = b.cTop = b.cBand = 1.0f;
    if (b.model == multibandModel)
    {
        b.cLow = bandCompensation (0, W * b.lowDrive);
        b.cMid = bandCompensation (1, W);
        b.cTop = bandCompensation (2, std::max (W * b.topDrive, 1.0f));
    }
    else if (b.model == crispModel)
    {
        b.cBand = bandCompensation (3, std::pow (W, 0.6f));
    }

    prepareMixGains (n, K, outTarget, mixTarget);
    return {b, W};
}

void DriveModule::prepareMixGains (int n, float K, float outTarget, float mixTarget) noexcept
{
    // A smoother whose next step gives its own value again has come to rest on its target's
    // nearest reachable value and stays there: when all three have, every frame is the same.
    const auto resting = [] (const ParamSmoother& s, float target)
    {
        return std::bit_cast<std::uint32_t> (target + (s.value - target) * s.coefficient) ==
               std::bit_cast<std::uint32_t> (s.value);
    };
    if (resting (compensation, K) && resting (output, outTarget) && resting (mix, mixTarget))
    {
        std::fill_n (dryGain.begin(), n, splatLanes (1.0f - mix.value));
        std::fill_n (wetGain.begin(), n, splatLanes (output.value * compensation.value * mix.value));
        return;
    }

    // The smoothers move at the base rate; each value holds for its frame's four
    // oversampled samples.
    for (int i = 0; i < n; ++i)
    {
        const float comp = compensation.next (K);
        const float out = output.next (outTarget);
        const float wetShare = mix.next (mixTarget);
        dryGain[(size_t)i] = splatLanes (1.0f - wetShare);
        wetGain[(size_t)i] = splatLanes (out * comp * wetShare);
    }
}

} // namespace tsr::dsp
