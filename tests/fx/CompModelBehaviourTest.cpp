#include "CompTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tsr::dsp
{
namespace
{
using namespace test::fx;

constexpr std::array allModels{CompModule::glue, CompModule::punch, CompModule::density, CompModule::crisp,
                               CompModule::character};

double toneGainDb (const Signal& in, const Signal& out, double hz, int from, int count)
{
    return decibels (toneAmplitude (out, hz, compRate, from, count) /
                     toneAmplitude (in, hz, compRate, from, count));
}

// A −40 dBFS tone sits 17 dB under DENSITY's −23 dB threshold at amount 0.5: it is lifted by the
// full 6 dB (0.375 × 17 dB, limited to 6). CHARACTER, under its threshold too, leaves it at unity.
TEST (CompModels, DensityLiftsQuietMaterial)
{
    struct Case
    {
        int model;
        double gainDb;
    };
    constexpr std::array cases{Case{CompModule::density, 6.0}, Case{CompModule::character, 0.0}};
    const Signal tone = sine (1000.0, compRate, 96000, 0.01f);
    for (const auto& c : cases)
    {
        auto comp = preparedComp();
        const Signal out = processMono (*comp, tone, compRow ({c.model, 0, 0.5f}));
        EXPECT_NEAR (toneGainDb (tone, out, 1000.0, 48000, 48000), c.gainDb, 0.1) << "model " << c.model;
    }
}

// CRISP lifts the mids of an onset (up to 1.6 × in the 0.8 to 2 kHz band at amount 1) well
// above what the steady tone gets later (the ripple of a held tone keeps a little of the lift);
// the tone is below the threshold throughout.
TEST (CompModels, CrispLiftsOnsets)
{
    Signal tone = sine (1200.0, compRate, 24000, 0.01f);
    auto comp = preparedComp();
    const Signal out = processMono (*comp, tone, compRow ({CompModule::crisp, 0, 1.0f}));
    const float onsetPeak = peakOf (Signal (out.begin(), out.begin() + 240));
    EXPECT_GT (onsetPeak, 1.2f * 0.01f);
    EXPECT_GT (onsetPeak, 1.1f * peakOf (out, 12000));
    EXPECT_EQ (comp->getGainReduction(), 0.0f);
}

// CHARACTER's harmonics and top roll-off grow with the reduction: a loud tone leaves with a
// strong second harmonic and a darker 15 kHz partial, a quiet one is clean and open.
TEST (CompModels, CharacterColoursWithTheReduction)
{
    const auto measure = [] (float peak)
    {
        Signal in = sine (1000.0, compRate, 48000, peak);
        const Signal top = sine (15000.0, compRate, 48000, peak * 0.05f);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] += top[i];
        auto comp = preparedComp();
        const Signal out = processMono (*comp, in, compRow ({CompModule::character, 0, 0.4f}));
        const double fundamental = toneAmplitude (out, 1000.0, compRate, 24000, 24000);
        return std::pair{decibels (toneAmplitude (out, 2000.0, compRate, 24000, 24000) / fundamental),
                         decibels (toneAmplitude (out, 15000.0, compRate, 24000, 24000) / fundamental)};
    };
    const auto [quietSecond, quietTop] = measure (0.01f);
    const auto [loudSecond, loudTop] = measure (1.0f);
    EXPECT_LT (quietSecond, -90.0);
    EXPECT_GT (loudSecond, -50.0);
    EXPECT_LT (loudTop, quietTop - 3.0);
}

// PUNCH at amount 0 drives by −6 dB and compensates by drive^−0.6 ≈ 1.51: under the threshold
// the net gain is 0.4 × −6 dB.
TEST (CompModels, PunchDriveAndCompensation)
{
    const Signal tone = sine (1000.0, compRate, 48000, 0.01f);
    auto comp = preparedComp();
    const Signal out = processMono (*comp, tone, compRow ({CompModule::punch, 0, 0.0f}));
    EXPECT_NEAR (toneGainDb (tone, out, 1000.0, 24000, 24000), 0.4 * -6.0, 0.01);
    EXPECT_EQ (comp->getGainReduction(), 0.0f);
}

// Silence: no reduction in any model, DENSITY adds no lift, nothing comes out.
TEST (CompModels, SilenceStaysSilentWithoutReduction)
{
    for (const int model : allModels)
    {
        auto comp = preparedComp();
        Signal silence ((size_t)48000, 0.0f);
        const Signal out = processMono (*comp, silence, compRow ({model, 4, 1.0f, 1.0f, 24.0f}));
        EXPECT_EQ (comp->getGainReduction(), 0.0f) << "model " << model;
        EXPECT_EQ (peakOf (out), 0.0f) << "model " << model;
    }
}

/*  Model change mid-stream:

        block   ... model A, loud key, deep reduction | model B, same key
        gain                         ________________ |/ starts again from 0 dB

    The new model's first sample shows no more reduction than a fresh module's would. */
TEST (CompModels, ChangingModelStartsFromZeroReduction)
{
    const Signal key = nyquistKey (96000, 1.0f, 0, 96000);
    for (const int from : allModels)
        for (const int to : allModels)
        {
            if (from == to)
                continue;
            const auto firstReduction = [&] (bool warmed)
            {
                auto comp = preparedComp();
                if (warmed)
                {
                    Signal l = key, r = key;
                    processStereo (*comp, l, r, compRow ({from, 3, 1.0f}));
                    EXPECT_GT (comp->getGainReduction(), 3.0f) << "model " << from;
                }
                return reductionTrace (*comp, compRow ({to, 3, 1.0f}),
                                       Signal (key.begin(), key.begin() + 1))[0];
            };
            EXPECT_LE (firstReduction (true), firstReduction (false) + 0.5f) << from << " to " << to;
        }
}

// Mix 0 from the first block after a reset: the smoother starts at 0, so the output is the
// dry input exactly, yet the meter still shows what the compressor would do.
TEST (CompModels, DryMixPassesInputExactlyAndStillMeters)
{
    const Signal key = nyquistKey (48000, 0.9f, 0, 48000);
    for (const int model : allModels)
    {
        auto comp = preparedComp();
        CompSetting setting{model, 2, 0.8f};
        setting.mix = 0.0f;
        Signal left = key, right = sine (300.0, compRate, 48000, 0.5f);
        const Signal dryRight = right;
        processStereo (*comp, left, right, compRow (setting));
        EXPECT_EQ (left, key) << "model " << model;
        EXPECT_EQ (right, dryRight) << "model " << model;
        EXPECT_GT (comp->getGainReduction(), 1.0f) << "model " << model;
    }
}

// The meter holds the largest reduction of the last block: a block that starts loud and ends
// silent reports the loud part's reduction, not the recovered one; an empty block reports 0.
// The same signal in 16-frame blocks (the period of the programme-dependent release) runs
// the same arithmetic and shows the reduction along the way.
TEST (CompModels, MeterReportsTheBlocksLargestReduction)
{
    const Signal burst = nyquistKey (4800, 1.0f, 0, 2400);
    for (const int model : allModels)
    {
        const auto row = compRow ({model, 0, 0.7f, 0.0f, 0.0f, 0.5f, 30.0f});
        std::vector<float> meters;
        meters.reserve (burst.size() / 16);
        {
            auto comp = preparedComp();
            Signal left = burst, right = burst;
            const FxTransport transport{compRate, 120.0, 0.0f};
            test::AudioThreadGuard guard;
            for (size_t i = 0; i < burst.size(); i += 16)
            {
                comp->process (&left[i], &right[i], 16, row.data(), &transport);
                meters.push_back (comp->getGainReduction());
            }
        }
        const float largest = *std::max_element (meters.begin(), meters.end());

        auto comp = preparedComp();
        Signal left = burst, right = burst;
        processStereo (*comp, left, right, row, 4800);
        EXPECT_EQ (comp->getGainReduction(), largest) << "model " << model;
        EXPECT_GT (largest, meters.back() + 1.0f) << "model " << model;

        const FxTransport transport{compRate, 120.0, 0.0f};
        comp->process (left.data(), right.data(), 0, row.data(), &transport);
        EXPECT_EQ (comp->getGainReduction(), 0.0f) << "model " << model;
    }
}

// The fused form rounds each multiply and the add after it once instead of twice, about 6e-8 of
// a value each time. The followers and filters carry those roundings along, and the gain comes
// from the level through a logarithm and a power a few roundings deep, so the outputs differ by a
// few 1e-7 of the peak; most in the feedback models (CHARACTER up to about 8e-7), whose gain
// stage's difference comes back as the next detector reading.
TEST (CompFusedForm, EveryModelStaysWithinItsStatedBound)
{
    for (const int model : allModels)
    {
        const auto row = [model] (int ratio, float amount, float emphasis, float attackMs, float releaseMs,
                                  float mix) {
            return compRow ({model, ratio, amount, emphasis, 3.0f, attackMs, releaseMs, mix});
        };
        const double difference = fusedFormDifference<CompModule> (
            {row (0, 0.8f, 0.0f, 0.5f, 250.0f, 1.0f), row (4, 0.5f, 0.6f, 12.0f, 60.0f, 0.7f),
             row (2, 1.0f, 1.0f, 0.02f, 1200.0f, 1.0f)});
        std::printf ("compressor model %d: fused within %.2g of the peak\n", model, difference);
        EXPECT_LE (difference, 5.0e-6) << "model " << model;
    }
}

} // namespace
} // namespace tsr::dsp
