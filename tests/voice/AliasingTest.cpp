#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
using namespace test::voice;

/** Amplitude of the strongest component of a stretch of signal, Hann-windowed so that a
    sine of amplitude A reads about A wherever it falls between bins. */
double strongestComponent (const Signal& s, int from, int order, double excludeHz = -1.0)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t)size * 2, 0.0f);
    double windowSum = 0.0;
    for (int i = 0; i < size; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / size);
        data[(size_t)i] = (float)(w * s[(size_t)(from + i)]);
        windowSum += w;
    }
    fft.performFrequencyOnlyForwardTransform (data.data());
    double best = 0.0;
    for (int b = 1; b < size / 2; ++b)
    {
        const double hz = b * engineRate / size;
        if (excludeHz > 0.0 && std::abs (hz - excludeHz) < 200.0)
            continue;
        best = std::max (best, (double)data[(size_t)b]);
    }
    return 2.0 * best / windowSum;
}

/** A sine sample of the given frequency played three times faster through one engine;
    the right half of the output's first 32768 frames. */
Signal playThreeTimesFaster (double sourceHz, int engine)
{
    const auto asset = sineAsset (sourceHz, engineRate, 3 * 40000, 1, 0.5f);
    asset->tune = (float)(12.0 * std::log2 (3.0));
    const auto params = padParams().set ("engine", (float)engine).set ("loopmode", 1.0f);
    return play (triggerFor (asset), params, 40000).left;
}

constexpr const char* engineNames[] = {"CLEAN", "VINTAGE", "LO-FI"};

// Sine samples played three times faster. 5 kHz becomes 15 kHz, above the LO-FI converter's
// own 13 kHz limit; 11 and 13 kHz would become 33 and 39 kHz, which 48 kHz cannot hold, so
// everything that comes out of those is alias. The alias level is the strongest component
// other than the wanted tone, relative to the sample's level. CLEAN reads a decimated level
// through a sinc table matched to the remaining ratio; VINTAGE decimates nothing below a
// ratio of 4 and LO-FI drops samples on its own clock, so both fold the tones back.
TEST (Aliasing, CleanKeepsAliasesFarBelowTheColouredEngines)
{
    constexpr std::array sourceHz{5000.0, 11000.0, 13000.0};
    std::array<double, 3> worst{-300.0, -300.0, -300.0};
    std::printf ("source Hz   CLEAN dB  VINTAGE dB  LO-FI dB\n");
    for (const double hz : sourceHz)
    {
        const double wanted = 3.0 * hz < 0.5 * engineRate ? 3.0 * hz : -1.0;
        std::printf ("%9.0f", hz);
        for (int engine = 0; engine < 3; ++engine)
        {
            const auto out = playThreeTimesFaster (hz, engine);
            const double alias = test::fx::decibels (strongestComponent (out, 4096, 15, wanted) / 0.5);
            worst[(size_t)engine] = std::max (worst[(size_t)engine], alias);
            std::printf ("  %9.1f", alias);
        }
        std::printf ("\n");
    }
    EXPECT_LT (worst[0], -40.0) << engineNames[0];
    for (int engine = 1; engine < 3; ++engine)
    {
        EXPECT_GT (worst[(size_t)engine], -15.0) << engineNames[engine];
        EXPECT_LT (worst[0], worst[(size_t)engine] - 30.0) << engineNames[engine];
    }
}

// 4 kHz three times faster is 12 kHz: CLEAN keeps it at its level and adds nothing else.
TEST (Aliasing, CleanPassesAnInBandToneCleanly)
{
    const auto out = playThreeTimesFaster (4000.0, 0);
    const double tone = test::fx::toneAmplitude (out, 12000.0, engineRate, 4096, 32768);
    const double rest = strongestComponent (out, 4096, 15, 12000.0);
    EXPECT_NEAR (test::fx::decibels (tone / 0.5), 0.0, 0.5);
    EXPECT_LT (test::fx::decibels (rest / 0.5), -70.0);
}

} // namespace
} // namespace tsr
