// The mini waveform: one bar per pixel column, as high as the range's peak, drawn into an
// image and probed at known pixels.
#include "ui/editors/MiniWave.h"
#include "SampleEditorSupport.h"

#include <array>

namespace
{
using tsr::SampleAsset;

/** A mono asset of the given samples at 44.1 kHz, analysed so its overview exists. */
SampleAsset::Ptr assetOf (const std::vector<float>& samples)
{
    juce::AudioBuffer<float> audio (1, (int)samples.size());
    for (int i = 0; i < (int)samples.size(); ++i)
        audio.setSample (0, i, samples[(size_t)i]);
    SampleAsset::Ptr asset = new SampleAsset (audio, 44100.0, "probe", {});
    asset->analyse();
    return asset;
}

/** White bars on black, box (0, 0, width, 100). */
juce::Image draw (const SampleAsset& asset, int start, int end, int width)
{
    juce::Image image (juce::Image::ARGB, width, 100, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    tsr::ui::drawMiniWave (g, asset, start, end, 0.0f, 0.0f, (float)width, 100.0f, juce::Colours::white);
    return image;
}

bool lit (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getBrightness() > 0.5f;
}

TEST (MiniWaveTest, ASampleShorterThanOneBinIsReadFromItsSamples)
{
    // 20 samples, shorter than the finest overview bin (32): sample 10 is a half-scale peak.
    std::vector<float> samples (20, 0.0f);
    samples[10] = -0.5f;
    const auto asset = assetOf (samples);
    ASSERT_GT (asset->overview.front().samplesPerBin, 20);

    // Twenty columns of one sample each: column 10 reaches 0.48 x 100 x 0.5 = 24 above and
    // below the centre (y 26 to 74); every other column is a one-pixel line on the centre.
    const auto image = draw (*asset, 0, 20, 20);
    struct Probe
    {
        int x, y;
        bool lit;
    };
    constexpr std::array<Probe, 9> probes{{
        {10, 50, true},
        {10, 27, true},
        {10, 73, true},
        {10, 24, false},
        {10, 76, false},
        {3, 50, true},
        {3, 48, false},
        {3, 52, false},
        {19, 50, true},
    }};
    for (const auto& p : probes)
        EXPECT_EQ (lit (image, p.x, p.y), p.lit) << p.x << ", " << p.y;
}

TEST (MiniWaveTest, SilenceIsALineAndFullScaleFillsNinetySixPercent)
{
    const auto silent = assetOf (std::vector<float> (4096, 0.0f));
    const auto quiet = draw (*silent, 0, 4096, 64);
    for (int x : {0, 31, 63})
    {
        EXPECT_TRUE (lit (quiet, x, 50)) << x;
        EXPECT_FALSE (lit (quiet, x, 48)) << x;
        EXPECT_FALSE (lit (quiet, x, 52)) << x;
    }

    std::vector<float> square (4096);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = i % 2 == 0 ? 1.0f : -1.0f;
    const auto loud = draw (*assetOf (square), 0, 4096, 64);
    // Bars from y 2 to 98 (0.96 of the box).
    for (int x : {0, 31, 63})
    {
        EXPECT_TRUE (lit (loud, x, 3)) << x;
        EXPECT_TRUE (lit (loud, x, 96)) << x;
        EXPECT_FALSE (lit (loud, x, 0)) << x;
        EXPECT_FALSE (lit (loud, x, 99)) << x;
    }
}

} // namespace
