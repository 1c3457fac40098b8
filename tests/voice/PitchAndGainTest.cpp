#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
using namespace test::voice;

// A pad on bank 1 (pad 17) with the sample at 48 kHz unless a case says otherwise.
struct RatesFixture : ::testing::Test
{
    std::array<float, 26> bankTunes{};

    VoiceRates ratesFor (const ParamRow& params, double assetRate = engineRate, float assetTune = 0.0f,
                         float pitchOffset = 0.0f, float velocity = 1.0f, double assetBpm = 0.0)
    {
        const auto asset = constantAsset (0.25f, 4096, assetRate);
        asset->tune = assetTune;
        asset->bpm = assetBpm;
        auto trigger = triggerFor (asset, velocity);
        trigger.pad = 17;
        trigger.pitchOffset = pitchOffset;
        return startRates (trigger, params, {engineRate, 120.0, bankTunes.data()});
    }
};

TEST_F (RatesFixture, PitchAddsSampleTunePadTuneBankTuneAndNoteOffset)
{
    const auto plain = padParams();
    EXPECT_DOUBLE_EQ (ratesFor (plain).rate, 1.0);
    EXPECT_NEAR (ratesFor (padParams().set ("tune", 12.0f)).rate, 2.0, 1e-12);
    EXPECT_NEAR (ratesFor (padParams().set ("tune", -24.0f)).rate, 0.25, 1e-12);
    EXPECT_NEAR (ratesFor (padParams().set ("fine", 100.0f)).rate, std::exp2 (1.0 / 12.0), 1e-9);
    EXPECT_NEAR (ratesFor (plain, engineRate, 7.0f).rate, std::exp2 (7.0 / 12.0), 1e-9);
    EXPECT_NEAR (ratesFor (plain, engineRate, 0.0f, -12.0f).rate, 0.5, 1e-12);
    EXPECT_NEAR (ratesFor (plain, 44100.0).rate, 44100.0 / 48000.0, 1e-12);
    bankTunes[1] = 12.0f;
    EXPECT_NEAR (ratesFor (plain).rate, 2.0, 1e-12);
    bankTunes[1] = 0.0f;
    // Clamped to 0.001 … 64.
    EXPECT_DOUBLE_EQ (ratesFor (padParams().set ("tune", 36.0f), engineRate, 48.0f).rate, 64.0);
    EXPECT_DOUBLE_EQ (ratesFor (padParams().set ("tune", -36.0f), engineRate, -100.0f).rate, 0.001);
}

// SYNC in RESAMPLE is varispeed: the block's tempo over the source tempo, which is SRC BPM
// when set, else the detected tempo times the sample's tempo factor.
TEST_F (RatesFixture, SyncScalesTheRateByTheTempoRatio)
{
    EXPECT_NEAR (ratesFor (padParams().set ("sync", 1.0f).set ("srcbpm", 60.0f)).rate, 2.0, 1e-12);
    EXPECT_NEAR (ratesFor (padParams().set ("sync", 1.0f), engineRate, 0.0f, 0.0f, 1.0f, 80.0).rate, 1.5,
                 1e-12);
    EXPECT_DOUBLE_EQ (ratesFor (padParams().set ("sync", 1.0f)).rate, 1.0); // no tempo known
}

// Centre: both channels at unity. Panned: the near channel stays at unity and the far one
// falls along √2 × cos / sin of a quarter turn, to silence at the edge.
TEST_F (RatesFixture, PanKeepsTheNearChannelAtUnity)
{
    struct Case
    {
        float pan;
        double left, right;
    };
    constexpr std::array cases{Case{-1.0f, 1.0, 0.0},      Case{-0.5f, 1.0, 0.5411961}, Case{0.0f, 1.0, 1.0},
                               Case{0.5f, 0.5411961, 1.0}, Case{1.0f, 0.0, 1.0},        Case{3.0f, 0.0, 1.0}};
    for (const auto& c : cases)
    {
        const auto rates = ratesFor (padParams().set ("pan", c.pan));
        EXPECT_NEAR (rates.gainL, c.left, 1e-6) << "pan " << c.pan;
        EXPECT_NEAR (rates.gainR, c.right, 1e-6) << "pan " << c.pan;
    }
}

TEST_F (RatesFixture, VolumeInDecibelsWithSilenceAtTheBottom)
{
    struct Case
    {
        float volume;
        double gain;
    };
    constexpr std::array cases{Case{0.0f, 1.0},         Case{-6.0f, 0.5011872}, Case{12.0f, 3.9810717},
                               Case{-59.8f, 0.0010233}, Case{-59.9f, 0.0},      Case{-60.0f, 0.0}};
    for (const auto& c : cases)
        EXPECT_NEAR (ratesFor (padParams().set ("volume", c.volume)).gainL, c.gain, 1e-6)
            << c.volume << " dB";
}

// With VEL>VOL at 100 % the gain follows the curved velocity: positive curves v^(1 + 2c),
// negative ones 1 − (1 − v)^(1 − 2c).
TEST_F (RatesFixture, VelocityCurveAndAmount)
{
    struct Case
    {
        float velocity, curve, amount;
        double gain;
    };
    constexpr std::array cases{Case{0.5f, 0.0f, 1.0f, 0.5},   Case{0.5f, 0.5f, 1.0f, 0.25},
                               Case{0.5f, -0.5f, 1.0f, 0.75}, Case{0.5f, 1.0f, 1.0f, 0.125},
                               Case{0.5f, 0.0f, 0.0f, 1.0},   Case{0.5f, 0.0f, 0.5f, 0.75},
                               Case{1.5f, 0.0f, 1.0f, 1.0},   Case{-1.0f, 0.0f, 1.0f, 0.0}};
    for (const auto& c : cases)
    {
        const auto params = padParams().set ("velcurve", c.curve).set ("veltovol", c.amount);
        EXPECT_NEAR (ratesFor (params, engineRate, 0.0f, 0.0f, c.velocity).gainL, c.gain, 1e-6)
            << "velocity " << c.velocity << " curve " << c.curve << " amount " << c.amount;
    }
}

// Soft hits start up to 60 ms (of the sample's time) later, never beyond half the region.
TEST (VelocityToStart, SoftHitsStartLaterWithinHalfTheRegion)
{
    struct Case
    {
        float velocity;
        int regionEnd;
        bool reverse;
        double position;
    };
    constexpr std::array cases{Case{1.0f, 0, false, 0.0}, Case{0.0f, 0, false, 2880.0},
                               Case{0.5f, 0, false, 1440.0}, Case{0.0f, 4000, false, 2000.0},
                               Case{0.0f, 0, true, 9999.0 - 2880.0}};
    const auto asset = constantAsset (0.25f, 10000);
    for (const auto& c : cases)
    {
        auto trigger = triggerFor (asset, c.velocity);
        trigger.regionEnd = c.regionEnd;
        const auto params = padParams().set ("veltostart", 1.0f).set ("reverse", c.reverse ? 1.0f : 0.0f);
        auto voice = startedVoice (trigger, params);
        EXPECT_NEAR (voice.position, c.position, 1e-6) << "velocity " << c.velocity;
    }
}

/** The drift the seed must give, drawn here from the generator's definition. */
struct ExpectedDrift
{
    double cents, level, offsetFrames;
};

ExpectedDrift expectedDrift (std::uint32_t seed, float amount, double sampleRate)
{
    std::uint32_t x = seed == 0 ? 0x01234567u : seed;
    double u[5];
    for (auto& value : u)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        value = (x >> 8) / 16777216.0;
    }
    return {amount * (u[0] + u[1] - 1.0) * 7.0, std::exp (amount * (u[2] + u[3] - 1.0) * 0.0921034),
            0.0004 * amount * u[4] * sampleRate};
}

TEST (Drift, SeedDecidesPitchLevelAndStartWithinTheirBounds)
{
    const auto asset = constantAsset (0.25f, 48000);
    const auto params = padParams().set ("drift", 1.0f);
    for (const std::uint32_t seed : {0u, 1u, 0x5EEDu, 0xDEADBEEFu, 12345u, 777u})
    {
        auto trigger = triggerFor (asset);
        trigger.randomSeed = seed;
        Voice first, second;
        first.start (trigger, params.data(), defaultClock);
        second.start (trigger, params.data(), defaultClock);
        const auto expected = expectedDrift (seed, 1.0f, engineRate);
        EXPECT_NEAR (first.driftCents, expected.cents, 1e-4) << "seed " << seed;
        EXPECT_NEAR (first.levelDrift, expected.level, 1e-6) << "seed " << seed;
        EXPECT_NEAR (first.position, expected.offsetFrames, 1e-3) << "seed " << seed;
        EXPECT_LE (std::abs (first.driftCents), 7.0f);
        EXPECT_LE (std::abs (test::fx::decibels (first.levelDrift)), 0.8);
        EXPECT_EQ (first.driftCents, second.driftCents);
        EXPECT_EQ (first.levelDrift, second.levelDrift);
        EXPECT_EQ (first.position, second.position);
    }
}

TEST (Drift, NoDriftAndAuditionsPlayUnchanged)
{
    const auto asset = constantAsset (0.25f, 48000);
    auto trigger = triggerFor (asset);
    for (const bool raw : {false, true})
    {
        trigger.raw = raw;
        const auto params = padParams().set ("drift", raw ? 1.0f : 0.0f);
        auto voice = startedVoice (trigger, params);
        EXPECT_EQ (voice.driftCents, 0.0f);
        EXPECT_EQ (voice.levelDrift, 1.0f);
        EXPECT_EQ (voice.position, 0.0);
    }
}

// Rendered: a constant panned hard left reaches the left channel only, at its own level.
TEST (Pan, RenderedHardLeftLeavesTheRightSilent)
{
    const auto asset = constantAsset (0.25f, 48000);
    const auto out = play (triggerFor (asset), padParams().set ("pan", -1.0f), 2000);
    EXPECT_NEAR (out.left[1000], 0.25f, 1e-6f);
    EXPECT_EQ (test::fx::peakOf (out.right), 0.0f);
}

// A pitch change glides with a 2 ms time constant: each frame closes 1 − exp (−500 / 48000)
// of the distance, so after a 256-frame block exp (−500 × 256 / 48000) of an octave is left;
// once within 1e-7 of the target the rate lands on it exactly. The glide never starts a
// note: a voice begins at its target rate.
TEST (Glide, PitchChangesGlideOverAboutTwoMilliseconds)
{
    const auto asset = constantAsset (0.25f, 96000);
    auto params = padParams();
    auto voice = startedVoice (triggerFor (asset), params.set ("tune", 12.0f));
    EXPECT_DOUBLE_EQ (voice.rate, 2.0);

    params.set ("tune", 0.0f);
    render (voice, params, 256);
    EXPECT_NEAR (voice.rate, 1.0 + std::exp (-500.0 * 256.0 / 48000.0), 1e-6);
    // While gliding down, the sinc table still suits the faster current rate: at 1.0695 it
    // must stop from 0.5 / 1.0695 cycles, table ceil (16 log2 1.0695) = 2.
    EXPECT_EQ (voice.computeRates (params.data(), defaultClock, voice.rate).table, 2);
    EXPECT_EQ (voice.computeRates (params.data(), defaultClock, 0.0).table, 0);
    render (voice, params, 256 * 8);
    EXPECT_EQ (voice.rate, 1.0);
}

} // namespace
} // namespace tsr
