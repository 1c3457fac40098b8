#include "ColourTestSupport.h"
#include "FxTestSupport.h"

#include "engine/dsp/ColorModule.h"

#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <random>

namespace tsr::dsp
{
namespace color_path_test
{
using namespace test::fx;

constexpr double rate = 48000.0;

std::unique_ptr<ColorModule> preparedColor (int chainId)
{
    auto color = std::make_unique<ColorModule> (chainId);
    color->prepare (rate, minPreparedBlock);
    return color;
}

Signal whiteNoise (int frames, float peak, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-peak, peak);
    Signal s ((size_t)frames);
    for (auto& x : s)
        x = uniform (generator);
    return s;
}

/** Lag (in samples, 0..maxLag) at which the output best matches the input. */
int bestLag (const Signal& in, const Signal& out, int maxLag)
{
    int best = 0;
    double bestSum = -1.0e300;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (size_t i = (size_t)maxLag; i < in.size(); ++i)
            sum += (double)out[i] * in[i - (size_t)lag];
        if (sum > bestSum)
        {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

TEST (ColorPath, SpreadIsDrawnFromTheChainId)
{
    for (const int id : {0, 1, 415, 416, 544, 831})
    {
        const ColorModule color (id);
        const auto expected = expectedSpread (id);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& s = color.spread (ch);
            for (size_t i = 0; i < 24; ++i)
                EXPECT_EQ (s.bitErrors[i], expected.values[(size_t)ch][i]) << "id " << id << " bit " << i;
            EXPECT_EQ (s.tolerances[0], expected.values[(size_t)ch][24]) << "id " << id;
            EXPECT_EQ (s.tolerances[1], expected.values[(size_t)ch][25]) << "id " << id;
        }
        EXPECT_EQ (color.driftSeed(), expected.driftSeed) << "id " << id;
    }
}

// Every stage that takes a random value is on: tolerances, ladder errors, wow and flutter,
// noise. The same id renders bit for bit alike; another id renders differently.
TEST (ColorPath, SameSeedRendersIdenticallyOtherSeedsDiffer)
{
    ParamRow row;
    row.set ("col_char", 1.0f).set ("col_crunch", 0.6f).set ("col_dac", 1.0f).set ("col_tol", 1.0f);
    const Signal input = whiteNoise (48000, 0.5f, 7);

    const auto render = [&] (int id)
    {
        auto color = preparedColor (id);
        return processMono (*color, input, row);
    };
    const Signal first = render (17);
    EXPECT_EQ (render (17), first);
    for (const int other : {18, 416 + 17})
    {
        const Signal different = render (other);
        double difference = 0.0;
        for (size_t i = 0; i < first.size(); ++i)
            difference = std::max (difference, (double)std::abs (different[i] - first[i]));
        EXPECT_GT (difference, 1.0e-3) << "id " << other;
    }
}

/** Gain in dB of a quiet tone through the path when only the tolerance acts on its level:
    the channel gain exp (0.0402952 × tolerance × second tolerance value), the summing amp's
    anti-aliasing (at low level the average of two successive samples, cos (π f / rate)) and
    the output DC blocker at 6 Hz. */
double expectedToneGainDb (int chainId, int channel, float tolerance, double hz)
{
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double R = std::exp (-2.0 * std::numbers::pi * 6.0 / rate);
    const std::complex<double> z1 = std::polar (1.0, -w);
    const double channelGain =
        std::exp (0.0402952 * tolerance * expectedSpread (chainId).values[(size_t)channel][25]);
    return decibels (channelGain * std::cos (w / 2.0) * std::abs ((1.0 - z1) / (1.0 - R * z1)));
}

/** Gains in dB of a −30 dBFS 1 kHz tone through a fresh module, left and right. */
std::array<double, 2> toneGainsDb (int chainId, const ParamRow& row)
{
    auto color = preparedColor (chainId);
    const int frames = 24000;
    Signal left = sine (1000.0, rate, frames, 0.03f), right = left;
    processStereo (*color, left, right, row);
    return {decibels (toneAmplitude (left, 1000.0, rate, frames / 2, frames / 2) / 0.03),
            decibels (toneAmplitude (right, 1000.0, rate, frames / 2, frames / 2) / 0.03)};
}

// With TOLERANCE at 1 each channel's gain moves by up to ±0.35 dB, a different pair for every
// chain.
TEST (ColorPath, ToleranceSpreadsTheChannelGains)
{
    ParamRow row;
    row.set ("col_tol", 1.0f);
    for (const int id : {3, 40, 500})
    {
        const auto gains = toneGainsDb (id, row);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (gains[(size_t)ch], expectedToneGainDb (id, ch, 1.0f, 1000.0), 0.005)
                << "id " << id << " channel " << ch;
    }
}

// All macros at 0 and the details at their defaults: no converter, no transport; a quiet
// tone leaves at its own level but for the default 0.1 tolerance, and without delay beyond
// the half sample of the anti-aliased summing amp. With WOW just above 0 the transport comes
// in with its 4 ms delay.
TEST (ColorPath, NeutralSettingsPassTheSignalUndelayed)
{
    const auto gains = toneGainsDb (5, ParamRow());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (gains[(size_t)ch], expectedToneGainDb (5, ch, 0.1f, 1000.0), 0.005) << "channel " << ch;

    const Signal input = whiteNoise (24000, 0.03f, 3);
    EXPECT_LE (bestLag (input, processMono (*preparedColor (5), input, ParamRow()), 400), 1);

    ParamRow wow;
    wow.set ("col_wow", 0.001f);
    EXPECT_NEAR (bestLag (input, processMono (*preparedColor (5), input, wow), 400), 0.004 * rate, 2.0);
}

// Switching WOW on mid-stream fades the transport in with a 10 ms time constant. A tone that
// starts at that moment has no delayed copy yet, so for the first 4 ms it is heard scaled by
// what the fade has left of the direct path.
TEST (ColorPath, TransportFadesInOverTenMilliseconds)
{
    ParamRow wow;
    wow.set ("col_wow", 0.001f);
    const auto toneAfterSilence = [] (const ParamRow& row)
    {
        auto color = preparedColor (9);
        processMono (*color, Signal ((size_t)4800, 0.0f), ParamRow());
        return processMono (*color, sine (1000.0, rate, 180, 0.03f), row);
    };
    const Signal direct = toneAfterSilence (ParamRow());
    const Signal fading = toneAfterSilence (wow);

    const double coefficient = std::exp (-1.0 / (0.01 * rate));
    for (int i = 0; i < 180; ++i)
    {
        if (std::abs (direct[(size_t)i]) > 0.02f)
        {
            EXPECT_NEAR (fading[(size_t)i] / direct[(size_t)i], std::pow (coefficient, i + 1), 0.01)
                << "frame " << i;
        }
    }
}

// The converter rounds to Q = 2^(bits − 1) − 1 levels per polarity: the difference between a
// coarse and an all but exact converter is quantisation noise of step 1 / Q, RMS 1 / (Q √12),
// which the summing amp's two-sample anti-aliasing average then halves in power.
TEST (ColorPath, ConverterQuantisesToItsBits)
{
    const Signal input = sine (997.0, rate, 48000, 0.3f);
    const auto render = [&] (float bits)
    {
        ParamRow row;
        row.set ("col_bits", bits);
        auto color = preparedColor (2);
        return processMono (*color, input, row);
    };
    const Signal fine = render (23.8f);
    for (const float bits : {8.0f, 12.0f, 16.0f, 16.5f}) // 16.5 bits: Q = 2^15.5 − 1
    {
        const Signal coarse = render (bits);
        Signal error (input.size());
        for (size_t i = 0; i < input.size(); ++i)
            error[i] = coarse[i] - fine[i];
        const double q = std::exp2 (bits - 1.0) - 1.0;
        EXPECT_NEAR (decibels (rmsOf (error, 4800, 43200)), decibels (1.0 / (q * std::sqrt (24.0))), 1.0)
            << bits << " bits";
    }
}

// The noise floor rides on the signal's envelope: with every macro and NOISE at full, silence
// stays exactly silent, while a tone carries hiss.
TEST (ColorPath, NoiseFollowsTheSignal)
{
    ParamRow row;
    for (const char* id : {"col_warm", "col_crunch", "col_air", "col_char", "col_noise"})
        row.set (id, 1.0f);
    auto color = preparedColor (11);
    const Signal silent = processMono (*color, Signal ((size_t)48000, 0.0f), row);
    EXPECT_EQ (peakOf (silent), 0.0f);

    ParamRow quiet;
    ParamRow noisy = quiet;
    noisy.set ("col_noise", 1.0f);
    const Signal tone = sine (1000.0, rate, 48000, 0.25f);
    const Signal clean = processMono (*preparedColor (11), tone, quiet);
    const Signal hissing = processMono (*preparedColor (11), tone, noisy);
    Signal hiss (tone.size());
    for (size_t i = 0; i < tone.size(); ++i)
        hiss[i] = hissing[i] - clean[i];
    const double hissDb = decibels (rmsOf (hiss, 4800, 43200));
    EXPECT_GT (hissDb, -80.0);
    EXPECT_LT (hissDb, decibels (0.0035));
}

// Each channel and each chain hisses with its own sequence: with one seed for all, the hiss
// would be the same in both channels (a mono noise floor) and in every pad.
TEST (ColorPath, NoiseDiffersBetweenChannelsAndChains)
{
    ParamRow quiet;
    ParamRow noisy = quiet;
    noisy.set ("col_noise", 1.0f);
    const Signal tone = sine (1000.0, rate, 48000, 0.25f);

    auto hissOf = [&] (int chainId)
    {
        Signal cleanL = tone, cleanR = tone, noisyL = tone, noisyR = tone;
        processStereo (*preparedColor (chainId), cleanL, cleanR, quiet);
        processStereo (*preparedColor (chainId), noisyL, noisyR, noisy);
        std::pair<Signal, Signal> hiss{Signal (tone.size()), Signal (tone.size())};
        for (size_t i = 0; i < tone.size(); ++i)
        {
            hiss.first[i] = noisyL[i] - cleanL[i];
            hiss.second[i] = noisyR[i] - cleanR[i];
        }
        return hiss;
    };
    // Coherence of two hiss signals between the tone's harmonics, where only noise lives (the
    // level match also moves the tone a little, the same way in both channels).
    auto correlation = [] (const Signal& a, const Signal& b)
    {
        constexpr int order = 15;
        constexpr int size = 1 << order;
        juce::dsp::FFT fft (order);
        std::vector<float> fa ((size_t)size * 2, 0.0f), fb ((size_t)size * 2, 0.0f);
        for (int i = 0; i < size; ++i) // Hann window: the tone must not leak between its harmonics
        {
            const float w = 0.5f - 0.5f * std::cos (2.0f * std::numbers::pi_v<float> * (float)i / size);
            fa[(size_t)i] = w * a[(size_t)(8000 + i)];
            fb[(size_t)i] = w * b[(size_t)(8000 + i)];
        }
        fft.performRealOnlyForwardTransform (fa.data());
        fft.performRealOnlyForwardTransform (fb.data());
        std::complex<double> cross = 0.0;
        double aa = 0.0, bb = 0.0;
        for (int k = 1; k < size / 2; ++k)
        {
            const double hz = k * rate / size;
            if (std::abs (hz - 1000.0 * std::round (hz / 1000.0)) < 100.0)
                continue;
            const std::complex<double> x (fa[(size_t)(2 * k)], fa[(size_t)(2 * k + 1)]);
            const std::complex<double> y (fb[(size_t)(2 * k)], fb[(size_t)(2 * k + 1)]);
            cross += x * std::conj (y);
            aa += std::norm (x);
            bb += std::norm (y);
        }
        return std::abs (cross) / std::sqrt (aa * bb + 1e-30);
    };

    const auto first = hissOf (11);
    const auto second = hissOf (12);
    ASSERT_GT (rmsOf (first.first, 4800, 43200), 1e-5);
    EXPECT_LT (correlation (first.first, first.second), 0.3) << "left against right";
    EXPECT_LT (correlation (first.first, second.first), 0.3) << "chain 11 against chain 12";
    const auto again = hissOf (11);
    EXPECT_EQ (again.first, first.first) << "a chain's hiss repeats exactly";
}

} // namespace color_path_test
} // namespace tsr::dsp
