#include "FxTestSupport.h"

#include "engine/dsp/EqModule.h"
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <complex>

namespace tsr::dsp
{
namespace eq_module_test
{
using namespace test::fx;

constexpr double rate = 48000.0;
constexpr int fftOrder = 16;

/** The module's frequency response for a parameter row, from its impulse response. */
Spectrum responseOf (const ParamRow& params, double sampleRate = rate)
{
    EqModule eq;
    eq.prepare (sampleRate, 512);
    return Spectrum (processMono (eq, impulse (1 << fftOrder, 1.0f), params, 512, sampleRate), fftOrder,
                     sampleRate);
}

TEST (EqModule, FlatSettingsPassTheInputUnchanged)
{
    EqModule eq;
    eq.prepare (rate, 512);
    const auto params = ParamRow().set ("eq_lg", 0.0f).set ("eq_mg", 0.0f).set ("eq_hg", 0.0f);
    const auto input = sine (440.0, rate, 4096, 0.7f);
    EXPECT_EQ (processMono (eq, input, params, 100), input);
}

// Each band reaches its full gain where the Part places it: a shelf far beyond its corner,
// the bell at its centre; bands at 0 dB leave everything else alone.
TEST (EqModule, BandsReachTheirGainsWhereTheyAct)
{
    struct Case
    {
        const char* gainId;
        float gainDb;
        const char* freqId;
        float freqHz;
        double measuredAt;
        double expectedDb;
        double tolerance;
    };
    constexpr std::array cases{
        Case{"eq_lg", 15.0f, "eq_lf", 100.0f, 5.0, 15.0, 0.1},
        Case{"eq_lg", 15.0f, "eq_lf", 100.0f, 10000.0, 0.0, 0.05},
        Case{"eq_lg", -15.0f, "eq_lf", 300.0f, 5.0, -15.0, 0.1},
        Case{"eq_mg", 12.0f, "eq_mf", 1000.0f, 1000.0, 12.0, 0.05},
        Case{"eq_mg", -12.0f, "eq_mf", 1000.0f, 1000.0, -12.0, 0.05},
        Case{"eq_mg", 15.0f, "eq_mf", 5000.0f, 5000.0, 15.0, 0.05},
        Case{"eq_mg", 12.0f, "eq_mf", 1000.0f, 20.0, 0.0, 0.05},
        Case{"eq_hg", 15.0f, "eq_hf", 2000.0f, 23000.0, 15.0, 0.1},
        Case{"eq_hg", 15.0f, "eq_hf", 2000.0f, 50.0, 0.0, 0.05},
        Case{"eq_hg", -9.0f, "eq_hf", 4000.0f, 23500.0, -9.0, 0.1},
    };
    for (const auto& c : cases)
    {
        const auto spectrum = responseOf (ParamRow().set (c.gainId, c.gainDb).set (c.freqId, c.freqHz));
        EXPECT_NEAR (spectrum.gainDb (c.measuredAt), c.expectedDb, c.tolerance)
            << c.gainId << " " << c.gainDb << " at " << c.measuredAt;
    }
}

// The bell is the bilinear image of H(s) = (s² + k A² s + 1) / (s² + k s + 1) with
// k = 1 / (Q_eff × A), Q_eff = Q × (0.6 + 0.07 |gain|): its skirts narrow as the gain grows,
// and a cut is the exact mirror of the boost of the same size.
TEST (EqModule, MidBellBandwidthNarrowsWithGain)
{
    constexpr double centre = 1000.0;
    auto analogBellDb = [] (double gainDb, double q, double hz)
    {
        const double A = std::pow (10.0, gainDb / 40.0);
        const double k = 1.0 / (q * (0.6 + 0.07 * std::abs (gainDb)) * A);
        const double w =
            std::tan (std::numbers::pi * hz / rate) / std::tan (std::numbers::pi * centre / rate);
        const std::complex<double> s (0.0, w);
        return decibels (std::abs ((s * s + k * A * A * s + 1.0) / (s * s + k * s + 1.0)));
    };

    for (float gain : {3.0f, 12.0f, -12.0f})
    {
        for (float q : {0.3f, 0.9f, 5.0f})
        {
            const auto spectrum =
                responseOf (ParamRow().set ("eq_mg", gain).set ("eq_mf", (float)centre).set ("eq_mq", q));
            for (double hz : {250.0, 700.0, 1400.0, 4000.0})
                EXPECT_NEAR (spectrum.gainDb (hz), analogBellDb (gain, q, hz), 0.05)
                    << gain << " " << q << " " << hz;
        }
    }

    const auto boost = responseOf (ParamRow().set ("eq_mg", 12.0f).set ("eq_mf", 2000.0f));
    const auto cut = responseOf (ParamRow().set ("eq_mg", -12.0f).set ("eq_mf", 2000.0f));
    for (double hz : {500.0, 1500.0, 2000.0, 3000.0, 9000.0})
        EXPECT_NEAR (boost.gainDb (hz) + cut.gainDb (hz), 0.0, 0.02) << hz;
}

TEST (EqModule, HighFrequencyIsHeldBelowNyquist)
{
    constexpr double lowRate = 32000.0;
    const auto asked = responseOf (ParamRow().set ("eq_hg", 12.0f).set ("eq_hf", 18000.0f), lowRate);
    const auto held = responseOf (ParamRow().set ("eq_hg", 12.0f).set ("eq_hf", 15840.0f), lowRate);
    for (double hz : {1000.0, 8000.0, 14000.0, 15800.0})
        EXPECT_NEAR (asked.gainDb (hz), held.gainDb (hz), 1.0e-3) << hz;
}

// The first block after a reset uses the parameters at once; later changes glide.
TEST (EqModule, FirstBlockAfterResetSnapsLaterChangesGlide)
{
    const auto boosted = ParamRow().set ("eq_mg", 15.0f).set ("eq_lg", -10.0f);
    const auto input = sine (1000.0, rate, 2048, 0.3f);

    EqModule fresh;
    fresh.prepare (rate, 512);
    const auto expected = processMono (fresh, input, boosted);

    EqModule used;
    used.prepare (rate, 512);
    processMono (used, input, ParamRow());
    used.reset();
    EXPECT_EQ (processMono (used, input, boosted), expected);

    EqModule gliding;
    gliding.prepare (rate, 512);
    processMono (gliding, input, ParamRow());
    const auto glided = processMono (gliding, input, boosted);
    EXPECT_LT (peakOf (Signal (glided.begin(), glided.begin() + 64)), 0.5f * peakOf (expected));
    EXPECT_NEAR (peakOf (glided, 1024), peakOf (expected, 1024), 0.01f);
}

TEST (EqModule, ExtremeSettingsAndHotInputStayBounded)
{
    EqModule eq;
    eq.prepare (rate, 4096);
    const auto params = ParamRow()
                            .set ("eq_lg", 15.0f)
                            .set ("eq_lf", 30.0f)
                            .set ("eq_mg", 15.0f)
                            .set ("eq_mq", 5.0f)
                            .set ("eq_mf", 8000.0f)
                            .set ("eq_hg", 15.0f)
                            .set ("eq_hf", 18000.0f);
    const auto out = processMono (eq, sine (8000.0, rate, 48000, 3.98f), params, 4096);
    EXPECT_TRUE (allFinite (out));
    EXPECT_LT (peakOf (out), 3.98f * 20.0f);
}

// The pipelined 256-bit form, which runs while the controls rest, gives the plain form's bits:
// every control moves now and then, glides (the coefficients change every 16 frames) and comes
// to rest, in blocks of every length down to one frame, which the pipeline takes in and lets out
// again within the call.
TEST (EqWideForm, PipelinedBandsGiveThePlainBits)
{
    if (!wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";
    const auto render = [] (Signal& left, Signal& right)
    {
        EqModule eq;
        eq.prepare (rate, 512);
        test::AudioThreadGuard guard;
        for (int start = 0, block = 0; start < (int)left.size(); ++block)
        {
            const float u = (float)((block / 150) % 11) / 10.0f;
            const auto row = ParamRow()
                                 .set ("eq_lg", -15.0f + 30.0f * u)
                                 .set ("eq_lf", 30.0f + 570.0f * u)
                                 .set ("eq_mg", 15.0f - 30.0f * u)
                                 .set ("eq_mf", 8000.0f - 7800.0f * u)
                                 .set ("eq_mq", 0.3f + 4.7f * u)
                                 .set ("eq_hg", (block / 150) % 3 == 0 ? 0.0f : 12.0f * u)
                                 .set ("eq_hf", 2000.0f + 14000.0f * u);
            const int n = std::min (1 + (block * 37) % 90, (int)left.size() - start);
            eq.process (left.data() + start, right.data() + start, n, row.data(), nullptr);
            start += n;
        }
    };
    Signal wideLeft, wideRight;
    wideFormInput (wideLeft, wideRight, 60000);
    Signal narrowLeft = wideLeft, narrowRight = wideRight;
    {
        UnfusedVectorsScope unfused;
        render (wideLeft, wideRight);
    }
    {
        NarrowVectorsScope narrow;
        render (narrowLeft, narrowRight);
    }
    expectSameBits (wideLeft, narrowLeft, "left");
    expectSameBits (wideRight, narrowRight, "right");
}

// The fused form rounds each multiply and the add after it once instead of twice. Each band's
// two states carry those roundings (about 6e-8 of a value each) from sample to sample, the
// differences die away with the band's own response, and three bands in series add theirs:
// the outputs differ by a few 1e-7 of the peak, most where a narrow, deep bell rings longest.
TEST (EqFusedForm, EverySettingStaysWithinItsStatedBound)
{
    const auto row = [] (float low, float lowHz, float mid, float midHz, float q, float high, float highHz)
    {
        return ParamRow()
            .set ("eq_lg", low)
            .set ("eq_lf", lowHz)
            .set ("eq_mg", mid)
            .set ("eq_mf", midHz)
            .set ("eq_mq", q)
            .set ("eq_hg", high)
            .set ("eq_hf", highHz);
    };
    const double difference =
        fusedFormDifference<EqModule> ({row (6.0f, 120.0f, -4.0f, 900.0f, 1.0f, 3.0f, 6000.0f),
                                        row (-12.0f, 40.0f, 12.0f, 3000.0f, 8.0f, -9.0f, 14000.0f),
                                        row (12.0f, 300.0f, -12.0f, 200.0f, 4.0f, 12.0f, 2500.0f)});
    std::printf ("eq: fused within %.2g of the peak\n", difference);
    EXPECT_LE (difference, 2.0e-6);
}

} // namespace eq_module_test
} // namespace tsr::dsp
