#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
using namespace test::voice;

constexpr int clean = 0, vintage = 1, lofi = 2;

// The converters round half away from zero after clipping to ±1: 16 bits for VINTAGE, 12 for
// LO-FI.
TEST (Converter, QuantisersRoundHalfAwayFromZeroAfterClipping)
{
    struct Case
    {
        float in, steps, out;
    };
    constexpr std::array cases{
        Case{0.5f, Voice::vintageSteps, 16384.0f / 32767.0f},
        Case{-0.5f, Voice::vintageSteps, -16384.0f / 32767.0f},
        Case{1.0f, Voice::lofiSteps, 1.0f},
        Case{1.5f, Voice::lofiSteps, 1.0f},
        Case{-3.0f, Voice::lofiSteps, -1.0f},
        Case{0.5f, Voice::lofiSteps, 1024.0f / 2047.0f},
        Case{0.0001f, Voice::lofiSteps, 0.0f},
        Case{0.0f, Voice::vintageSteps, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (Voice::quantise (c.in, c.steps), c.out) << c.in << " at " << c.steps;
}

// The LO-FI converter runs on its own 26040 Hz clock: at 48 kHz a new value arrives on about
// every second output frame, each tick moving 48000 / 26040 source frames, so after 1000
// frames it has ticked floor (1 + 1000 × 0.5425) = 543 times.
TEST (Converter, LofiTicksOnItsOwnClock)
{
    const auto asset = constantAsset (0.25f, 48000);
    const auto params = padParams().set ("engine", (float)lofi);
    auto voice = startedVoice (triggerFor (asset), params);
    EXPECT_DOUBLE_EQ (voice.step, 0.5425);
    render (voice, params, 1000);
    EXPECT_NEAR (voice.position, 543.0 / 0.5425, 1e-6);
    EXPECT_NEAR (voice.travelled, 1000.0, 1e-9);
}

// A mono sample sounds the same on both sides through every engine and time mode; a stereo
// one keeps its sides apart.
TEST (Converter, MonoFeedsBothSidesAndStereoKeepsThemApart)
{
    const auto mono = sineAsset (440.0, engineRate, 24000, 1);
    const auto stereo = makeAsset (24000, 2, engineRate,
                                   [] (int channel, int i)
                                   { return channel == 0 ? 0.5f * (float)std::sin (0.05 * i) : 0.0f; });
    for (int engine = clean; engine <= lofi; ++engine)
        for (const float timeMode : {0.0f, 1.0f})
        {
            const auto params =
                padParams().set ("engine", (float)engine).set ("timemode", timeMode).set ("tune", 5.0f);
            const auto monoOut = play (triggerFor (mono), params, 8000);
            EXPECT_EQ (monoOut.left, monoOut.right) << "engine " << engine << " time mode " << timeMode;
            EXPECT_GT (test::fx::peakOf (monoOut.left), 0.1f);
            const auto stereoOut = play (triggerFor (stereo), params, 8000);
            EXPECT_GT (test::fx::peakOf (stereoOut.left), 0.1f);
            EXPECT_EQ (test::fx::peakOf (stereoOut.right), 0.0f)
                << "engine " << engine << " time mode " << timeMode;
        }
}

// VINTAGE's curve y = x + 0.02 x² − 0.03 x³ on a sine of amplitude A adds a second harmonic
// of 0.01 A² and a third of 0.0075 A³; its 19 kHz filter leaves 1 to 3 kHz alone. CLEAN
// adds neither.
TEST (Converter, VintageAddsTheHarmonicsOfItsCurve)
{
    constexpr double a = 0.9;
    const auto asset = sineAsset (1000.0, engineRate, 48000, 1, (float)a);
    for (const int engine : {clean, vintage})
    {
        const auto out = play (triggerFor (asset), padParams().set ("engine", (float)engine), 30000).left;
        const double second = test::fx::toneAmplitude (out, 2000.0, engineRate, 4800, 24000);
        const double third = test::fx::toneAmplitude (out, 3000.0, engineRate, 4800, 24000);
        EXPECT_NEAR (second, engine == vintage ? 0.01 * a * a : 0.0, 0.0005) << "engine " << engine;
        EXPECT_NEAR (third, engine == vintage ? 0.0075 * a * a * a : 0.0, 0.0005) << "engine " << engine;
    }
}

// VINTAGE blocks DC from its curve (a 5 Hz high-pass): a held constant dies away.
TEST (Converter, VintageRemovesAHeldOffset)
{
    const auto asset = constantAsset (0.5f, 96000);
    const auto out = play (triggerFor (asset), padParams().set ("engine", (float)vintage), 48000).left;
    EXPECT_GT (out[100], 0.45f);
    EXPECT_LT (std::abs (out[47999]), 0.01f);
}

} // namespace
} // namespace tsr
