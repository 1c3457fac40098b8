/*
 * Filters stereo audio in place at four times the sample rate, as a low-pass, band-pass or
 * high-pass, with the drive either inside the filter's input or as a stage in front of it. A call
 * reads its parameters into smoothing targets, goes up through the oversampler in chunks, runs the
 * filter in stretches of up to 16 samples, and comes back down. Each stretch moves the smoothers
 * once and takes gains and coefficients from the result, which stay fixed for its samples.
 * Run-time type and mode are turned into template arguments before the sample loops start.
 * processPair does the same for two modules at once, sharing vector lanes where the recursions
 * match and interleaving them where they do not. prepare must run first, since it makes the
 * oversampler and the rate-dependent constants.
 */
#include "FilterModule.h"

#include "DspMath.h"
#include "FxOversampler.h"
#include "FxOversamplerSteps.h"
#include "FxParamRead.h"
#include "PairLanes.h"
#include "SaturatingSvfLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tsr::dsp
{
namespace
{
// The rows are looked up at compile time and index padParams directly, so kindOf and setTargets do
// no name search while audio runs.
constexpr int typeRow = padParamRow ("flt_type");
constexpr int cutoffRow = padParamRow ("flt_cut");
constexpr int resonanceRow = padParamRow ("flt_res");
constexpr int driveRow = padParamRow ("flt_drive");
constexpr int modeRow = padParamRow ("flt_dmode");

// Oversampled samples per stretch: 16 are four input frames, about 91 microseconds at 44.1 kHz.
// The scratch arrays are sized by it, and processWovenAs divides it by four to get whole frames,
// so it has to stay a multiple of four.
constexpr int coefficientInterval = 16;
constexpr float pi = 3.14159265358979f;

using Lanes = Lanes;

/** Gain of a trapezoidal one-pole at `hz`: G = g / (1 + g), g = tan (π hz / rate). */
float onePoleGain (double hz, double rate) noexcept
{
    // The tangent grows without bound as hz nears half the rate and turns negative beyond it, so
    // callers keep the corner below that. At a quarter of the rate g = tan (π / 4) = 1 and the
    // gain is 0.5.
    const float g = std::tan (pi * (float)(hz / rate));
    return g / (1.0f + g);
}

// The stage gains of CRUNCH and DIST are taken back by 85 % in dB, at most 18 dB; the factor
// 2 pairs with their input gain of 0.5.
float crunchDistMakeUp (float stageDb) noexcept
{
    // 0.0978599 is 0.85 · ln 10 / 20, which turns decibels straight into an exponent. At 0 dB the
    // result is 2; at 18 dB it is 2 · exp (−1.7615), about 0.344, and it stays there for larger
    // gains. CRUNCH with its 30 dB range gets there at a drive of 0.6, DIST with 42 dB at about
    // 0.43.
    return 2.0f * std::exp (-0.0978599f * std::min (stageDb, 18.0f));
}
} // namespace

// Works out what depends on the rate alone; whatever also depends on a parameter is left to
// setUpStretch. Ends in reset, because states and cached coefficients from an earlier rate would
// not fit the new one.
void FilterModule::prepare (double newSampleRate, int maxBlock)
{
    sampleRate = newSampleRate;
    // The filters, the drive stage and the smoothers all run on oversampled samples, so their
    // constants are taken at this rate. At 44.1 kHz it is 176.4 kHz.
    oversampledRate = 4.0 * sampleRate;
    oversampler = makeFxOversampler (maxBlock);
    // The largest number of frames handled in one go. process and processPair step through longer
    // calls by this amount, so it must be above zero for those loops to end, and two modules can
    // only be paired when their values agree.
    preparedFrames = std::max (maxBlock, minPreparedBlock);

    // The smoothers are advanced by counts of oversampled samples, so their ramp times are set
    // against the oversampled rate; with the plain rate they would move four times too fast.
    cutoff.setRampTime (oversampledRate, 0.02f);
    resonance.setRampTime (oversampledRate, 0.03f);
    drive.setRampTime (oversampledRate, 0.03f);
    // Weights of a new value in CRUNCH's envelope follower: the rise is much quicker than the
    // fall, so the operating point moves up promptly with a loud passage and drifts back slowly.
    attack = 1.0f - onePoleCoefficient (0.004f, oversampledRate);
    release = 1.0f - onePoleCoefficient (0.12f, oversampledRate);

    // 120 Hz applies at ordinary rates; the 0.49 bound only matters at a very low rate, where it
    // keeps onePoleGain's tangent finite and positive.
    const double split = std::min (0.49 * oversampledRate, 120.0);
    driveStage.split.gain = splatLanes (onePoleGain (split, oversampledRate));
    // Pole radius for a corner of 8 Hz, exp (−2π · 8 / rate): about 0.999715 at 176.4 kHz. It is
    // worked out in double because the value lies so close to 1.
    driveStage.dcBlocker.R = (float)std::exp (-2.0 * 3.14159265358979 * 8.0 / oversampledRate);
    reset();
}

// Clears the signal history of both filter kinds, the drive stage and the oversampler together, so
// that no part rings on into the next sound. The oversampler is tested because reset can run
// before prepare has made one.
void FilterModule::reset()
{
    for (auto& channel : channels)
    {
        channel.a.reset();
        channel.b.reset();
    }
    driveStage.reset();
    ladder.reset();
    if (oversampler != nullptr)
        oversampler->reset();
    // The next setTargets puts the smoothers straight on their targets instead of ramping from the
    // values of the sound before.
    primed = false;
    // Forces new coefficients. The cache compares smoothed values, type and mode but not the rate,
    // so after a prepare at another rate an unchanged setting would otherwise keep the old
    // coefficients.
    lastStretchValid = false;
}

// Hands out the settings for the smoothers' present values and works them out again only when one
// of those, the type or the mode has changed. While the knobs rest, the powers and tangents are
// skipped. The reference points at a member, so the next call on the same module may overwrite
// what it refers to.
const FilterModule::Stretch& FilterModule::currentStretch (int type, int mode) noexcept
{
    const std::array<float, 3> smoothed{cutoff.value, resonance.value, drive.value};
    // The values are compared exactly, not within a tolerance, so even the smallest smoother step
    // gives new coefficients. The cache also stands for the coefficients setUpStretch leaves in
    // the channels, which is why nothing else may change those between stretches.
    if (!lastStretchValid || smoothed != lastSmoothed || type != lastStretch.type || mode != lastStretch.mode)
    {
        lastStretch = setUpStretch (type, mode);
        lastSmoothed = smoothed;
        lastStretchValid = true;
    }
    return lastStretch;
}

// Once per stretch, and never inlined into the sample loops: the smoothers' steps and the
// coefficients come out the same whichever form of the loops runs, so the forms differ only in
// how the samples themselves are rounded.
[[gnu::noinline]] const FilterModule::Stretch& FilterModule::nextStretch (int type, int mode, int count) noexcept
{
    // The smoothers move first, so a stretch uses the values reached at its end. This has to run
    // exactly once per stretch and with its true length: a second call would advance the ramps
    // twice for the same samples.
    cutoff.advance (cutoffTarget, count);
    resonance.advance (resonanceTarget, count);
    drive.advance (driveTarget, count);
    return currentStretch (type, mode);
}

// Turns the smoothed values into gains and coefficients. The ladder's coefficients travel in the
// returned Stretch, while those of the state-variable filters are written into the channels as a
// side effect, where the loops read them afterwards.
FilterModule::Stretch FilterModule::setUpStretch (int type, int mode) noexcept
{
    Stretch s{};
    s.type = type;
    s.mode = mode;
    s.drive = drive.value;
    s.stageGain = 1.0f;

    // The smoother holds the cutoff as log2 of Hz, so a ramp covers equal musical intervals in
    // equal time. From 250 to 1000 Hz, its middle is 500 Hz.
    float fc = std::exp2 (cutoff.value);
    // Written as a comparison rather than a plain clamp so that a NaN, which fails it, ends up at
    // 16 Hz. The upper bound follows the base rate, not the oversampled one: 20727 Hz at 44.1 kHz.
    fc = fc >= 16.0f ? std::min (fc, (float)(0.47 * sampleRate)) : 16.0f;

    const float D = s.drive;
    if (mode == warm)
    {
        s.inputGain = std::exp (2.763102f * D); // 0 to +24 dB
        // Gives back 80 % of the input gain in dB. At full drive +24 dB goes in and −19.2 dB comes
        // off, so a quiet signal ends 4.8 dB louder while a loud one is held by the tanh.
        s.outputGain = std::pow (s.inputGain, -0.8f);
    }
    else
    {
        s.inputGain = 0.5f;
        const float rangeDb = mode == crunch ? 30.0f : 42.0f;
        // The exponents are the dB ranges times ln 10 / 20: 30 dB gives 3.4538777 and a gain of
        // about 31.6 at full drive, 42 dB gives 4.8354287 and about 126. They must be changed
        // together with rangeDb, or the make-up gain no longer matches.
        s.stageGain = std::exp ((mode == crunch ? 3.4538777f : 4.8354287f) * D);
        s.outputGain = crunchDistMakeUp (rangeDb * D);
    }

    if (mode == dist)
    {
        // An op-amp stage with a gain-bandwidth product of 1.2 MHz.
        s.limitGain =
            onePoleGain (gainStageBandLimit (1.2e6 / (double)s.stageGain, oversampledRate), oversampledRate);
    }

    const float r = resonance.value;
    if (type == lp24)
    {
        // Solves P = (1 + k) / (1 − k / 4) for the feedback k, so the knob moves P evenly in dB
        // over 46 dB. At r = 0, P is 1 and k is 0; at r = 1, P is about 199.5 and k about 3.90. k
        // approaches but does not reach 4, the point where an ideal four-pole ladder oscillates by
        // itself.
        const float P = std::pow (10.0f, 2.3f * r);
        const float feedback = (P - 1.0f) / (0.25f * P + 1.0f);
        s.ladder = TransistorLadder::coefficientsFor (onePoleGain (fc, oversampledRate), feedback,
                                                      1.0f + 0.5f * feedback, s.inputGain, s.outputGain);
        // LP24 runs on the ladder alone, so the channels' filters keep whatever coefficients they
        // had; a change of type makes currentStretch come back here and set them before use.
        return s;
    }

    // Coefficients are worked out on the left channel and copied to the right. The loops rely on
    // this, as they read the damping k from channel 0 for both lanes.
    auto& a = channels[0].a;
    const float g = Svf::prewarp (fc, oversampledRate);
    if (type == hp24)
    {
        // 1.8477458 and 0.7653452 are 1 / Q for Q = 0.5412 and 1.3066, the two sections of a
        // fourth-order Butterworth filter. At zero resonance the pair is therefore flat up to the
        // corner.
        a.setCoefficients (g, 1.8477458f);
        // The mix 1, −k, −1 of input, band-pass and low-pass is the high-pass output of a
        // state-variable filter, the same sum svfTick forms by hand for the second stage.
        a.setMix (1.0f, -a.k, -1.0f);
        // Only the second section takes the resonance, so there is a single peak. At r = 1 its
        // damping falls to about 0.054, a Q of about 18.5.
        channels[0].b.setCoefficients (g, 0.7653452f * std::pow (10.0f, -1.15f * r));
        channels[1].b.copyCoefficients (channels[0].b);
    }
    else
    {
        a.setCoefficients (g, 2.0f * std::pow (10.0f, -1.7f * r)); // Q 0.5 to about 25
    }
    channels[1].a.copyCoefficients (a);
    return s;
}

// The drive stages run in two halves around their curves, as the drive module's models do:
// the input half gives the curve input of each sample of a stretch, the antiderivatives are
// worked out together, and the output half takes the anti-aliasing quotients.

void FilterModule::DriveStage::reset() noexcept
{
    split.state = Lanes{};
    limit.state = Lanes{};
    dcBlocker.reset();
    hardClip.reset();
    softClip.reset();
    crunch.reset();
    envelope.value = Lanes{};
}

// First half of the drive stage: advances the envelope or the one-poles and returns the curve's
// input in double precision, which the difference of antiderivatives needs. It changes state, so
// it must see each sample once and in order.
template <int mode>
[[gnu::always_inline]] inline DoubleLanes FilterModule::driveStageIn (Lanes x, const Stretch& s) noexcept
{
    if constexpr (mode == crunch)
    {
        const Lanes a = s.stageGain * x;
        const Lanes envelope =
            driveStage.envelope.follow (absLanes (a), splatLanes (attack), splatLanes (release));

        // The operating point shifts with level, as in a starved transistor stage.
        return widen (a + 0.12f + 0.25f * minLanes (envelope, 1.0f));
    }
    else
    {
        const Lanes low = driveStage.split.lowPass (x);
        // Below the split x − low is near zero and the signal passes at gain 1; well above it low
        // is near zero and the gain is the full stageGain. With a stageGain of 1 the added term
        // vanishes and v is x exactly.
        const Lanes v = x + (s.stageGain - 1.0f) * (x - low); // the gain acts above 120 Hz only
        return widen (driveStage.limit.lowPass (v));
    }
}

// Antiderivative of the curve that driveStageOut applies, without any state, so a whole stretch
// can be worked out in one loop. 4.9382716 is 1 / 0.45², and 0.45 is the same shape value the
// curve in driveStageOut is given; all three have to agree or the quotients belong to no curve. ln
// cosh is the antiderivative of tanh.
template <int mode>
[[gnu::always_inline]] inline DoubleLanes FilterModule::driveStageIntegral (DoubleLanes u) noexcept
{
    if constexpr (mode == crunch)
        return asymmetricIntegralLanes (u, 0.45, 4.9382716);
    else
        return logCoshLanes (u);
}

// Second half of the drive stage: each curve object keeps the previous sample's data for its
// quotient, and the DC blocker keeps its own history, so samples must come in order and once each.
// u and integral have to be the matching pair from the two steps before.
template <int mode>
[[gnu::always_inline]] inline Lanes FilterModule::driveStageOut (DoubleLanes u, DoubleLanes integral) noexcept
{
    if constexpr (mode == crunch)
        return driveStage.dcBlocker.process (
            narrow (driveStage.crunch.fromIntegral (u, integral, AntiAliasedCurve::AsymmetricCurve{0.45})));
    else
    {
        // DIST's two curves share one input. The integral passed in is that of tanh and serves the
        // soft curve only; the hard clip gets just u. The weights add up to 1, so both curves
        // together keep full scale at 1.
        const DoubleLanes hard = driveStage.hardClip.hardClip (u);
        const DoubleLanes soft = driveStage.softClip.fromIntegral (u, integral, AntiAliasedCurve::tanhCurve);
        return driveStage.dcBlocker.process (narrow (0.2 * soft + 0.8 * hard));
    }
}

// The filters below run both channels at once, one type per instantiation, so the per-sample
// loop carries no type or mode tests; both channels share the coefficients. input (i) gives
// sample i of both channels, the drive stage's output where there is one: worked out inside
// the loop, it fills the time the filter's recursion waits on its own results.

template <int type, typename Shape>
[[gnu::always_inline]] inline Lanes FilterModule::svfTick (SvfLanes& first, SaturatingSvfLanes& saturating,
                                                           const SvfGains& g, Lanes x, Shape&& shape) noexcept
{
    Lanes bp, lp;
    if constexpr (type == hp24)
    {
        const Lanes yA = first.tickHighpass (shape (x));
        saturating.tick (yA, bp, lp);
        // The high-pass is what is left of the stage's input after its damped band-pass and its
        // low-pass are taken off. HP24 uses the second section's damping kB here, the single-stage
        // types kA.
        return (yA - g.kB * bp - lp) * g.outputGain;
    }
    else
    {
        const Lanes in = shape (x);
        saturating.tick (in, bp, lp);
        if constexpr (type == lp12)
            return lp * g.outputGain;
        else if constexpr (type == bp12)
            return bp * g.outputGain;
        else if constexpr (type == oneStage)
        {
            // Every lane's output is worked out as its own type's loop works it out.
            const Lanes highPass = (in - g.kA * bp - lp) * g.outputGain;
            // The choice is made per lane, so one vector may hold an LP12 and an HP12 side by
            // side. Lanes with neither mask set fall through to the high-pass, which is how HP12
            // is encoded.
            return g.lowPass ? lp * g.outputGain : (g.bandPass ? bp * g.outputGain : highPass);
        }
        else
            return (in - g.kA * bp - lp) * g.outputGain;
    }
}

// For each index the input is fetched before the output is written, which lets both lambdas work
// on the same buffer.
template <int type, typename Input, typename Shape, typename Output>
[[gnu::always_inline]] inline void FilterModule::svfLoop (SvfLanes& first, SaturatingSvfLanes& saturating,
                                                          const SvfGains& g, int count, Input&& input, Shape&& shape,
                                                          Output&& output) noexcept
{
    for (int i = 0; i < count; ++i)
        output (i, svfTick<type> (first, saturating, g, input (i), shape));
}

// One module's filter for one stretch, with its state held in lane form so that it can be ticked
// in turn with another filter. It must be built after nextStretch, because it copies the dampings
// out of the channels, and closed with store, or the stretch's state is lost. Members are
// initialised in the order they are declared, and gains, first and saturating all read channels,
// so that one has to stay first.
template <int shape>
struct FilterModule::SvfSide
{
    static_assert (shape != lp24);

    [[gnu::always_inline]] SvfSide (FilterModule& filter, float* const* samples, const Stretch& s) noexcept
        : channels (filter.channels),
          out (samples),
          gains{splatLanes (s.inputGain),
                splatLanes (s.outputGain),
                splatLanes (channels[0].a.k),
                splatLanes (channels[0].b.k),
                splatLanes (s.type == lp12 ? 1.0f : 0.0f) != 0.0f,
                splatLanes (s.type == bp12 ? 1.0f : 0.0f) != 0.0f},
          first (channels[0].a, channels[1].a),
          saturating (shape == hp24 ? SaturatingSvfLanes (channels[0].b, channels[1].b)
                                    : SaturatingSvfLanes (channels[0].a, channels[1].a)),
          driven (s.mode == warm && s.drive > 0.001f)
    {
    }

    /** Sample i, from its input x: the input stage, the recursion, the output to both channels. */
    [[gnu::always_inline]] void tick (int i, Lanes x) noexcept
    {
        // The input drive belongs to WARM alone; in the other modes the signal has already been
        // through the drive stage. At a drive of 0.001 or less the tanh is left out, where its
        // input gain would be below 1.003.
        const Lanes y = svfTick<shape> (first, saturating, gains, x,
                                        [this] (Lanes v) __attribute__ ((always_inline))
                                        { return driven ? fastTanhLanes (gains.inputGain * v) : v; });
        out[0][i] = y[0];
        out[1][i] = y[1];
    }

    // Writes back only the stages this shape has run: HP24 used both a and b, the single-stage
    // types only a. Their first was loaded as well but never ticked.
    [[gnu::always_inline]] void store() noexcept
    {
        if constexpr (shape == hp24)
        {
            first.store (channels[0].a, channels[1].a);
            saturating.store (channels[0].b, channels[1].b);
        }
        else
            saturating.store (channels[0].a, channels[1].a);
    }

    std::array<Channel, 2>& channels;
    float* const* out;
    const SvfGains gains;
    SvfPair first; // HP24's first stage
    SaturatingSvfLanes saturating;
    const bool driven;
};

// Runs one module's filter over a stretch, with the drive test made once outside the loop so that
// each of the two loops is free of it. The state is loaded into vectors by SvfSide, lives there
// for the stretch and returns to the channels at the end.
template <int type, typename Input>
[[gnu::always_inline]] inline void FilterModule::svfBothChannels (float* const* samples, int count, const Stretch& s,
                                                                  Input&& input) noexcept
{
    SvfSide<type> side (*this, samples, s);
    const auto output = [samples] (int i, Lanes y) __attribute__ ((always_inline))
    {
        samples[0][i] = y[0];
        samples[1][i] = y[1];
    };
    const SvfGains& g = side.gains;
    if (side.driven)
        svfLoop<type> (side.first, side.saturating, g, count, input,
                       [&g] (Lanes x) __attribute__ ((always_inline)) { return fastTanhLanes (g.inputGain * x); },
                       output);
    else
        svfLoop<type> (side.first, side.saturating, g, count, input,
                       [] (Lanes x) __attribute__ ((always_inline)) { return x; }, output);
    side.store();
}

// svfBothChannels for two modules in one vector: lanes 0 and 1 are this module's left and right, 2
// and 3 the partner's. Gains, dampings and states are laid out in that order throughout, so each
// lane computes with its own side's values.
template <int type, typename Input>
[[gnu::always_inline]] inline void FilterModule::svfPairChannels (FilterModule& partner, float* const* a,
                                                                  float* const* b, int count, const Stretch& sA,
                                                                  const Stretch& sB, Input&& input) noexcept
{
    auto& [aLeft, aRight] = channels;
    auto& [bLeft, bRight] = partner.channels;
    const auto lanes = [] (float x, float y) { return Lanes{x, x, y, y}; };
    const auto mask = [&lanes] (bool x, bool y) { return lanes (x ? 1.0f : 0.0f, y ? 1.0f : 0.0f) != 0.0f; };
    const SvfGains g{lanes (sA.inputGain, sB.inputGain),
                     lanes (sA.outputGain, sB.outputGain),
                     lanes (aLeft.a.k, bLeft.a.k),
                     lanes (aLeft.b.k, bLeft.b.k),
                     mask (sA.type == lp12, sB.type == lp12),
                     mask (sA.type == bp12, sB.type == bp12)};
    const auto output = [a, b] (int i, Lanes y) __attribute__ ((always_inline))
    {
        a[0][i] = y[0];
        a[1][i] = y[1];
        b[0][i] = y[2];
        b[1][i] = y[3];
    };
    SvfQuad first (aLeft.a, aRight.a, bLeft.a, bRight.a); // HP24's first stage
    SaturatingSvfLanes saturating = type == hp24 ? SaturatingSvfLanes (aLeft.b, aRight.b, bLeft.b, bRight.b)
                                                 : SaturatingSvfLanes (aLeft.a, aRight.a, bLeft.a, bRight.a);

    // Each side's input stage as its own call takes it: the tanh where it drives, else none.
    const bool drivenA = sA.mode == warm && sA.drive > 0.001f, drivenB = sB.mode == warm && sB.drive > 0.001f;
    const auto driven = [&g] (Lanes x) __attribute__ ((always_inline)) { return fastTanhLanes (g.inputGain * x); };
    if (drivenA && drivenB)
        svfLoop<type> (first, saturating, g, count, input, driven, output);
    else if (drivenA || drivenB)
    {
        const LaneMask which = lanes (drivenA ? 1.0f : 0.0f, drivenB ? 1.0f : 0.0f) != 0.0f;
        // Only one side drives, so the tanh is worked out for the full vector and each lane then
        // keeps either that or its plain input, as its own module alone would have it.
        svfLoop<type> (first, saturating, g, count, input,
                       [&driven, which] (Lanes x) __attribute__ ((always_inline)) { return which ? driven (x) : x; },
                       output);
    }
    else
        svfLoop<type> (first, saturating, g, count, input, [] (Lanes x) __attribute__ ((always_inline)) { return x; },
                       output);

    if constexpr (type == hp24)
    {
        first.store (aLeft.a, aRight.a, bLeft.a, bRight.a);
        saturating.store (aLeft.b, aRight.b, bLeft.b, bRight.b);
    }
    else
        saturating.store (aLeft.a, aRight.a, bLeft.a, bRight.a);
}

// The shared loop is forced inline, so this function and the fused one each hold their own
// compiled copy of it and can differ in vector form without a second source.
template <int type, int mode>
void FilterModule::processOversampledPlain (juce::dsp::AudioBlock<float>& block) noexcept
{
    processOversampledAs<type, mode> (block);
}

// Fused, the ladder's resonance carries the rounding of CRUNCH's and DIST's quotients and DC
// blocker into the output further than the sound may move; there the drive stage's output half
// stays unfused, a stretch at a time ahead of the fused ladder. Its input half and the
// antiderivatives stay fused: with them the sound holds.
template <int type, int mode>
void FilterModule::processOversampledFused (juce::dsp::AudioBlock<float>& block) noexcept
{
    processOversampledAs<type, mode, type == lp24 && mode != warm> (block);
}

// Kept out of line on purpose: inlined into a fused caller, its multiplications and additions
// could be contracted and would round differently.
template <int mode>
[[gnu::noinline]] void FilterModule::driveStageOutputs (const DoubleLanes* curveIn, const DoubleLanes* integral,
                                                         int count, Lanes* out) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = driveStageOut<mode> (curveIn[i], integral[i]);
}

// Reads the stretch's samples into the curve inputs and then their antiderivatives, two loops
// because only the first depends on the sample before. It has to finish before the filter writes
// its output over the same samples. Both arrays need room for count values, at most
// coefficientInterval.
template <int mode>
[[gnu::always_inline]] inline void FilterModule::driveStageCurves (float* const* samples, int count, const Stretch& s,
                                                                   DoubleLanes* curveIn, DoubleLanes* integral) noexcept
{
    // DIST's band limit follows the drive, so its gain is renewed with every stretch; the split
    // and the DC blocker depend on the rate alone and are set in prepare.
    if constexpr (mode == dist)
        driveStage.limit.gain = splatLanes (s.limitGain);
    for (int i = 0; i < count; ++i)
        curveIn[i] = driveStageIn<mode> (pairLanes (samples[0][i], samples[1][i]), s);
    for (int i = 0; i < count; ++i)
        integral[i] = driveStageIntegral<mode> (curveIn[i]);
}

template <int type, int mode, bool outputsApart>
[[gnu::always_inline]] inline void FilterModule::processOversampledAs (juce::dsp::AudioBlock<float>& block) noexcept
{
    const int total = (int)block.getNumSamples();
    for (int start = 0; start < total; start += coefficientInterval)
    {
        // The last stretch may be shorter, and its true length goes to nextStretch so that the
        // smoothers keep exact time. A block of 100 samples runs as six stretches of 16 and one of
        // 4.
        const int count = std::min (coefficientInterval, total - start);
        const Stretch& stretch = nextStretch (type, mode, count);

        float* samples[]{block.getChannelPointer (0) + start, block.getChannelPointer (1) + start};
        const auto run = [&] (auto&& input) __attribute__ ((always_inline))
        {
            if constexpr (type == lp24)
                ladder.process (samples, count, stretch.ladder, input);
            else
                svfBothChannels<type> (samples, count, stretch, input);
        };
        if constexpr (mode == warm)
        {
            run ([&samples] (int i) __attribute__ ((always_inline))
                 { return pairLanes (samples[0][i], samples[1][i]); });
        }
        else
        {
            // The drive stage in front of the filter: the curve inputs and their antiderivatives
            // for the stretch first, the quotients sample by sample.
            std::array<DoubleLanes, coefficientInterval> curveIn, integral;
            driveStageCurves<mode> (samples, count, stretch, curveIn.data(), integral.data());
            if constexpr (outputsApart)
            {
                std::array<Lanes, coefficientInterval> driven;
                driveStageOutputs<mode> (curveIn.data(), integral.data(), count, driven.data());
                run ([&driven] (int i) __attribute__ ((always_inline)) { return driven[(size_t)i]; });
            }
            else
                run ([&] (int i) __attribute__ ((always_inline))
                     { return driveStageOut<mode> (curveIn[(size_t)i], integral[(size_t)i]); });
        }
    }
}

// Turns the run-time type and mode into template arguments, so body is called once with one of
// fifteen combinations. Any mode other than WARM and CRUNCH runs as DIST, and any type not listed
// as HP12.
template <typename Body>
void FilterModule::withTypeAndMode (int type, int mode, Body&& body) noexcept
{
    auto withMode = [&]<int t>()
    {
        if (mode == warm)
            body.template operator()<t, warm>();
        else if (mode == crunch)
            body.template operator()<t, crunch>();
        else
            body.template operator()<t, dist>();
    };
    switch (type)
    {
        case lp24:
            withMode.template operator()<lp24>();
            break;
        case lp12:
            withMode.template operator()<lp12>();
            break;
        case bp12:
            withMode.template operator()<bp12>();
            break;
        case hp24:
            withMode.template operator()<hp24>();
            break;
        default:
            withMode.template operator()<hp12>();
            break;
    }
}

void FilterModule::processOversampled (juce::dsp::AudioBlock<float>& block, int type, int mode, bool fused) noexcept
{
    // LP24 WARM's own call weaves the oversampler into the ladder's loop (processWovenPlain /
    // Fused); the ladder alone over samples already taken up, as a pair of kinds apart runs
    // it, gives the same bits.
    withTypeAndMode (type, mode,
                     [&]<int t, int m>()
                     {
                         if (fused)
                             processOversampledFused<t, m> (block);
                         else
                             processOversampledPlain<t, m> (block);
                     });
}

FilterModule::Kind FilterModule::kindOf (const float* padParams) noexcept
{
    const float typeValue = std::round (padParams[typeRow]);
    // The range is tested on the float, before the cast, as converting a NaN or a value too large
    // for int is undefined. A NaN fails both comparisons and gives HP12; 2.4 rounds to 2 and 7
    // becomes HP12.
    const int type =
        typeValue >= 0.0f && typeValue <= 4.0f ? (int)typeValue : hp12; // unknown types filter as HP12
    return {type, paramChoice (padParams[modeRow], 2)};
}

// Reads the parameters once per call; the sample loops see only the smoothers on their way to
// these targets. It has to come before the first nextStretch.
void FilterModule::setTargets (const float* padParams, const FxTransport* transport) noexcept
{
    // An offset that is not finite moves nothing; it would otherwise stay in the smoother.
    const float offset =
        transport != nullptr && std::isfinite (transport->filterOffset) ? transport->filterOffset : 0.0f;
    // The offset is added to log2 of Hz, so it counts in octaves: +1 turns 1000 Hz into 2000 Hz.
    // The sum can leave the 20 to 20000 Hz range, which is why setUpStretch limits the frequency
    // again.
    cutoffTarget = std::log2 (readParam (padParams, cutoffRow, 20.0f, 20000.0f)) + offset;
    resonanceTarget = readParam (padParams, resonanceRow, 0.0f, 1.0f);
    driveTarget = readParam (padParams, driveRow, 0.0f, 1.0f);

    // On the first call after a reset the smoothers start on their targets, so a new sound does
    // not open with a sweep from an old or default setting.
    if (!primed)
    {
        cutoff.value = cutoffTarget;
        resonance.value = resonanceTarget;
        drive.value = driveTarget;
        primed = true;
    }
}

// Taking the signal down is linear and its rounding stays far below the sound's tolerance,
// fused. Taken up fused, the low-passes in WARM still keep it; elsewhere the saturating
// stages carry the difference further (HP24 WARM and LP24 CRUNCH move past it), so there
// that direction stays JUCE's to the bit.
VectorForm FilterModule::upFormFor (int type, int mode, bool fused) noexcept
{
    return fused && (type == lp24 || type == lp12) && mode == warm ? VectorForm::fused : VectorForm::plain;
}

void FilterModule::process (float* left, float* right, int n, const float* padParams,
                            const FxTransport* transport)
{
    const auto [type, mode] = kindOf (padParams);
    setTargets (padParams, transport);

    const bool fused = useFusedVectors();
    const VectorForm downForm = fused ? VectorForm::fused : VectorForm::plain;
    const VectorForm upForm = upFormFor (type, mode, fused);
    // Calls longer than the prepared size are split; with 512 prepared frames, 1200 run as 512,
    // 512 and 176. Filter and smoother state carries over from one chunk to the next.
    for (int done = 0; done < n; done += preparedFrames)
    {
        if (type == lp24 && mode == warm)
        {
            const int frames = std::min (preparedFrames, n - done);
            if (fused)
                processWovenFused (left + done, right + done, frames);
            else
                processWovenPlain (left + done, right + done, frames);
            // The woven path has already taken the samples up, filtered them and written the
            // result back, so the separate steps below must not run as well.
            continue;
        }
        float* io[]{left + done, right + done};
        juce::dsp::AudioBlock<float> block (io, 2, (size_t)std::min (preparedFrames, n - done));
        auto oversampled = oversampler->processSamplesUp (block, upForm);
        // Works in place on the oversampler's own buffer, which processSamplesDown then reads to
        // write the result over the input block.
        processOversampled (oversampled, type, mode, fused);
        oversampler->processSamplesDown (block, downForm);
    }
}

[[gnu::always_inline]] inline void FilterModule::processWovenAs (float* left, float* right, int frames) noexcept
{
    // A stretch is four frames. The frames of the next stretch go up and those of the last go
    // down while the ladder runs, a frame up beside samples 0, 4, 8 and 12 of a stretch and one
    // down beside 2, 6, 10 and 14, so the work is spread over the ladder's waits. Each frame is
    // read before its own output is written over it.
    constexpr int framesPerStretch = coefficientInterval / 4;
    FxOversampler::Steps steps (*oversampler);
    float* const oversampled[]{oversampler->oversampledChannel (0), oversampler->oversampledChannel (1)};
    int nextUp = 0, nextDown = 0;
    // The first stretch's input has to be up before the ladder starts, since inside the loop
    // frames go up one stretch ahead of their use. With 10 frames, 0 to 3 go up here, 4 to 7
    // during the first stretch, and 8 and 9 during the second.
    for (; nextUp < std::min (frames, framesPerStretch); ++nextUp)
        steps.upFrame ((size_t)nextUp, left[nextUp], right[nextUp]);

    for (int frame = 0; frame < frames; frame += framesPerStretch)
    {
        // Counts oversampled samples, four for each frame: with 10 frames the stretches are 16, 16
        // and 8 long.
        const int count = 4 * std::min (framesPerStretch, frames - frame);
        const Stretch& stretch = nextStretch (lp24, warm, count);
        float* samples[]{oversampled[0] + 4 * frame, oversampled[1] + 4 * frame};
        TransistorLadder::run (
            ladder.state, TransistorLadder::LaneCoefficients (stretch.ladder), count,
            [&samples] (int i) __attribute__ ((always_inline)) { return pairLanes (samples[0][i], samples[1][i]); },
            [&samples] (int i, Lanes y) __attribute__ ((always_inline))
            {
                samples[0][i] = y[0];
                samples[1][i] = y[1];
            },
            [&] (int i) __attribute__ ((always_inline))
            {
                if ((i & 3) == 0 && nextUp < frames)
                {
                    steps.upFrame ((size_t)nextUp, left[nextUp], right[nextUp]);
                    ++nextUp;
                }
                // nextDown < frame holds only for frames of finished stretches, whose four samples
                // have all been filtered. None go down in the first stretch, 0 to 3 go down in the
                // second.
                if ((i & 3) == 2 && nextDown < frame)
                {
                    steps.downFrame ((size_t)nextDown, left, right);
                    ++nextDown;
                }
            });
    }
    // Takes down what the loop could not: at least the last stretch's own frames, and more when
    // that stretch was short. With 10 frames, its 8 samples leave room for frames 4 and 5 only, so
    // 6 to 9 follow here.
    for (; nextDown < frames; ++nextDown)
        steps.downFrame ((size_t)nextDown, left, right);
    // Closes the stepwise run and may only come once every frame has gone both up and down.
    steps.finish();
}

void FilterModule::processWovenPlain (float* left, float* right, int frames) noexcept
{
    processWovenAs (left, right, frames);
}

void FilterModule::processWovenFused (float* left, float* right, int frames) noexcept
{
    processWovenAs (left, right, frames);
}

// processOversampledAs for two modules of the same type and mode. Each module still advances its
// own smoothers and keeps its own coefficients, so the knobs may differ; only the structure of the
// loop is shared.
template <int type, int mode, bool outputsApart>
[[gnu::always_inline]] inline void FilterModule::processOversampledPairAs (FilterModule& partner,
                                                                           juce::dsp::AudioBlock<float>& a,
                                                                           juce::dsp::AudioBlock<float>& b) noexcept
{
    // Both blocks are equally long, so both sides' stretches start and end together.
    const int total = (int)a.getNumSamples();
    for (int start = 0; start < total; start += coefficientInterval)
    {
        const int count = std::min (coefficientInterval, total - start);
        const Stretch& stretchA = nextStretch (type, mode, count);
        const Stretch& stretchB = partner.nextStretch (type, mode, count);

        float* samplesA[]{a.getChannelPointer (0) + start, a.getChannelPointer (1) + start};
        float* samplesB[]{b.getChannelPointer (0) + start, b.getChannelPointer (1) + start};
        const auto run = [&] (auto&& input) __attribute__ ((always_inline))
        {
            if constexpr (type == lp24)
                ladder.processPair (partner.ladder, samplesA, samplesB, count, stretchA.ladder, stretchB.ladder,
                                    input);
            else
                svfPairChannels<type> (partner, samplesA, samplesB, count, stretchA, stretchB, input);
        };
        if constexpr (mode == warm)
        {
            run ([&] (int i) __attribute__ ((always_inline))
                 { return Lanes{samplesA[0][i], samplesA[1][i], samplesB[0][i], samplesB[1][i]}; });
        }
        else
        {
            // Each side's drive stage fills both lanes of its own double vectors, so it runs per
            // side, a stretch ahead, as the side's own call would round it: its output half
            // apart where that call keeps it so, else inlined here as there (without FMA, or
            // with FMA in both, the same operations round alike).
            std::array<DoubleLanes, coefficientInterval> curveIn, integral;
            // The curve inputs and integrals above are scratch that both sides use in turn, since
            // front finishes one side before the next begins. The driven samples are kept per
            // side, because the filter loop needs both at once.
            std::array<std::array<Lanes, coefficientInterval>, 2> driven;
            const auto front = [&] (FilterModule& side, float* const* samples, const Stretch& stretch,
                                    Lanes* out) __attribute__ ((always_inline))
            {
                side.driveStageCurves<mode> (samples, count, stretch, curveIn.data(), integral.data());
                if constexpr (outputsApart)
                    side.driveStageOutputs<mode> (curveIn.data(), integral.data(), count, out);
                else
                    for (int i = 0; i < count; ++i)
                        out[i] = side.driveStageOut<mode> (curveIn[(size_t)i], integral[(size_t)i]);
            };
            front (*this, samplesA, stretchA, driven[0].data());
            front (partner, samplesB, stretchB, driven[1].data());
            run ([&driven] (int i) __attribute__ ((always_inline)) {
                // Takes the lower two lanes of each side, giving left and right of this module,
                // then left and right of the partner, the order that the pair filters expect.
                return __builtin_shufflevector (driven[0][(size_t)i], driven[1][(size_t)i], 0, 1, 4, 5);
            });
        }
    }
}

template <int type, int mode>
void FilterModule::processOversampledPairPlain (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                                juce::dsp::AudioBlock<float>& b) noexcept
{
    processOversampledPairAs<type, mode> (partner, a, b);
}

template <int type, int mode>
void FilterModule::processOversampledPairFused (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                                juce::dsp::AudioBlock<float>& b) noexcept
{
    processOversampledPairAs<type, mode, type == lp24 && mode != warm> (partner, a, b);
}

void FilterModule::processOversampledPair (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                           juce::dsp::AudioBlock<float>& b, int type, int mode, bool fused) noexcept
{
    withTypeAndMode (type, mode,
                     [&]<int t, int m>()
                     {
                         if (fused)
                             processOversampledPairFused<t, m> (partner, a, b);
                         else
                             processOversampledPairPlain<t, m> (partner, a, b);
                     });
}

// Fills out with the filter's input for one stretch, through the drive stage in CRUNCH and DIST
// and straight from the samples in WARM. Here the mode is a run-time value, tested once per
// stretch, so that two sides with different modes need no template for each combination.
// outputsApart has no effect in WARM.
[[gnu::always_inline]] inline void FilterModule::stretchInputs (int mode, bool outputsApart,
                                                                float* const* samples, int count,
                                                                const Stretch& stretch, Lanes* out) noexcept
{
    const auto front = [&]<int m>() __attribute__ ((always_inline))
    {
        std::array<DoubleLanes, coefficientInterval> curveIn, integral;
        driveStageCurves<m> (samples, count, stretch, curveIn.data(), integral.data());
        if (outputsApart)
            driveStageOutputs<m> (curveIn.data(), integral.data(), count, out);
        else
            for (int i = 0; i < count; ++i)
                out[i] = driveStageOut<m> (curveIn[(size_t)i], integral[(size_t)i]);
    };
    if (mode == crunch)
        front.template operator()<crunch>();
    else if (mode == dist)
        front.template operator()<dist>();
    else
        for (int i = 0; i < count; ++i)
            out[i] = pairLanes (samples[0][i], samples[1][i]);
}

// Walks two modules of different kinds through their blocks in step, and hands body the settings
// and the ready filter inputs of each stretch. The inputs are copies, so body may write its output
// straight over the samples.
template <typename Body>
[[gnu::always_inline]] inline void
FilterModule::forEachStretchOfKinds (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                     juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB, bool apartA,
                                     bool apartB, Body&& body) noexcept
{
    static_assert (std::tuple_size_v<StretchInputs::value_type> == coefficientInterval);
    // Both blocks are equally long, so both sides' stretches start and end together.
    const int total = (int)a.getNumSamples();
    for (int start = 0; start < total; start += coefficientInterval)
    {
        const int count = std::min (coefficientInterval, total - start);
        // Both references stay valid through body because they point into two different modules;
        // processPair refuses to pair a module with itself.
        const Stretch& stretchA = nextStretch (kindA.type, kindA.mode, count);
        const Stretch& stretchB = partner.nextStretch (kindB.type, kindB.mode, count);

        float* samplesA[]{a.getChannelPointer (0) + start, a.getChannelPointer (1) + start};
        float* samplesB[]{b.getChannelPointer (0) + start, b.getChannelPointer (1) + start};
        StretchInputs inputs;
        stretchInputs (kindA.mode, apartA, samplesA, count, stretchA, inputs[0].data());
        partner.stretchInputs (kindB.mode, apartB, samplesB, count, stretchB, inputs[1].data());
        body (count, stretchA, stretchB, samplesA, samplesB, inputs);
    }
}

// Runs two modules whose recursions have the same shape but whose type or mode differs, for
// example LP12 beside BP12, or LP24 in WARM beside LP24 in DIST. For the single-stage types the
// shape is oneStage, where the lane masks pick each side's output.
template <int shape, bool fused>
[[gnu::always_inline]] inline void
FilterModule::processShapePairAs (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                  juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB) noexcept
{
    // As processOversampledPairAs, with each side's mode and type its own: the fused ladder
    // takes a drive stage's output half apart, as LP24's own fused call does.
    constexpr bool outputsApart = fused && shape == lp24;
    forEachStretchOfKinds (
        partner, a, b, kindA, kindB, outputsApart, outputsApart,
        [&] (int count, const Stretch& stretchA, const Stretch& stretchB, float* const* samplesA,
             float* const* samplesB, const StretchInputs& inputs) __attribute__ ((always_inline))
        {
            const auto input = [&inputs] (int i) __attribute__ ((always_inline))
            { return __builtin_shufflevector (inputs[0][(size_t)i], inputs[1][(size_t)i], 0, 1, 4, 5); };
            if constexpr (shape == lp24)
                ladder.processPair (partner.ladder, samplesA, samplesB, count, stretchA.ladder, stretchB.ladder,
                                    input);
            else
                svfPairChannels<shape> (partner, samplesA, samplesB, count, stretchA, stretchB, input);
        });
}

template <int shape>
void FilterModule::processShapePairPlain (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                          juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB) noexcept
{
    processShapePairAs<shape, false> (partner, a, b, kindA, kindB);
}

template <int shape>
void FilterModule::processShapePairFused (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                          juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB) noexcept
{
    processShapePairAs<shape, true> (partner, a, b, kindA, kindB);
}

void FilterModule::processShapePair (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                     juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB,
                                     bool fused) noexcept
{
    const auto run = [&]<int shape>()
    {
        if (fused)
            processShapePairFused<shape> (partner, a, b, kindA, kindB);
        else
            processShapePairPlain<shape> (partner, a, b, kindA, kindB);
    };
    // Side a's shape stands for both, so the caller has to have found the shapes equal.
    const int shape = shapeOf (kindA.type);
    if (shape == lp24)
        run.template operator()<lp24>();
    else if (shape == hp24)
        run.template operator()<hp24>();
    else
        run.template operator()<oneStage>();
}

// Runs two filters of different shapes in one loop, one sample of each in turn, so that one can
// compute while the other waits for its own results. They share no vector, only the loop.
template <int shapeA, int shapeB, bool fused>
[[gnu::always_inline]] inline void
FilterModule::processCrossPairAs (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                  juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB) noexcept
{
    static_assert (shapeA != shapeB && shapeB != lp24);
    forEachStretchOfKinds (
        partner, a, b, kindA, kindB, fused && shapeA == lp24, false,
        [&] (int count, const Stretch& stretchA, const Stretch& stretchB, float* const* samplesA,
             float* const* samplesB, const StretchInputs& inputs) __attribute__ ((always_inline))
        {
            SvfSide<shapeB> sideB (partner, samplesB, stretchB);
            if constexpr (shapeA == lp24)
            {
                TransistorLadder::run (
                    ladder.state, TransistorLadder::LaneCoefficients (stretchA.ladder), count,
                    [&inputs] (int i) __attribute__ ((always_inline)) { return inputs[0][(size_t)i]; },
                    [samplesA] (int i, Lanes y) __attribute__ ((always_inline))
                    {
                        samplesA[0][i] = y[0];
                        samplesA[1][i] = y[1];
                    },
                    [&] (int i) __attribute__ ((always_inline)) { sideB.tick (i, inputs[1][(size_t)i]); });
            }
            else
            {
                SvfSide<shapeA> sideA (*this, samplesA, stretchA);
                for (int i = 0; i < count; ++i)
                {
                    sideA.tick (i, inputs[0][(size_t)i]);
                    sideB.tick (i, inputs[1][(size_t)i]);
                }
                sideA.store();
            }
            sideB.store();
        });
}

template <int shapeA, int shapeB>
void FilterModule::processCrossPairPlain (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                          juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB) noexcept
{
    processCrossPairAs<shapeA, shapeB, false> (partner, a, b, kindA, kindB);
}

template <int shapeA, int shapeB>
void FilterModule::processCrossPairFused (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                          juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB) noexcept
{
    processCrossPairAs<shapeA, shapeB, true> (partner, a, b, kindA, kindB);
}

void FilterModule::processCrossPair (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                     juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB,
                                     bool fused) noexcept
{
    // The sides in the order the loops take them: the ladder first, HP24 last.
    const int shapeA = shapeOf (kindA.type), shapeB = shapeOf (kindB.type);
    if (shapeB == lp24 || (shapeA == hp24 && shapeB == oneStage))
    {
        // Swaps modules, blocks and kinds together, so each block stays with its own module. The
        // swapped order meets neither condition above, so the call goes one level deep. The shapes
        // must differ, and three orders remain: one stage with HP24, ladder with HP24, ladder with
        // one stage.
        partner.processCrossPair (*this, b, a, kindB, kindA, fused);
        return;
    }
    const auto run = [&]<int first, int second>()
    {
        if (fused)
            processCrossPairFused<first, second> (partner, a, b, kindA, kindB);
        else
            processCrossPairPlain<first, second> (partner, a, b, kindA, kindB);
    };
    if (shapeA == oneStage)
        run.template operator()<oneStage, hp24>();
    else if (shapeB == hp24)
        run.template operator()<lp24, hp24>();
    else
        run.template operator()<lp24, oneStage>();
}

// Processes two modules' audio in place in one pass. It returns false before anything has changed,
// so the caller can still run each module by itself. The partner is cast without a check and must
// be a FilterModule.
bool FilterModule::processPair (FxModule& partnerModule, const FxPairSide& a, const FxPairSide& b, int n)
{
    auto& partner = static_cast<FilterModule&> (partnerModule);
    // A module cannot be its own partner, as its state would be advanced twice. Equal chunk sizes
    // are needed because both sides are split at the same frames.
    if (&partner == this || preparedFrames != partner.preparedFrames)
        return false;
    const Kind kindA = kindOf (a.padParams), kindB = kindOf (b.padParams);
    setTargets (a.padParams, a.transport);
    partner.setTargets (b.padParams, b.transport);

    // Whatever the kinds, the oversamplers are the same filters: they go up together where
    // both sides take the same form, and always come down together. The filters between run
    // together where their recursions have the same shape, else side by side in one loop.
    const bool fused = useFusedVectors();
    const VectorForm downForm = fused ? VectorForm::fused : VectorForm::plain;
    const VectorForm upA = upFormFor (kindA.type, kindA.mode, fused),
                     upB = upFormFor (kindB.type, kindB.mode, fused);
    for (int done = 0; done < n; done += preparedFrames)
    {
        const auto frames = (size_t)std::min (preparedFrames, n - done);
        float* ioA[]{a.left + done, a.right + done};
        float* ioB[]{b.left + done, b.right + done};
        juce::dsp::AudioBlock<float> blockA (ioA, 2, frames), blockB (ioB, 2, frames);
        // The two sides can need different forms: with fused vectors, LP24 WARM goes up fused
        // while HP24 goes up plain. They then go up one after the other, each as its own process
        // call would do it.
        auto [oversampledA, oversampledB] =
            upA == upB ? oversampler->processSamplesUpPair (*partner.oversampler, blockA, blockB, upA)
                       : std::array{oversampler->processSamplesUp (blockA, upA),
                                    partner.oversampler->processSamplesUp (blockB, upB)};
        // Tries the closest match first: the same kind shares the whole loop, the same shape
        // shares the filter's vector, and anything else is only interleaved. The order matters,
        // since processCrossPair cannot take equal shapes.
        if (kindA == kindB)
            processOversampledPair (partner, oversampledA, oversampledB, kindA.type, kindA.mode, fused);
        else if (shapeOf (kindA.type) == shapeOf (kindB.type))
            processShapePair (partner, oversampledA, oversampledB, kindA, kindB, fused);
        else
            processCrossPair (partner, oversampledA, oversampledB, kindA, kindB, fused);
        oversampler->processSamplesDownPair (*partner.oversampler, blockA, blockB, downForm);
    }
    return true;
}

} // namespace tsr::dsp
