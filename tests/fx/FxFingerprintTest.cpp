/*
 * Renders a generated stereo signal through a table of module set-ups and compares three numbers
 * per channel with stored ones. For each entry render makes a new module, feeds it the programme
 * block by block and hands each finished channel to fingerprintOf. Both pseudo-random sequences
 * restart from fixed seeds on each call, so nothing carries over between cases or vector forms.
 * The stored numbers depend on the seeds, lengths, signal formula and parameter rows alike;
 * changing one of these means taking the numbers again.
 */
#include "FxTestSupport.h"

#include "engine/dsp/DriveModule.h"
#include "engine/dsp/EqModule.h"
#include "engine/dsp/ExciterModule.h"
#include "engine/dsp/FilterModule.h"
#include "engine/dsp/LofiModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tsr::dsp
{
namespace fx_fingerprint_test
{
using namespace test::fx;

// Guards speed work against changes of sound. A fixed stereo programme (a rising tone over
// noise, different on each side, with a loud stretch) runs through each module with fixed
// settings; halfway the settings move, so the smoothers glide. Three sums per channel fingerprint
// the output: its RMS, the RMS of its first difference (the top of the spectrum) and its
// correlation with a fixed random sign sequence (the waveform itself). The stored values were
// taken when the module tests passed; any speed-up must keep them to float rounding.
//
//   programme ──► module (settings A) ──┬──► module (settings B) ──► fingerprint
//                 first half            │    second half, smoothers glide

constexpr double rate = 48000.0;
// Must stay a multiple of blockSize, because render passes full blocks and does not trim the last
// one. Here 16384 / 512 gives 32 blocks, and the change of settings at frame 8192 falls exactly on
// a block edge.
constexpr int frames = 16384;
constexpr int blockSize = 512;

struct Fingerprint
{
    double rms, slopeRms, correlation;
};

using Fingerprints = std::array<Fingerprint, 2>; // left, right

struct Case
{
    const char* name;
    // A factory rather than a module, so that each render starts from a newly built one with no
    // filter or smoother state left from an earlier run.
    std::function<std::unique_ptr<FxModule>()> make;
    ParamRow first, second;
    Fingerprints expected;
};

std::array<Signal, 2> programme()
{
    std::array<Signal, 2> channels{Signal ((size_t)frames), Signal ((size_t)frames)};
    unsigned seed = 0x2545f491u;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        // Three times the level from frame 4096 to 8191, so the loud stretch ends exactly where
        // the settings change.
        const double loud = i >= frames / 4 && i < frames / 2 ? 3.0 : 1.0;
        for (int ch = 0; ch < 2; ++ch)
        {
            // A xorshift step, which needs a seed other than zero because zero would map to itself
            // for ever. Both channels draw in turn from one sequence, so left and right get
            // different noise, and swapping the two loops would change the signal.
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // The shift leaves 24 bits, 0 to 16777215, so dividing by 2^23 and subtracting 1 gives
            // a value from -1 to just under 1.
            const double noise = (double)(seed >> 8) / 8388608.0 - 1.0;
            // The frequency heard is the slope of the phase, 80 + 6000 t rather than 80 + 3000 t.
            // The left tone thus climbs from 80 Hz to about 2128 Hz at the end, t = 0.341 s, and
            // the right one runs 1.3 times higher, from 104 Hz to about 2766 Hz.
            const double tone =
                std::sin (2.0 * std::numbers::pi * (80.0 + 3000.0 * t) * t * (ch == 0 ? 1.0 : 1.3));
            // Tone and noise together stay within 0.25, or 0.75 in the loud stretch.
            channels[(size_t)ch][(size_t)i] = (float)(loud * (0.2 * tone + 0.05 * noise));
        }
    }
    return channels;
}

// Sums in double, so that adding up 16384 squares brings in far less rounding than the float
// samples themselves carry.
Fingerprint fingerprintOf (const Signal& s)
{
    double sum = 0.0, slope = 0.0, correlation = 0.0;
    unsigned seed = 0x9e3779b9u;
    for (size_t i = 0; i < s.size(); ++i)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const double x = s[i];
        // The first sample has no predecessor and adds nothing to the slope.
        const double d = i > 0 ? x - s[i - 1] : 0.0;
        sum += x * x;
        slope += d * d;
        // The lowest random bit picks the sign. This catches what the other two sums miss: an
        // inverted output has the same RMS and slope, but its correlation changes sign.
        correlation += (seed & 1u) != 0 ? x : -x;
    }
    const double n = (double)s.size();
    // A sum of n randomly signed terms grows with the square root of n. Dividing by that root
    // rather than by n keeps the correlation near the size of the RMS, so one tolerance can serve
    // all three.
    return {std::sqrt (sum / n), std::sqrt (slope / n), correlation / std::sqrt (n)};
}

// The module works in place on the programme's two channels. Building it, preparing it and
// generating the signal all happen before the guard, whose scope ends before the fingerprints are
// taken, so it covers just the process calls.
Fingerprints render (const Case& c)
{
    auto module = c.make();
    module->prepare (rate, blockSize);
    auto [left, right] = programme();
    const FxTransport transport{rate, 120.0, 0.0f};
    {
        test::AudioThreadGuard guard;
        for (int start = 0; start < frames; start += blockSize)
            module->process (left.data() + start, right.data() + start, blockSize,
                             (start < frames / 2 ? c.first : c.second).data(), &transport);
    }
    return {fingerprintOf (left), fingerprintOf (right)};
}

// Gives the factories one common signature, so the table can name make<FilterModule> without
// calling it.
template <typename Module>
std::unique_ptr<FxModule> make()
{
    return std::make_unique<Module>();
}

// Cutoff and resonance are starting values that a further set in the table replaces: the first
// case begins at 1200 and moves to 5000 in its second half.
ParamRow filter (float type, float mode, float drive)
{
    return ParamRow()
        .set ("flt_type", type)
        .set ("flt_dmode", mode)
        .set ("flt_drive", drive)
        .set ("flt_cut", 1200.0f)
        .set ("flt_res", 0.6f);
}

// Tone, bias and mix are fixed here, so the first halves of the drive cases differ in the model
// alone.
ParamRow driveModel (float model, float amount)
{
    return ParamRow()
        .set ("drv_model", model)
        .set ("drv_amt", amount)
        .set ("drv_tone", 0.3f)
        .set ("drv_bias", 0.4f)
        .set ("drv_mix", 0.8f);
}

// The mid frequency is not set here, so the first half of the eq case runs at ParamRow's initial
// value. The stored numbers therefore depend on such initial values as well.
ParamRow eq (float low, float mid, float high)
{
    return ParamRow().set ("eq_lg", low).set ("eq_mg", mid).set ("eq_hg", high).set ("eq_mq", 2.0f);
}

ParamRow exciter (float freq, float drive, float colour)
{
    return ParamRow()
        .set ("exc_freq", freq)
        .set ("exc_drive", drive)
        .set ("exc_color", colour)
        .set ("exc_mix", 0.6f);
}

// The trailing underscore keeps the parameter from hiding the sample rate constant of this
// namespace. The last two arguments are switches passed as 0 or 1.
ParamRow lofi (float rate_, float bits, float filtered, float muLaw)
{
    return ParamRow()
        .set ("lof_rate", rate_)
        .set ("lof_bits", bits)
        .set ("lof_jit", 0.5f)
        .set ("lof_aa", filtered)
        .set ("lof_law", muLaw)
        .set ("lof_mix", 0.9f);
}

// Built on the first call and kept, so the runs under further vector forms reuse the same table.
const std::vector<Case>& cases()
{
    // Each entry gives the name, the factory, the rows for the first and second half, then left
    // and right as RMS, slope RMS and correlation. Editing either row makes all six numbers of
    // that entry out of date, since each sum spans both halves.
    static const std::vector<Case> table{
        {"filter LP24 warm",
         make<FilterModule>,
         filter (0, 0, 0.5f),
         filter (0, 0, 0.5f).set ("flt_cut", 5000.0f),
         {{{0.139085408, 0.0231832153, -0.0448322826}, {0.13329869, 0.0301717772, 0.0949585696}}}},
        {"filter LP12 warm",
         make<FilterModule>,
         filter (1, 0, 0.7f),
         filter (1, 0, 0.2f).set ("flt_cut", 300.0f),
         {{{0.124014825, 0.0114117882, -0.248143326}, {0.114645532, 0.012543839, -0.0279754522}}}},
        {"filter BP12 crunch",
         make<FilterModule>,
         filter (2, 1, 0.6f),
         filter (2, 1, 0.9f),
         {{{0.229092428, 0.046361148, -0.0488355611}, {0.223507732, 0.053250766, -0.125576103}}}},
        {"filter HP12 dist",
         make<FilterModule>,
         filter (3, 2, 0.5f),
         filter (3, 2, 1.0f).set ("flt_cut", 200.0f),
         {{{0.299298126, 0.129883761, 0.320254769}, {0.316050014, 0.14495534, -0.272555066}}}},
        {"filter HP24 warm",
         make<FilterModule>,
         filter (4, 0, 0.0f),
         filter (4, 0, 0.3f).set ("flt_res", 1.0f),
         {{{0.188498065, 0.0786345282, -0.0911361183}, {0.236183132, 0.0845250433, 0.136600464}}}},
        {"filter LP24 crunch",
         make<FilterModule>,
         filter (0, 1, 0.5f),
         filter (0, 1, 0.8f).set ("flt_res", 1.0f),
         {{{0.120489667, 0.0135196205, -0.229366449}, {0.0981317525, 0.0119758627, 0.0428167918}}}},
        {"filter LP24 dist",
         make<FilterModule>,
         filter (0, 2, 0.5f),
         filter (0, 2, 0.2f).set ("flt_cut", 8000.0f),
         {{{0.113855612, 0.0285667144, -0.0573729797}, {0.11164828, 0.0328419726, 0.119264126}}}},
        {"eq",
         make<EqModule>,
         eq (6, -4, 3),
         eq (-8, 9, -2).set ("eq_mf", 3000.0f),
         {{{0.231852179, 0.0971977035, -0.0841955487}, {0.232842766, 0.103163429, -0.52508221}}}},
        {"drive WARMTH",
         make<DriveModule>,
         driveModel (0, 18),
         driveModel (0, 30),
         {{{0.207547392, 0.0577283047, -0.134872624}, {0.206718567, 0.0619813423, -0.269206519}}}},
        {"drive THICK",
         make<DriveModule>,
         driveModel (1, 18),
         driveModel (1, 30),
         {{{0.265370122, 0.0729800932, -0.0646650382}, {0.265746273, 0.0800688825, -0.272948286}}}},
        {"drive CRISP",
         make<DriveModule>,
         driveModel (2, 18),
         driveModel (2, 30),
         {{{0.240235053, 0.0863829599, -0.0903060733}, {0.242287287, 0.0899192613, -0.226737005}}}},
        {"drive DIST",
         make<DriveModule>,
         driveModel (3, 18),
         driveModel (3, 30),
         {{{0.206302508, 0.0763687004, -0.054868605}, {0.210292231, 0.0844292428, -0.250963535}}}},
        {"drive MULTIBAND",
         make<DriveModule>,
         driveModel (4, 18),
         driveModel (4, 30).set ("drv_tone", -0.6f),
         {{{0.219540792, 0.0794045627, -0.143104597}, {0.212873494, 0.0803159656, -0.0894818467}}}},
        {"exciter",
         make<ExciterModule>,
         exciter (3500, 0.5f, 0.5f),
         exciter (6000, 0.9f, 0.2f),
         {{{0.250525005, 0.0824254989, -0.020946151}, {0.251530263, 0.0859310897, -0.509134667}}}},
        {"lofi linear",
         make<LofiModule>,
         lofi (11025, 8, 0, 0),
         lofi (7000, 6, 0, 0),
         {{{0.247264636, 0.0597997056, -0.0146145985}, {0.243447991, 0.0722173608, -0.336283109}}}},
        {"lofi mu-law filtered",
         make<LofiModule>,
         lofi (11025, 8, 1, 1),
         lofi (22050, 4, 1, 1),
         {{{0.244440321, 0.0524873071, -0.0411896571}, {0.241280761, 0.0649162515, -0.380044157}}}},
    };
    return table;
}

TEST (FxFingerprint, EveryModuleAndModelSoundsAsBefore)
{
    // Every form the processor has must keep the sound, the fused ones' rounding included.
    forEachVectorForm (
        [] (const char* form)
        {
            for (const auto& c : cases())
            {
                const auto got = render (c);
                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto& g = got[(size_t)ch];
                    const auto& e = c.expected[(size_t)ch];
                    // Relative to the measured level: an RMS of 0.139 allows about 1.4e-7. The
                    // slope shares this margin although it is smaller, so a slope of 0.0114 beside
                    // an RMS of 0.124 is held to roughly one part in 100000. Silent output gives a
                    // margin of zero and fails against the stored values.
                    const double tolerance = 1.0e-6 * g.rms;
                    EXPECT_NEAR (g.rms, e.rms, tolerance) << c.name << " " << ch << ", " << form;
                    EXPECT_NEAR (g.slopeRms, e.slopeRms, tolerance) << c.name << " " << ch << ", " << form;
                    EXPECT_NEAR (g.correlation, e.correlation, tolerance) << c.name << " " << ch << ", " << form;
                }
            }
        });
}

} // namespace fx_fingerprint_test
} // namespace tsr::dsp
