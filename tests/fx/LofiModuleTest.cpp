#include "FxTestSupport.h"

#include "engine/dsp/LofiModule.h"
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

namespace tsr::dsp
{
namespace lofi_module_test
{
using namespace test::fx;

constexpr double rate = 48000.0;

/** A converter at `converterHz` without jitter, fully wet, 24-bit linear unless changed. */
ParamRow converter (float converterHz)
{
    return ParamRow()
        .set ("lof_rate", converterHz)
        .set ("lof_bits", 24.0f)
        .set ("lof_jit", 0.0f)
        .set ("lof_aa", 0.0f)
        .set ("lof_law", 0.0f)
        .set ("lof_mix", 1.0f);
}

Signal runLofi (const Signal& input, const ParamRow& params, int blockSize = 512)
{
    LofiModule lofi;
    lofi.prepare (rate, 512);
    return processMono (lofi, input, params, blockSize);
}

TEST (LofiModule, DryMixPassesTheInputUnchanged)
{
    const auto input = sine (3000.0, rate, 4096, 1.5f);
    EXPECT_EQ (runLofi (input, converter (4000.0f).set ("lof_mix", 0.0f).set ("lof_bits", 2.0f)), input);
}

// A converter at the sample rate ticks on every frame boundary; each frame returns its own
// input on the 2^23-step grid, with no frame of delay, from the very first frame.
TEST (LofiModule, ConverterAtTheSampleRateQuantisesEachFrameInPlace)
{
    const auto input = sine (997.0, rate, 2000, 0.8f);
    const auto out = runLofi (input, converter ((float)rate), 300);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (out[i], std::round (input[i] * 8388608.0f) / 8388608.0f) << i;
}

// Held values sit on the quantiser's grid: multiples of 1/2 at two bits; mu-law keeps quiet
// values finer than linear at the same depth.
TEST (LofiModule, QuantiserGrids)
{
    struct Case
    {
        float input;
        float bits;
        bool muLaw;
        float expected;
        float tolerance;
    };
    constexpr std::array cases{
        Case{0.3f, 2.0f, false, 0.5f, 0.0f},           Case{0.2f, 2.0f, false, 0.0f, 0.0f},
        Case{-0.26f, 2.0f, false, -0.5f, 0.0f},        Case{0.75f, 2.0f, false, 1.0f, 0.0f},
        Case{0.25f, 2.0f, false, 0.5f, 0.0f},          Case{-0.25f, 2.0f, false, -0.5f, 0.0f},
        Case{0.01f, 8.0f, false, 0.0078125f, 0.0f},    Case{0.01f, 8.0f, true, 0.009853f, 2.0e-6f},
        Case{-0.01f, 8.0f, true, -0.009853f, 2.0e-6f}, Case{1.0f, 8.0f, true, 1.0f, 1.0e-6f},
        Case{3.0f, 8.0f, false, 1.0f, 0.0f},           Case{-3.0f, 8.0f, false, -1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // A converter at a quarter of the rate holds each value for four whole frames.
        const auto out = runLofi (
            Signal (64, c.input),
            converter ((float)rate / 4.0f).set ("lof_bits", c.bits).set ("lof_law", c.muLaw ? 1.0f : 0.0f));
        for (float y : out)
            ASSERT_NEAR (y, c.expected, c.tolerance) << c.input << " " << c.bits << " " << c.muLaw;
    }
}

TEST (LofiModule, ClipsOnlyTheConvertedPath)
{
    const auto out = runLofi (Signal (256, 2.0f), converter ((float)rate).set ("lof_mix", 0.5f));
    for (float y : out)
        EXPECT_EQ (y, 1.5f); // halfway between the dry 2.0 and the converter's 1.0
}

/** Frames at which a rising ramp's output starts a new held value. */
std::vector<int> tickFrames (const ParamRow& params, int frames)
{
    Signal ramp ((size_t)frames);
    for (int i = 0; i < frames; ++i)
        ramp[(size_t)i] = (float)i / (float)frames;
    const auto out = runLofi (ramp, params);
    std::vector<int> ticks;
    for (int i = 2; i < frames; ++i)
        if (out[(size_t)i] != out[(size_t)i - 1] && out[(size_t)i - 1] == out[(size_t)i - 2])
            ticks.push_back (i);
    return ticks;
}

// A 1 kHz converter at 48 kHz ticks every 48 frames; full jitter moves the period by up to
// ±3 %, that is between 46.6 and 49.4 frames.
TEST (LofiModule, JitterWandersTheClockByThreePercent)
{
    for (float jitter : {0.0f, 1.0f})
    {
        const auto ticks = tickFrames (converter (1000.0f).set ("lof_jit", jitter), 96000);
        ASSERT_GT (ticks.size(), 1900u);
        std::set<int> intervals;
        for (size_t i = 1; i < ticks.size(); ++i)
            intervals.insert (ticks[i] - ticks[i - 1]);
        if (jitter == 0.0f)
        {
            EXPECT_EQ (intervals, std::set<int>{48});
        }
        else
        {
            EXPECT_GE (*intervals.begin(), 46);
            EXPECT_LE (*intervals.rbegin(), 50);
            EXPECT_GE (intervals.size(), 3u);
        }
    }
}

// Above the converter's Nyquist the anti-alias pair removes what would fold back down.
TEST (LofiModule, AntiAliasFilterRemovesWhatWouldAlias)
{
    const auto input = sine (10000.0, rate, 48000, 0.5f);
    const double inputRms = rmsOf (input, 24000, 24000);
    const auto filtered = runLofi (input, converter (8000.0f).set ("lof_aa", 1.0f));
    const auto aliased = runLofi (input, converter (8000.0f));
    EXPECT_LT (rmsOf (filtered, 24000, 24000), 0.02 * inputRms);
    EXPECT_GT (rmsOf (aliased, 24000, 24000), 0.3 * inputRms);

    // At the sample rate the pair sits at 0.45 × 48 kHz: a 1 kHz tone passes whole.
    const auto tone = sine (1000.0, rate, 48000, 0.5f);
    const auto passed = runLofi (tone, converter ((float)rate).set ("lof_aa", 1.0f));
    EXPECT_NEAR (toneAmplitude (passed, 1000.0, rate, 24000, 24000), 0.5, 0.002);
}

TEST (LofiModule, HotInputStaysBounded)
{
    const auto out =
        runLofi (sine (5000.0, rate, 48000, 3.98f),
                 converter (1000.0f).set ("lof_jit", 1.0f).set ("lof_aa", 1.0f).set ("lof_mix", 0.7f), 4096);
    EXPECT_TRUE (allFinite (out));
    EXPECT_LE (peakOf (out), 3.98f);
}

/** The largest distance between two neighbouring steps of the quantiser's grid, on the way out:
    1 / steps evenly, and at full scale on the mu-law curve, (256 − 256^(1 − 1/steps)) / 255. */
double largestGridStep (float bits, bool muLaw)
{
    const double steps = std::exp2 (bits - 1.0);
    return muLaw ? (256.0 - std::pow (256.0, 1.0 - 1.0 / steps)) / 255.0 : 1.0 / steps;
}

// The clock runs in the plain form in both, so the ticks fall on the same frames. The fused form
// rounds each multiply and the add after it once in the anti-alias filters, the mix's glide and
// the hold's interpolation: about 6e-8 of a value per step, which the filters' states carry on
// for a while, so the outputs differ by a few 1e-7 of the peak. A held value that lies within
// that distance of the half-way point between two steps of the quantiser's grid is rounded to
// neighbouring steps by the two forms, until the next tick: there the outputs differ by at most
// one step of the grid (the mix and the interpolation only shrink it). The finer the grid, the
// more often a value meets a half-way point: on the mu-law curve at 20 bits, whose steps near
// full scale (1e-5) are still coarser than the filters' differences, about 5 frames in a
// thousand (each such hold lasting until the next tick); at 24 bits a step is within a few 1e-7.
TEST (LofiFusedForm, EverySettingStaysWithinItsStatedBound)
{
    if (!fusedVectorsAvailable())
        GTEST_SKIP() << "no FMA on this processor";
    struct Case
    {
        float bits, filtered, muLaw;
    };
    constexpr Case cases[]{{24, 0, 0}, {8, 0, 0},  {24, 1, 0}, {8, 1, 1}, {4, 1, 0},
                           {12, 1, 1}, {16, 1, 1}, {20, 1, 1}, {24, 1, 1}};
    constexpr double closeShare = 2.0e-6;
    for (const auto& c : cases)
        for (const auto& [converterHz, jitter, mix] :
             {std::tuple{11025.0f, 0.5f, 0.9f}, {4000.0f, 1.0f, 1.0f}, {30000.0f, 0.0f, 0.6f}})
        {
            const auto row = converter (converterHz)
                                 .set ("lof_bits", c.bits)
                                 .set ("lof_aa", c.filtered)
                                 .set ("lof_law", c.muLaw)
                                 .set ("lof_jit", jitter)
                                 .set ("lof_mix", mix);
            std::array<Signal, 2> left, right;
            for (const bool fuse : {false, true})
            {
                wideFormInput (left[fuse], right[fuse], 48000, rate);
                LofiModule lofi;
                lofi.prepare (rate, 512);
                UnfusedVectorsScope unfused;
                allowFusedVectors (fuse);
                processStereo (lofi, left[fuse], right[fuse], row, 333, rate);
            }
            const std::string what = std::to_string ((int)c.bits) + " bits, filtered " +
                                     std::to_string ((int)c.filtered) + ", mu-law " +
                                     std::to_string ((int)c.muLaw) + ", " +
                                     std::to_string ((int)converterHz) + " Hz";
            int apart = 0;
            double largest = 0.0;
            for (const auto& [fused, unfused] :
                 {std::pair{&left[1], &left[0]}, std::pair{&right[1], &right[0]}})
            {
                double peak = 0.0;
                for (const float x : *unfused)
                    peak = std::max (peak, (double)std::abs (x));
                for (size_t i = 0; i < fused->size(); ++i)
                {
                    const double d = std::abs ((double)(*fused)[i] - (double)(*unfused)[i]);
                    largest = std::max (largest, d / peak);
                    if (d > closeShare * peak)
                    {
                        ++apart;
                        EXPECT_LE (d, largestGridStep (c.bits, c.muLaw > 0.5f) + closeShare * peak) << what;
                    }
                }
            }
            std::printf ("lo-fi %s: fused within %.2g of the peak, %d frames a grid step apart\n",
                         what.c_str(), largest, apart);
            EXPECT_LE (apart, 2000) << what; // of 96000 frames
        }
}

} // namespace lofi_module_test
} // namespace tsr::dsp
