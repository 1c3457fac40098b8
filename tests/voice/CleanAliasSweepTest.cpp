#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
using namespace test::voice;

// Sine samples at 44.1 and 48 kHz, from 100 Hz to just below their Nyquist frequency, played
// through a CLEAN voice at 48 kHz at pitch ratios from 0.25 to 4: round ratios, the octave
// edges where the mip level changes, and ratios that are not a simple fraction. Each tone
// comes out at its frequency times the ratio when that lies below 24 kHz, and not at all
// when it does not; anything else in the output is alias. After the attack, a Blackman-Harris
// window over 16384 frames (side lobes below −92 dB) finds the strongest component away from
// the wanted tone, relative to the sample's own level. It must be 60 dB down everywhere.
constexpr std::array sourceRates{44100.0, 48000.0};
constexpr std::array toneHz{100.0, 1000.0, 3000.0, 6000.0, 9000.0, 12000.0, 15000.0, 18000.0, 20000.0};
constexpr double nearNyquist = 0.98; // and one tone at this fraction of the source's Nyquist
constexpr std::array pitchRatios{0.25,      0.3183099, 0.5,       0.7071068, 0.9,  0.9999, 1.0, 1.0595,
                                 1.25,      1.4142136, 1.6180340, 1.7,       1.85, 1.95,   2.0, 2.2,
                                 2.7182818, 3.0,       3.3,       3.6,       3.9,  4.0};

constexpr int attack = 2048;
constexpr int order = 14;
constexpr int window = 1 << order;
constexpr float level = 0.5f;
constexpr double outputNyquist = 0.5 * engineRate;

/** Amplitude of the strongest component of the output's analysis window, leaving out the
    wanted tone (when there is one) and the bins next to 0 Hz. */
double strongestStray (const Signal& out, double wantedHz)
{
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t)window * 2, 0.0f);
    double windowSum = 0.0;
    for (int i = 0; i < window; ++i)
    {
        const double phase = 2.0 * std::numbers::pi * i / window;
        const double w = 0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2.0 * phase) -
                         0.01168 * std::cos (3.0 * phase);
        data[(size_t)i] = (float)(w * out[(size_t)(attack + i)]);
        windowSum += w;
    }
    fft.performFrequencyOnlyForwardTransform (data.data());

    const double binHz = engineRate / window;
    double strongest = 0.0;
    for (int b = 4; b < window / 2; ++b)
    {
        if (wantedHz > 0.0 && std::abs (b * binHz - wantedHz) < 6.0 * binHz)
            continue;
        strongest = std::max (strongest, (double)data[(size_t)b]);
    }
    return 2.0 * strongest / windowSum;
}

struct Worst
{
    double decibels = -400.0;
    double sourceRate = 0.0, hz = 0.0, ratio = 0.0;
};

TEST (CleanAliasSweep, EveryToneAtEveryPitchKeepsItsAliasesSixtyDecibelsDown)
{
    // Long enough for the fastest read to cover the attack and the window before the region's
    // end fade.
    const int frames = (attack + window) * 4 + 4096;
    const auto params = padParams().set ("engine", 0.0f);
    Worst worst;

    for (const double sourceRate : sourceRates)
    {
        std::vector<double> tones (toneHz.begin(), toneHz.end());
        tones.push_back (nearNyquist * 0.5 * sourceRate);
        for (const double hz : tones)
        {
            const auto asset = sineAsset (hz, sourceRate, frames, 1, level);
            for (const double ratio : pitchRatios)
            {
                asset->tune = (float)(12.0 * std::log2 (ratio));
                const double played = std::exp2 ((double)asset->tune / 12.0); // as the voice computes it
                const double outHz = hz * played;
                const auto out = play (triggerFor (asset), params, attack + window).left;
                const double stray =
                    test::fx::decibels (strongestStray (out, outHz < outputNyquist ? outHz : -1.0) / level);
                if (stray > worst.decibels)
                    worst = {stray, sourceRate, hz, ratio};
                EXPECT_LT (stray, -60.0) << hz << " Hz at " << sourceRate << " Hz, ratio " << ratio;
            }
        }
    }
    std::printf ("worst alias %.1f dB: %.0f Hz sampled at %.0f Hz, pitch ratio %.4f\n", worst.decibels,
                 worst.hz, worst.sourceRate, worst.ratio);
}

// The tone itself comes through: inside the lower half of the output band it keeps its level
// within 0.5 dB at every ratio, so the sweep above is not passed by a voice that mutes.
TEST (CleanAliasSweep, TonesInTheLowerHalfOfTheOutputBandKeepTheirLevel)
{
    const int frames = (attack + window) * 4 + 4096;
    const auto params = padParams().set ("engine", 0.0f);
    for (const double sourceRate : sourceRates)
        for (const double hz : {1000.0, 3000.0, 9000.0})
        {
            const auto asset = sineAsset (hz, sourceRate, frames, 1, level);
            for (const double ratio : pitchRatios)
            {
                asset->tune = (float)(12.0 * std::log2 (ratio));
                const double outHz = hz * std::exp2 ((double)asset->tune / 12.0);
                if (outHz >= 0.5 * outputNyquist || hz >= 0.25 * sourceRate)
                    continue;
                const auto out = play (triggerFor (asset), params, attack + window).left;
                const double tone = test::fx::toneAmplitude (out, outHz, engineRate, attack, window);
                EXPECT_NEAR (test::fx::decibels (tone / level), 0.0, 0.5)
                    << hz << " Hz at " << sourceRate << " Hz, ratio " << ratio;
            }
        }
}

} // namespace
} // namespace tsr
