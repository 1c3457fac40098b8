#include "FxTestSupport.h"

#include "engine/dsp/DriveModule.h"
#include "engine/dsp/FxOversampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tsr::dsp
{
namespace drive_module_test
{
using namespace test::fx;

constexpr double rate = 48000.0;
constexpr int frames = 48000;

enum Model
{
    WARMTH,
    THICK,
    CRISP,
    DIST,
    MULTIBAND
};

ParamRow drive (int model, float amountDb, float response = 0.0f, float tone = 0.0f, float mix = 1.0f)
{
    return ParamRow()
        .set ("drv_model", (float)model)
        .set ("drv_amt", amountDb)
        .set ("drv_bias", response)
        .set ("drv_tone", tone)
        .set ("drv_out", 0.0f)
        .set ("drv_mix", mix);
}

Signal runDrive (const Signal& input, const ParamRow& params, int blockSize = 512)
{
    DriveModule module;
    module.prepare (rate, 512);
    return processMono (module, input, params, blockSize);
}

double levelDb (const Signal& out, const Signal& in)
{
    return decibels (rmsOf (out, frames / 2, frames / 2) / rmsOf (in, frames / 2, frames / 2));
}

/** The input through the module's oversampler alone, up and down, block by block. */
Signal throughOversampler (const Signal& input, int blockSize = 512, VectorForm upForm = VectorForm::plain,
                           VectorForm downForm = VectorForm::plain)
{
    auto oversampler = makeFxOversampler (blockSize);
    Signal left = input, right = input;
    for (size_t start = 0; start < input.size(); start += (size_t)blockSize)
    {
        float* io[]{left.data() + start, right.data() + start};
        juce::dsp::AudioBlock<float> block (io, 2, std::min ((size_t)blockSize, input.size() - start));
        oversampler->processSamplesUp (block, upForm);
        oversampler->processSamplesDown (block, downForm);
    }
    return left;
}

// The dry share is mixed at the oversampled rate, so with mix 0 the output is the input as the
// oversampler alone returns it, sample for sample. In the fused forms the drive runs the
// oversampler fused, apart from MULTIBAND's way up.
TEST (DriveModule, ZeroMixReturnsTheOversampledDryExactly)
{
    const auto input = sine (440.0, rate, 8192, 0.9f);
    forEachVectorForm (
        [&] (const char* form)
        {
            const VectorForm sampling = useFusedVectors() ? VectorForm::fused : VectorForm::plain;
            for (int model = WARMTH; model <= MULTIBAND; ++model)
            {
                const auto expected =
                    throughOversampler (input, 512, model == MULTIBAND ? VectorForm::plain : sampling, sampling);
                EXPECT_EQ (runDrive (input, drive (model, 36.0f, 0.0f, 0.5f, 0.0f)), expected) << model << ", " << form;
            }
        });
}

// A near-linear setting (0 dB drive, response 1, a quiet impulse) blended half and half: when
// the dry and wet paths line up, their magnitudes add at every frequency, |M| = (|D| + |W|) / 2.
// A dry path that is merely delayed cannot follow the oversampler's phase and notched the top
// by 10 dB and more. The models whose own filters turn the phase (THICK's upper path,
// MULTIBAND's crossovers) are left out: their blend is meant to colour; so is the band below
// 1 kHz, where the wet path's DC blocker, bell and low split turn the phase on their own.
TEST (DriveModule, HalfMixAddsDryAndWetInPhaseAcrossTheBand)
{
    constexpr int order = 14;
    const auto input = impulse (1 << order, 0.01f);
    const Signal silence (input.size(), 0.0f);
    auto decibelsToGain = [] (double db) { return std::pow (10.0, db / 20.0); };
    for (int model : {WARMTH, CRISP, DIST})
    {
        // The curves' operating points settle from reset in both runs alike; the difference
        // leaves the impulse response.
        auto responseAt = [&] (float mix)
        {
            const auto params = drive (model, 0.0f, 1.0f, 0.0f, mix);
            auto out = runDrive (input, params);
            const auto rest = runDrive (silence, params);
            for (size_t i = 0; i < out.size(); ++i)
                out[i] -= rest[i];
            return Spectrum (out, order, rate);
        };
        const auto dry = responseAt (0.0f), wet = responseAt (1.0f), half = responseAt (0.5f);
        for (double hz = 1000.0; hz <= 20000.0; hz *= 1.01)
        {
            ASSERT_NEAR (dry.gainDb (hz), decibels (0.01), 0.01) << model << " " << hz;
            const double inPhase =
                (decibelsToGain (dry.gainDb (hz)) + decibelsToGain (wet.gainDb (hz))) / 2.0;
            ASSERT_NEAR (half.gainDb (hz), decibels (inPhase), 0.25) << model << " " << hz;
        }
    }
}

TEST (DriveModule, LevelCompensationHoldsMinusTwelveDbfs)
{
    const auto input = sine (1000.0, rate, frames, 0.25f);
    for (int model = WARMTH; model <= MULTIBAND; ++model)
        for (float amount : {0.0f, 12.0f, 24.0f, 36.0f})
            EXPECT_NEAR (levelDb (runDrive (input, drive (model, amount)), input), 0.0, 2.0)
                << model << " " << amount;
}

// With response 0 a steady -12 dBFS sine is normalised by exactly 1, so it makes no difference
// whether the normaliser is used at all.
TEST (DriveModule, MinusTwelveDbfsIsTheNormalisersFixedPoint)
{
    const auto input = sine (1000.0, rate, frames, 0.25f);
    for (int model = WARMTH; model <= MULTIBAND; ++model)
    {
        const auto normalised = runDrive (input, drive (model, 18.0f, 0.0f));
        const auto untouched = runDrive (input, drive (model, 18.0f, 1.0f));
        EXPECT_NEAR (levelDb (normalised, input), levelDb (untouched, input), 0.05) << model;
    }
}

// Response 1 leaves a quiet signal quiet, so the curve stays nearly linear and the output
// follows the input; response 0 lifts it (by at most 18 dB) into the curve, and the
// distortion shows as a third harmonic.
TEST (DriveModule, ResponseDecidesWhetherQuietMaterialDistorts)
{
    const auto quiet = sine (500.0, rate, frames, 0.01f);
    const auto quieter = sine (500.0, rate, frames, 0.001f);
    auto thirdRelativeDb = [] (const Signal& out)
    {
        return decibels (toneAmplitude (out, 1500.0, rate, frames / 2, frames / 2) /
                         toneAmplitude (out, 500.0, rate, frames / 2, frames / 2));
    };

    const auto linear = runDrive (quiet, drive (DIST, 0.0f, 1.0f));
    EXPECT_NEAR (levelDb (linear, quiet) - levelDb (runDrive (quieter, drive (DIST, 0.0f, 1.0f)), quieter),
                 0.0, 0.1);
    EXPECT_LT (thirdRelativeDb (linear), -60.0);

    const auto lifted = runDrive (quiet, drive (DIST, 12.0f, 0.0f));
    EXPECT_GT (thirdRelativeDb (lifted),
               thirdRelativeDb (runDrive (quiet, drive (DIST, 12.0f, 1.0f))) + 20.0);
}

// TONE tilts the result by ±4 dB around 800 Hz in every model but MULTIBAND: a one-pole split
// at 800 Hz, highs times 10^(C/5), lows times 10^(-C/5).
TEST (DriveModule, ToneTiltsAroundEightHundredHertz)
{
    auto tiltDb = [] (double hz, double tone)
    {
        const std::complex<double> w (0.0, hz / 800.0);
        return decibels (
            std::abs ((std::pow (10.0, -tone / 5.0) + std::pow (10.0, tone / 5.0) * w) / (1.0 + w)));
    };
    constexpr std::array<std::pair<double, float>, 6> cases{
        {{20000.0, 1.0f}, {20000.0, -1.0f}, {40.0, 1.0f}, {40.0, -1.0f}, {800.0, 1.0f}, {2000.0, -0.5f}}};
    for (int model : {WARMTH, THICK, CRISP, DIST})
        for (const auto& [hz, tone] : cases)
        {
            const auto input = sine (hz, rate, frames, 0.001f);
            const auto tilted = runDrive (input, drive (model, 0.0f, 1.0f, tone));
            const auto flat = runDrive (input, drive (model, 0.0f, 1.0f, 0.0f));
            const double change = decibels (toneAmplitude (tilted, hz, rate, frames / 2, frames / 2) /
                                            toneAmplitude (flat, hz, rate, frames / 2, frames / 2));
            EXPECT_NEAR (change, tiltDb (hz, tone), 0.1) << model << " " << hz << " " << tone;
        }
    EXPECT_NEAR (tiltDb (1.0e6, 1.0), 4.0, 1.0e-3);
}

// The wet path is late by the oversampler's latency and nothing more; the dry copy of the mix
// is not delayed to match.
TEST (DriveModule, WetPathIsDelayedByTheOversampler)
{
    constexpr double hz = 1000.0;
    const auto input = sine (hz, rate, frames, 0.01f);
    const auto out = runDrive (input, drive (WARMTH, 0.0f, 1.0f));
    const auto reference = sine (hz, rate, frames, 1.0f);

    // Phase of the output against the input at 1 kHz, as a delay in samples.
    auto phaseOf = [&] (const Signal& s)
    {
        std::complex<double> sum{};
        for (int i = frames / 2; i < frames; ++i)
            sum += (double)s[(size_t)i] * std::polar (1.0, -2.0 * std::numbers::pi * hz * i / rate);
        return std::arg (sum);
    };
    double delay = (phaseOf (reference) - phaseOf (out)) / (2.0 * std::numbers::pi * hz) * rate;
    const double period = rate / hz;
    delay = std::fmod (delay + period, period);
    EXPECT_NEAR (delay, makeFxOversampler (512)->getLatencyInSamples(), 0.5);
}

TEST (DriveModule, FirstBlockAfterResetSnaps)
{
    const auto input = sine (300.0, rate, 4096, 0.5f);
    const auto params = drive (THICK, 30.0f, 0.2f, 0.4f, 0.8f).set ("drv_out", -6.0f);
    const auto expected = runDrive (input, params);

    DriveModule module;
    module.prepare (rate, 512);
    processMono (module, input, drive (DIST, 0.0f));
    module.reset();
    const auto out = processMono (module, input, params);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (out[i], expected[i], 1.0e-6f) << i;
}

// Full drive, +12 dBFS and clicks, in every model at both ends of the response: nothing
// blows up.
TEST (DriveModule, HotInputStaysBounded)
{
    Signal input = sine (2500.0, rate, frames, 3.98f);
    for (size_t i = 0; i < input.size(); i += 777)
        input[i] = -input[i];
    for (int model = WARMTH; model <= MULTIBAND; ++model)
        for (float response : {0.0f, 1.0f})
        {
            const auto out =
                runDrive (input, drive (model, 36.0f, response, 1.0f).set ("drv_out", 6.0f), 4096);
            EXPECT_TRUE (allFinite (out)) << model;
            EXPECT_LT (peakOf (out), 10.0f * 3.98f) << model << " " << response;
        }
}

// CRISP's attack measure leaves out the logarithm where the clamp alone decides. Against the
// whole formula (2.5 log10 of the ratio, clamped to 0..1) on every float from 2.52 to 3, a
// sweep from there to infinity and one below, and NaN: the same bits, with this platform's
// own logarithm, or within log10AboveOne's range the one the measure takes (its own test
// holds it to the exact logarithm).
TEST (DriveModule, CrispTransientLeavesOutOnlyLogarithmsTheClampDecides)
{
    const auto whole = [] (float ratio)
    {
        const float log = ratio > 1.0f && ratio < 2.8284271f ? log10AboveOne (ratio)
                                                              : std::log10 (std::max (ratio, 1.0e-9f));
        return std::clamp (2.5f * log, 0.0f, 1.0f);
    };
    const auto expectSame = [&] (float ratio)
    {
        ASSERT_EQ (std::bit_cast<std::uint32_t> (crispTransient (ratio)), std::bit_cast<std::uint32_t> (whole (ratio)))
            << ratio;
    };
    for (float ratio = 2.52f; ratio <= 3.0f; ratio = std::nextafter (ratio, 4.0f))
        expectSame (ratio);
    for (float ratio = 3.0f; ratio < std::numeric_limits<float>::max() / 1.01f; ratio *= 1.01f)
        expectSame (ratio);
    expectSame (std::numeric_limits<float>::max());
    expectSame (std::numeric_limits<float>::infinity());
    for (float ratio = 1.0e-12f; ratio < 2.52f; ratio *= 1.0001f)
        expectSame (ratio);
    expectSame (0.0f);
    expectSame (1.0f);
    EXPECT_TRUE (std::isnan (crispTransient (std::numeric_limits<float>::quiet_NaN())));
}

} // namespace drive_module_test
} // namespace tsr::dsp
