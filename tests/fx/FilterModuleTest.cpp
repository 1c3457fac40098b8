#include "FilterRows.h"
#include "FxTestSupport.h"

#include "engine/dsp/FilterModule.h"
#include "engine/dsp/FxOversampler.h"

#include <gtest/gtest.h>

#include <complex>

namespace tsr::dsp
{
namespace filter_module_test
{
using namespace test::fx;

constexpr double rate = 48000.0;
constexpr int fftOrder = 17;

Signal runFilter (const Signal& input, const ParamRow& params, double sampleRate = rate, float offset = 0.0f,
                  int blockSize = 512)
{
    FilterModule module;
    module.prepare (sampleRate, 512);
    return processMono (module, input, params, blockSize, sampleRate, offset);
}

/** Response of a filter setting from a small impulse, which keeps the saturating stages in
    their linear range. */
Spectrum responseOf (const ParamRow& params)
{
    constexpr float height = 0.001f;
    auto out = runFilter (impulse (1 << fftOrder, height), params);
    for (auto& x : out)
        x /= height;
    return Spectrum (out, fftOrder, rate);
}

/** Bilinear image, at four times the rate, of the analog prototype with the given transfer
    function of w = frequency / cutoff (prewarped). */
template <typename Prototype>
double prototypeDb (double hz, double cutoff, Prototype&& h)
{
    const double fs4 = 4.0 * rate;
    const double w = std::tan (std::numbers::pi * hz / fs4) / std::tan (std::numbers::pi * cutoff / fs4);
    return decibels (std::abs (h (std::complex<double> (0.0, w))));
}

// A quiet 1 kHz sine through LP24 wide open, without drive or resonance, comes out at unity,
// delayed by the oversampler's latency plus the ladder's own group delay (four poles at
// 20 kHz: 4 / (2π × 20000) s).
TEST (FilterModule, OpenLadderIsAUnityPathDelayedByTheOversampler)
{
    constexpr double hz = 1000.0;
    const auto input = sine (hz, rate, 24000, 0.05f);
    const auto out = runFilter (input, filter (LP24, 20000.0f));
    EXPECT_NEAR (decibels (toneAmplitude (out, hz, rate, 12000, 12000) / 0.05), 0.0, 0.05);

    const double ladderDelay = 4.0 / (2.0 * std::numbers::pi * 20000.0) * rate;
    const double expectedDelay = makeFxOversampler (512)->getLatencyInSamples() + ladderDelay;
    double best = 0.0, bestError = 1.0e9;
    for (double delay = 0.0; delay < 20.0; delay += 0.01)
    {
        double error = 0.0;
        for (int i = 12000; i < 13000; ++i)
        {
            const double shifted = 0.05 * std::sin (2.0 * std::numbers::pi * hz * (i - delay) / rate);
            error += std::pow (out[(size_t)i] - shifted, 2.0);
        }
        if (error < bestError)
        {
            bestError = error;
            best = delay;
        }
    }
    EXPECT_NEAR (best, expectedDelay, 0.3);
}

// Without resonance the ladder is four one-poles at the cutoff: 12 dB down there and 24 dB per
// octave beyond. At full resonance the feedback is k = 3.90 with an input compensation of
// 2.95: the pass band sits at 2.95 / 4.90 (-4.4 dB) and the peak at the cutoff at
// 2.95 / 4 / (1 - k / 4), about +29.5 dB.
TEST (FilterModule, LadderCornerAndResonance)
{
    const auto plain = responseOf (filter (LP24, 1000.0f));
    auto fourPoles = [] (std::complex<double> s) { return 1.0 / std::pow (1.0 + s, 4.0); };
    for (double hz : {100.0, 500.0, 1000.0, 2000.0, 4000.0})
        EXPECT_NEAR (plain.gainDb (hz), prototypeDb (hz, 1000.0, fourPoles), 0.1) << hz;

    const double P = std::pow (10.0, 2.3);
    const double k = (P - 1.0) / (0.25 * P + 1.0);
    const double comp = 1.0 + 0.5 * k;
    EXPECT_NEAR (k, 3.90, 0.005);
    EXPECT_NEAR (comp, 2.95, 0.005);

    const auto resonant = responseOf (filter (LP24, 1000.0f, 1.0f));
    auto ladder = [&] (std::complex<double> s) { return comp * fourPoles (s) / (1.0 + k * fourPoles (s)); };
    for (double hz : {30.0, 500.0, 900.0, 1000.0, 1100.0, 3000.0})
        EXPECT_NEAR (resonant.gainDb (hz), prototypeDb (hz, 1000.0, ladder), 0.3) << hz;
    EXPECT_NEAR (resonant.peakFrequency (500.0, 2000.0), 1000.0, 10.0);
    EXPECT_NEAR (resonant.gainDb (1000.0), 29.5, 0.5);
}

// The 12 dB types are one state-variable filter with Q 0.5 at resonance 0 (6 dB down at the
// cutoff for all three outputs) and Q about 25 at full resonance; HP24 is a fourth-order
// Butterworth at resonance 0 (3 dB down at the cutoff).
TEST (FilterModule, StateVariableTypesFollowTheirPrototypes)
{
    struct Case
    {
        int type;
        float resonance;
    };
    constexpr std::array cases{Case{LP12, 0.0f}, Case{BP12, 0.0f}, Case{HP12, 0.0f},
                               Case{HP24, 0.0f}, Case{LP12, 1.0f}, Case{BP12, 0.6f},
                               Case{HP12, 0.3f}, Case{HP24, 0.5f}, Case{7, 0.0f}};
    constexpr double corner = 2000.0;
    for (const auto& c : cases)
    {
        const double k = 2.0 * std::pow (10.0, -1.7 * c.resonance);
        auto prototype = [&] (std::complex<double> s)
        {
            const auto d = s * s + k * s + 1.0;
            if (c.type == LP12)
                return 1.0 / d;
            if (c.type == BP12)
                return s / d;
            if (c.type == HP24)
            {
                const double kB = 0.7653452 * std::pow (10.0, -1.15 * c.resonance);
                return (s * s / (s * s + 1.8477458 * s + 1.0)) * (s * s / (s * s + kB * s + 1.0));
            }
            return s * s / d; // HP12, and any unknown type
        };
        const auto spectrum = responseOf (filter (c.type, (float)corner, c.resonance));
        for (double hz : {250.0, 1000.0, 2000.0, 4000.0, 12000.0})
            EXPECT_NEAR (spectrum.gainDb (hz), prototypeDb (hz, corner, prototype), 0.15)
                << c.type << " " << c.resonance << " " << hz;
    }
}

// CRUNCH and DIST feed the ladder half the signal and make it up afterwards, so at drive 0
// its level hardly moves; the 12 dB and HP24 types take no input gain and come out 6 dB
// hotter. The CRUNCH curve's slope at its operating point (1 - tanh² 0.12) costs 0.12 dB.
TEST (FilterModule, DriveModesAtZeroDriveKeepTheLadderLevel)
{
    struct Case
    {
        int type;
        int mode;
        double expectedDb;
    };
    constexpr std::array cases{
        Case{LP24, WARM, 0.0},    Case{LP24, CRUNCH, -0.12}, Case{LP24, DIST, 0.0},  Case{LP12, WARM, -0.02},
        Case{LP12, CRUNCH, 5.90}, Case{LP12, DIST, 6.00},    Case{HP24, DIST, 6.02},
    };
    constexpr double hz = 300.0;
    for (const auto& c : cases)
    {
        const float cutoff = c.type == HP24 ? 20.0f : 20000.0f;
        const auto out = runFilter (sine (hz, rate, 48000, 0.02f), filter (c.type, cutoff, 0.0f, c.mode));
        EXPECT_NEAR (decibels (toneAmplitude (out, hz, rate, 24000, 24000) / 0.02), c.expectedDb, 0.1)
            << c.type << " " << c.mode;
    }
}

TEST (FilterModule, CutoffLimits)
{
    const auto noise = []
    {
        Signal s (8192);
        juce::Random random (7);
        for (auto& x : s)
            x = random.nextFloat() - 0.5f;
        return s;
    }();
    auto same = [] (const Signal& a, const Signal& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs (a[i] - b[i]) > 1.0e-4f)
                return false;
        return true;
    };

    // 0.47 × 32000 = 15040 Hz is the highest cutoff at 32 kHz; at 44.1 kHz 20000 Hz stays.
    EXPECT_TRUE (same (runFilter (noise, filter (LP24, 20000.0f), 32000.0),
                       runFilter (noise, filter (LP24, 15040.0f), 32000.0)));
    EXPECT_FALSE (same (runFilter (noise, filter (LP24, 20000.0f), 44100.0),
                        runFilter (noise, filter (LP24, 19000.0f), 44100.0)));

    // A negative offset may push the cutoff down to 16 Hz and no further.
    const float to16 = (float)std::log2 (16.0 / 20.0);
    EXPECT_TRUE (same (runFilter (noise, filter (LP12, 20.0f), rate, -20.0f),
                       runFilter (noise, filter (LP12, 20.0f), rate, to16)));
    EXPECT_TRUE (same (runFilter (noise, filter (LP12, 1000.0f), rate, 1.0f),
                       runFilter (noise, filter (LP12, 2000.0f), rate)));
}

// After a reset the first block filters at the new cutoff at once; a later jump from 100 Hz to
// 10 kHz glides in octaves with a 4 ms time constant: 5 ms after the change a 5 kHz tone is
// still held down, 25 ms after it passes as it does at a settled 10 kHz.
TEST (FilterModule, FirstBlockSnapsLaterCutoffChangesGlide)
{
    const auto tone = sine (5000.0, rate, 9600, 0.1f);
    const auto settled = runFilter (tone, filter (LP24, 10000.0f));
    const double settledLevel = toneAmplitude (settled, 5000.0, rate, 4800, 480);

    FilterModule module;
    module.prepare (rate, 512);
    auto dark = tone;
    processMono (module, dark, filter (LP24, 100.0f));
    module.reset();
    const auto snapped = processMono (module, tone, filter (LP24, 10000.0f));
    EXPECT_NEAR (toneAmplitude (snapped, 5000.0, rate, 480, 480),
                 toneAmplitude (settled, 5000.0, rate, 480, 480), 0.002);

    FilterModule gliding;
    gliding.prepare (rate, 512);
    Signal first (tone.begin(), tone.begin() + 4800), second (tone.begin() + 4800, tone.end());
    processMono (gliding, first, filter (LP24, 100.0f));
    const auto opened = processMono (gliding, second, filter (LP24, 10000.0f), 4800);
    EXPECT_LT (toneAmplitude (opened, 5000.0, rate, 0, 240), 0.3 * settledLevel);
    EXPECT_NEAR (toneAmplitude (opened, 5000.0, rate, 1200, 480), settledLevel, 0.05 * settledLevel);
}

// Full resonance and a +12 dBFS input, in every type and drive mode at both ends of the drive:
// the saturating stages keep everything finite and bounded.
TEST (FilterModule, FullResonanceAndHotInputStayBounded)
{
    Signal input = sine (180.0, rate, 24000, 3.98f);
    for (size_t i = 0; i < input.size(); i += 1000)
        input[i] = -3.98f;
    for (int type = LP24; type <= HP24; ++type)
        for (int mode = WARM; mode <= DIST; ++mode)
            for (float drive : {0.0f, 1.0f})
            {
                const auto out =
                    runFilter (input, filter (type, 400.0f, 1.0f, mode, drive), rate, 0.0f, 4096);
                EXPECT_TRUE (allFinite (out)) << type << " " << mode << " " << drive;
                EXPECT_LT (peakOf (out), 40.0f) << type << " " << mode << " " << drive;
            }
}

// The CRUNCH operating point adds an offset that the 8 Hz blocker removes: silence comes
// back as silence once it has settled.
TEST (FilterModule, SilenceInSilenceOut)
{
    for (int type = LP24; type <= HP24; ++type)
        for (int mode = WARM; mode <= DIST; ++mode)
        {
            const auto out = runFilter (Signal (48000, 0.0f), filter (type, 1000.0f, 0.7f, mode, 0.8f));
            EXPECT_LT (peakOf (out, 43200), 1.0e-5f) << type << " " << mode;
        }
}

// The fused form rounds each multiply-add once instead of twice (half a float step apart at
// most) in the filters, the drive stages and the oversampler (both ways in LP24 and LP12 WARM,
// down elsewhere), and the recursions carry those differences on for as long as they ring. The
// ladder and the high-passes stay within 2e-6 of the output's peak (largest seen 9.4e-7,
// HP24); LP12 and BP12 put out the resonating integrators themselves, Q up to 25 with a
// saturating band-pass, and stay within 1e-5 (largest seen 3.5e-6, LP12 CRUNCH). Every type in
// every mode, with the cutoff, resonance and drive moving between rows.
TEST (FilterFusedForm, EveryTypeAndModeStaysWithinItsStatedBound)
{
    for (int type = LP24; type <= HP24; ++type)
        for (int mode = WARM; mode <= DIST; ++mode)
        {
            const double difference = fusedFormDifference<FilterModule> (
                {filter (type, 300.0f, 0.9f, mode, 0.7f), filter (type, 2500.0f, 0.3f, mode, 0.2f),
                 filter (type, 9000.0f, 1.0f, mode, 1.0f), filter (type, 60.0f, 0.6f, mode, 0.0f)});
            std::printf ("filter type %d mode %d: fused within %.2g of the peak\n", type, mode, difference);
            EXPECT_LE (difference, type == LP12 || type == BP12 ? 1.0e-5 : 2.0e-6)
                << "type " << type << " mode " << mode;
        }
}

} // namespace filter_module_test
} // namespace tsr::dsp
