#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace stretch_test
{
using namespace test::voice;

constexpr int clean = 0, vintage = 1, lofi = 2;
constexpr int clickLength = 57; // 1.2 ms at 48 kHz

ParamRow stretchParams (int engine, float grain = 1.0f)
{
    return padParams().set ("timemode", 1.0f).set ("engine", (float)engine).set ("grain", grain);
}

// Grain size, fade and hop at 48 kHz for each engine and grain setting: CLEAN overlaps grains
// by half with sine fades and aligns them; VINTAGE and LO-FI butt grains with short straight
// fades; TIGHT, BALANCED and SMOOTH are 30, 60 and 110 ms (LO-FI 10.5, 21 and 38.5 ms).
TEST (Stretch, GrainSettingsFollowEngineAndGrain)
{
    struct Case
    {
        int engine;
        float grain;
        bool reverse;
        int size, fade, hop;
        bool sine, search, transients;
    };
    constexpr std::array cases{
        Case{clean, 0.0f, false, 1440, 720, 720, true, true, true},
        Case{clean, 1.0f, false, 2880, 1440, 1440, true, true, true},
        Case{clean, 2.0f, false, 5280, 2640, 2640, true, true, false},
        Case{clean, 1.0f, true, 2880, 1440, 1440, true, false, false},
        Case{vintage, 0.0f, false, 1440, 216, 1224, false, false, false},
        Case{vintage, 1.0f, false, 2880, 432, 2448, false, false, false},
        Case{lofi, 0.0f, false, 504, 48, 456, false, false, false},
        Case{lofi, 1.0f, false, 1008, 48, 960, false, false, false},
        Case{lofi, 2.0f, false, 1848, 48, 1800, false, false, false},
    };
    const auto asset = sineAsset (440.0, engineRate, 48000);
    for (const auto& c : cases)
    {
        const auto voice = startedVoice (
            triggerFor (asset), stretchParams (c.engine, c.grain).set ("reverse", c.reverse ? 1.0f : 0.0f));
        EXPECT_TRUE (voice.stretch);
        EXPECT_EQ (voice.grainSize, c.size) << "engine " << c.engine << " grain " << c.grain;
        EXPECT_EQ (voice.grainFade, c.fade) << "engine " << c.engine << " grain " << c.grain;
        EXPECT_EQ (voice.hop, c.hop) << "engine " << c.engine << " grain " << c.grain;
        EXPECT_EQ (voice.sineFades, c.sine) << "engine " << c.engine;
        EXPECT_EQ (voice.similaritySearch, c.search) << "engine " << c.engine << " reverse " << c.reverse;
        EXPECT_EQ (voice.transientSync, c.transients) << "engine " << c.engine << " grain " << c.grain;
        EXPECT_EQ (voice.clickLength, clickLength);
    }
}

// Half speed: the read head moves half a source frame per output frame while the grains play
// at the pitch ratio, so a one-second 440 Hz tone lasts two seconds and stays at 440 Hz. At
// double speed it lasts half a second, still at 440 Hz. VINTAGE and LO-FI splice grains
// without aligning them, which puts sidebands a grain rate apart (20 to 50 Hz) around the
// tone, so their strongest line is only held to within a semitone.
TEST (Stretch, SpeedChangesLengthButNotPitch)
{
    const auto asset = sineAsset (440.0, engineRate, 48000);
    for (int engine = clean; engine <= lofi; ++engine)
        for (const float speed : {0.5f, 2.0f})
        {
            int ended = 0;
            const auto out = play (triggerFor (asset), stretchParams (engine).set ("speed", speed), 150000,
                                   &ended, defaultClock, 16);
            EXPECT_NEAR (ended, 48000 / speed, 48000 / speed * 0.01 + 16)
                << "engine " << engine << " speed " << speed;
            EXPECT_NEAR (dominantFrequency (out.left, 2000, 14), 440.0, engine == clean ? 2.0 : 25.0)
                << "engine " << engine << " speed " << speed;
        }
}

// With SYNC the speed is the block's tempo over the source tempo: a 120 BPM sample in a 60 BPM
// song plays at half speed with its pitch kept.
TEST (Stretch, SyncFollowsTheTempoAndKeepsThePitch)
{
    const auto asset = sineAsset (440.0, engineRate, 48000);
    const auto params = stretchParams (clean).set ("sync", 1.0f).set ("srcbpm", 120.0f).set ("speed", 3.0f);
    const VoiceClock slowSong{engineRate, 60.0, nullptr};
    const auto rates =
        startedVoice (triggerFor (asset), params, slowSong).computeRates (params.data(), slowSong, 0.0);
    EXPECT_DOUBLE_EQ (rates.speed, 0.5);
    EXPECT_DOUBLE_EQ (rates.pitch, 1.0);

    int ended = 0;
    const auto out = play (triggerFor (asset), params, 150000, &ended, slowSong);
    EXPECT_NEAR (ended, 96000, 960);
    EXPECT_NEAR (dominantFrequency (out.left, 20000, 14), 440.0, 2.0);
}

// Aligned grains of a steady tone add up without beating: the level holds within a decibel.
TEST (Stretch, AlignedGrainsKeepASteadyToneSteady)
{
    const auto asset = sineAsset (440.0, engineRate, 48000);
    const auto out = play (triggerFor (asset), stretchParams (clean).set ("speed", 0.5f), 90000).left;
    double quietest = 1.0, loudest = 0.0;
    for (int from = 4800; from + 960 < 86000; from += 480)
    {
        const double level = test::fx::rmsOf (out, from, 960);
        quietest = std::min (quietest, level);
        loudest = std::max (loudest, level);
    }
    EXPECT_LT (test::fx::decibels (loudest / quietest), 1.0);
}

// Transients at known frames (placed by hand, not detected): when the read head passes one,
// a new grain starts a quarter click length before it with a click-length fade-in, so the
// attack is not smeared by a grain that started earlier.
struct TransientFixture : ::testing::Test
{
    SampleAsset::Ptr asset = sineAsset (440.0, engineRate, 48000);

    void SetUp() override { asset->transients = {30, 12000, 30000, 47980}; }

    /** Renders frame by frame until the read head has passed frame `past`. */
    static void renderPast (Voice& voice, const ParamRow& params, double past)
    {
        float l = 0.0f, r = 0.0f;
        test::AudioThreadGuard guard;
        while (voice.state != 0 && voice.readPos < past)
            voice.render (&l, &r, 1, params.data(), defaultClock);
    }

    static const Voice::Grain* transientGrain (const Voice& voice)
    {
        for (const auto& grain : voice.grains)
            if (grain.active && grain.fadeInLength == clickLength)
                return &grain;
        return nullptr;
    }
};

TEST_F (TransientFixture, GrainRestartsOnAPassedTransient)
{
    const auto params = stretchParams (clean).set ("speed", 0.5f);
    auto voice = startedVoice (triggerFor (asset), params);
    renderPast (voice, params, 12000.0);
    const auto* grain = transientGrain (voice);
    ASSERT_NE (grain, nullptr);
    EXPECT_EQ (grain->age, 1);
    EXPECT_NEAR (grain->grainPos, 12000.0 - 0.25 * clickLength + 1.0, 1e-9);
    EXPECT_EQ (voice.hopCountdown, voice.hop - 1);
}

// Transients within a click length of the region's edges, reverse playback and the SMOOTH
// setting start no transient grain.
TEST_F (TransientFixture, NoRestartNearTheEdgesBackwardsOrWhenSmooth)
{
    struct Case
    {
        float grain, reverse;
        double past;
    };
    constexpr std::array cases{Case{1.0f, 0.0f, 31.0}, Case{1.0f, 0.0f, 47981.0}, Case{2.0f, 0.0f, 12000.0}};
    for (const auto& c : cases)
    {
        const auto params = stretchParams (clean, c.grain).set ("speed", 0.5f);
        auto voice = startedVoice (triggerFor (asset), params);
        renderPast (voice, params, c.past);
        EXPECT_EQ (transientGrain (voice), nullptr) << "grain " << c.grain << " past " << c.past;
    }

    // Backwards: every grain runs without an end limit and none starts at a transient.
    const auto params = stretchParams (clean).set ("speed", 0.5f).set ("reverse", 1.0f);
    auto voice = startedVoice (triggerFor (asset), params);
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 60000; ++i)
    {
        voice.render (&l, &r, 1, params.data(), defaultClock);
        for (const auto& grain : voice.grains)
        {
            if (grain.active && grain.fadeOutStart < 0)
            {
                ASSERT_EQ (grain.grainEnd, -1.0e30);
            }
        }
        ASSERT_EQ (transientGrain (voice), nullptr);
    }
}

// Four grains sound, each fading out; the next regular grain takes the slot furthest through
// its fade-out ((age − start) / length, the first on a tie).
TEST (Stretch, FifthGrainReplacesTheOneFurthestThroughItsFade)
{
    struct Case
    {
        std::array<int, 4> ages, fadeLengths;
        size_t replaced;
    };
    const std::array cases{
        Case{{10, 50, 90, 30}, {100, 100, 100, 40}, 2}, // 0.1, 0.5, 0.9, 0.75
        Case{{10, 80, 40, 30}, {100, 100, 50, 40}, 1},  // 0.1, 0.8, 0.8, 0.75: the first of a tie
    };
    const auto asset = sineAsset (440.0, engineRate, 48000);
    const auto params = stretchParams (vintage);
    for (const auto& c : cases)
    {
        auto voice = startedVoice (triggerFor (asset), params);
        for (size_t g = 0; g < 4; ++g)
        {
            auto& grain = voice.grains[g];
            grain.active = true;
            grain.grainPos = 1000.0 + 100.0 * (double)g;
            grain.age = c.ages[g] + 5;
            grain.fadeOutStart = 5;
            grain.fadeOutLength = c.fadeLengths[g];
        }
        voice.hopCountdown = 1;
        float l = 0.0f, r = 0.0f;
        voice.render (&l, &r, 1, params.data(), defaultClock);
        const auto& fresh = voice.grains[c.replaced];
        EXPECT_EQ (fresh.age, 1) << "case replacing " << c.replaced;
        EXPECT_EQ (fresh.fadeOutStart, -1);
        EXPECT_EQ (fresh.fadeInLength, voice.grainFade);
    }
}

// When the read head reaches the region end, every grain fades out over a click length and
// the voice ends; the last frames are quiet.
TEST (Stretch, ReadHeadAtTheEndFadesTheGrainsAndEndsTheVoice)
{
    const auto asset = sineAsset (440.0, engineRate, 9600, 1, 0.9f);
    for (int engine = clean; engine <= lofi; ++engine)
    {
        int ended = 0;
        const auto out = play (triggerFor (asset), stretchParams (engine), 12000, &ended, defaultClock, 1);
        EXPECT_GE (ended, 9599) << "engine " << engine;
        EXPECT_LE (ended, 9599 + clickLength + 1) << "engine " << engine;
        EXPECT_LT (std::abs (out.left[(size_t)ended - 1]), 0.01f) << "engine " << engine;
    }
}

} // namespace stretch_test
} // namespace tsr
