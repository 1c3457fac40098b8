#include "TimeFxMeasures.h"

#include "engine/dsp/ReverbModule.h"

#include <gtest/gtest.h>

namespace tsr::dsp
{
namespace reverb_module_test
{
using namespace test::fx;

constexpr double rate = 48000.0;
using enum ReverbModule::Model;

// An impulse into a fully wet reverb with DAMP 0 (highs decay like lows), the low cut at its
// bottom and no pre-delay: what comes out is the model's impulse response.
struct ReverbFixture : ::testing::Test
{
    ReverbModule reverb;
    ParamRow params;

    ReverbFixture()
    {
        reverb.prepare (rate, 512);
        params.set ("rev_on", 1)
            .set ("rev_mix", 1)
            .set ("rev_damp", 0)
            .set ("rev_lcut", 20)
            .set ("rev_pre", 0);
    }

    void impulseResponse (Signal& left, Signal& right, int frames)
    {
        reverb = ReverbModule(); // fresh: a reset or prepare leaves the modulators where they were
        reverb.prepare (rate, 512);
        left = impulse (frames, 1.0f);
        right = left;
        runModule (reverb, left, right, params, rate);
    }
};

// Each model reads DECAY its own way: TIGHT ROOM's size caps the tail at 1.6 × SIZE + 0.8 s
// (combined as 1 / √(1 / cap² + 1 / decay²)), SHORT AMB plays 0.35 of it (at least 0.12 s),
// TEXTURAL 1.3 times it, PLATE and HYBRID as set.
TEST_F (ReverbFixture, DecayTimeFollowsEachModelsReading)
{
    struct Case
    {
        int model;
        float size;
        float decay;
        double rt60;
    };
    const std::array cases{
        Case{tightRoom, 0.5f, 20.0f, 1.0 / std::sqrt (1.0 / (1.6 * 1.6) + 1.0 / 400.0)}, // ≈ 1.59 s
        Case{tightRoom, 0.0f, 1.0f, 1.0 / std::sqrt (1.0 / 0.64 + 1.0)},                 // ≈ 0.62 s
        Case{plate, 0.5f, 1.8f, 1.8},
        Case{plate, 1.0f, 4.0f, 4.0},
        Case{hybrid, 0.5f, 2.5f, 2.5},
        Case{shortAmbience, 0.5f, 2.0f, 0.7},
        Case{textural, 0.5f, 2.0f, 2.6},
    };
    for (const auto& c : cases)
    {
        params.set ("rev_model", (float)c.model).set ("rev_size", c.size).set ("rev_decay", c.decay);
        Signal left, right;
        impulseResponse (left, right, (int)((1.2 * c.rt60 + 0.5) * rate));
        const double measured = schroederRt60 (left, right, rate);
        EXPECT_NEAR (measured, c.rt60, 0.1 * c.rt60) << "model " << c.model << " decay " << c.decay;
    }

    // SHORT AMB's 0.12 s floor is shorter than its own input diffusers ring, so it shows as
    // identical responses for every DECAY up to 0.12 / 0.35 s rather than as a measured time.
    params.set ("rev_model", shortAmbience);
    Signal floorL, floorR, belowL, belowR;
    params.set ("rev_decay", 0.2f);
    impulseResponse (floorL, floorR, 24000);
    params.set ("rev_decay", 0.34f);
    impulseResponse (belowL, belowR, 24000);
    EXPECT_EQ (floorL, belowL);
    params.set ("rev_decay", 0.4f);
    impulseResponse (belowL, belowR, 24000);
    EXPECT_NE (floorL, belowL);
}

// The early-reflection taps sound before the shortest tank line has come round: TIGHT ROOM,
// HYBRID and SHORT AMB answer at once, PLATE and TEXTURAL stay silent until the tank speaks.
TEST_F (ReverbFixture, OnlyRoomModelsHaveEarlyReflections)
{
    struct Case
    {
        int model;
        double shortestLineMs; // first line-table entry × the model's scale at SIZE 1
        bool early;
    };
    constexpr std::array cases{Case{tightRoom, 13.1 * 1.4, true}, Case{plate, 9.7 * 1.4, false},
                               Case{hybrid, 29.3 * 1.5, true}, Case{shortAmbience, 13.1 * 0.9, true},
                               Case{textural, 41.3 * 1.4, false}};
    for (const auto& c : cases)
    {
        params.set ("rev_model", (float)c.model).set ("rev_size", 1);
        Signal left, right;
        impulseResponse (left, right, 4800);
        Signal head (left.begin(), left.begin() + (long)(0.8 * c.shortestLineMs * 48));
        if (c.early)
            EXPECT_GT (peakOf (head), 0.05f) << c.model;
        else
            EXPECT_EQ (peakOf (head), 0.0f) << c.model;
    }
}

// PRE holds everything back by its time; at 0 the input is read directly.
TEST_F (ReverbFixture, PreDelayHoldsTheReverbBack)
{
    params.set ("rev_model", tightRoom).set ("rev_pre", 100);
    Signal left, right;
    impulseResponse (left, right, 9600);
    // The first reflection follows the pre-delay by 3.1 ms × (0.6 + 0.8 × SIZE 0.5).
    const int before = 4800 - 2;
    EXPECT_EQ (peakOf (Signal (left.begin(), left.begin() + before)), 0.0f);
    EXPECT_GT (peakOf (Signal (left.begin() + before, left.begin() + before + 300)), 0.05f);
}

// WIDTH 0 makes the wet signal the same on both sides, whatever the input.
TEST_F (ReverbFixture, ZeroWidthGivesIdenticalSides)
{
    params.set ("rev_width", 0);
    for (int model = 0; model < 5; ++model)
    {
        reverb.prepare (rate, 512);
        params.set ("rev_model", (float)model);
        Signal left = whiteNoise (9600, 0.5f, 5u), right = whiteNoise (9600, 0.5f, 6u);
        runModule (reverb, left, right, params, rate);
        EXPECT_EQ (left, right) << model;
        EXPECT_GT (peakOf (left), 0.01f) << model;
    }
}

// A sharp attack after silence ducks the tail by the model's duck depth at once.
TEST_F (ReverbFixture, AttackDucksTheTail)
{
    constexpr std::array<float, 5> depth{0.455f, 0.175f, 0.245f, 0.49f, 0.07f};
    for (int model = 0; model < 5; ++model)
    {
        params.set ("rev_model", (float)model).set ("rev_mix", 0.5f);
        // The tail of a long note, then a click: the click frame itself shows the ducked gain.
        Signal a = whiteNoise (24000, 0.05f, 9u);
        a.resize (48000, 0.0f);
        Signal b = a;
        b[40000] = 1.0f;
        Signal aR = a, bR = b;
        ReverbModule first, second; // fresh ones: the modulators survive a prepare
        first.prepare (rate, 512);
        second.prepare (rate, 512);
        runModule (first, a, aR, params, rate);
        runModule (second, b, bR, params, rate);
        // Same tail, only the click differs; the dry part of the click is 1 at MIX 0.5.
        const float tail = a[40000];
        const float ducked = b[40000] - 1.0f;
        EXPECT_NEAR (ducked, tail * (1.0f - depth[(size_t)model]), 1.0e-4f) << model;
    }
}

} // namespace reverb_module_test
} // namespace tsr::dsp
