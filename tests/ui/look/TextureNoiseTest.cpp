// The mixing hash, the value noise and the emboss relief against values worked out apart from
// the code: the numbers below come from a few lines of Python that follow the written formulas
// (lowbias32, the lattice hash, smoothstep interpolation) with 32-bit wrap-around.
#include "ui/look/TextureNoise.h"

#include "support/PixelLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
using namespace tsr::ui;

TEST (TextureNoiseTest, MixIsTheLowbias32Finaliser)
{
    constexpr std::array<std::array<std::uint32_t, 2>, 5> cases{{{0u, 0u},
                                                                 {1u, 1753845952u},
                                                                 {0x9E3779B9u, 33350994u},
                                                                 {12345u, 2435775735u},
                                                                 {0xdeadbeefu, 3861431939u}}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ (mixBits (in), out) << in;
}

TEST (TextureNoiseTest, GeneratorAdvancesByTheGoldenStepAndMixes)
{
    TextureRandom random{0};
    EXPECT_EQ (random.nextBits(), 33350994u);
    EXPECT_EQ (random.state, 0x9E3779B9u);
    TextureRandom other{5};
    const auto bits = other.nextBits();
    EXPECT_FLOAT_EQ (unitFromBits (bits), (float)(bits & 0xffffff) / 16777216.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float u = other.next();
        ASSERT_GE (u, 0.0f);
        ASSERT_LT (u, 1.0f);
    }
}

TEST (TextureNoiseTest, ValueNoiseMatchesIndependentValues)
{
    struct Case
    {
        float x, y;
        std::uint32_t seed;
        int period;
        double expected;
    };
    constexpr std::array<Case, 6> cases{{{0.0f, 0.0f, 7, 0, 0.26485084276646376},
                                         {3.0f, 5.0f, 20903, 0, -0.03184557892382145},
                                         {-2.0f, 4.0f, 11150, 0, -0.7598229954019189},
                                         {2.5f, 0.25f, 3241, 0, -0.18380588635773165},
                                         {10.75f, -3.5f, 20973, 0, -0.011117151370854117},
                                         {130.3f, 7.9f, 45237, 100, 0.16899856476940928}}};
    for (const auto& c : cases)
        EXPECT_NEAR (valueNoise (c.x, c.y, c.seed, c.period), c.expected, 2.0e-5) << c.x << ", " << c.y;
}

TEST (TextureNoiseTest, PeriodicNoiseTiles)
{
    for (const int period : {2, 7, 102})
        for (float x = -3.0f; x < 5.0f; x += 0.37f)
        {
            const float plain = valueNoise (x, x * 0.5f, 99, period);
            EXPECT_NEAR (valueNoise (x + (float)period, x * 0.5f, 99, period), plain, 1.0e-4f);
            EXPECT_NEAR (valueNoise (x, x * 0.5f - (float)period, 99, period), plain, 1.0e-4f);
        }
}

TEST (TextureNoiseTest, NoiseRowGivesWhatValueNoiseGives)
{
    tsr::ui::ValueNoiseRow row (-5, 40, 0.37f, 1234);
    std::array<float, 40> values{};
    row.evaluate (2.6f, values.data());
    for (int k = 0; k < 40; ++k)
        EXPECT_NEAR (values[(size_t)k], valueNoise ((float)(k - 5) * 0.37f, 2.6f, 1234), 1.0e-6f) << k;
}

TEST (TextureNoiseTest, EmbossAddsTheDiagonalHeightDifference)
{
    // A flat grey image: every pixel gains round((h(x-1,y-1) - h(x+1,y+1)) x k x 255) with
    // h = 0.35 n(x 2.2222223 / a, seed ^ 0x5bd1e995) + 0.65 n(x / a, seed), worked out here
    // straight from valueNoise.
    constexpr float a = 2.0f, k = 0.5f;
    constexpr std::uint32_t seed = 20903;
    juce::Image image (juce::Image::RGB, 24, 16, false);
    image.clear (image.getBounds(), juce::Colour (0xff808080u));
    embossNoise (image, {2, 3, 18, 10}, a, k, seed);

    auto h = [&] (float px, float py)
    {
        return 0.35f * valueNoise (px * 2.2222223f / a, py * 2.2222223f / a, seed ^ 0x5bd1e995u) +
               0.65f * valueNoise (px / a, py / a, seed);
    };
    int changed = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
        {
            const bool inside = x >= 2 && x < 20 && y >= 3 && y < 13;
            const int t =
                inside ? juce::roundToInt ((h ((float)x - 1, (float)y - 1) - h ((float)x + 1, (float)y + 1)) *
                                           k * 255.0f)
                       : 0;
            const auto pixel = image.getPixelAt (x, y);
            EXPECT_NEAR (pixel.getRed(), std::clamp (128 + t, 0, 255), 1) << x << ", " << y;
            EXPECT_EQ (pixel.getRed(), pixel.getBlue());
            changed += pixel.getRed() != 128 ? 1 : 0;
        }
    EXPECT_GT (changed, 40);
}

// The emboss writes the colour bytes at the image's own stride: in the Windows window's layout
// it gives what it gives in an RGB image and leaves each pixel's fourth byte; a single channel
// it leaves alone.
TEST (TextureNoiseTest, EmbossFollowsThePixelLayout)
{
    juce::Image rgb (juce::Image::RGB, 24, 16, false);
    rgb.clear (rgb.getBounds(), juce::Colour (0xff808080u));
    auto wide = tsr::test::copyIn (tsr::test::PixelLayout::windowsWindow, rgb);
    embossNoise (rgb, {2, 3, 18, 10}, 2.0f, 0.5f, 20903);
    embossNoise (wide, {2, 3, 18, 10}, 2.0f, 0.5f, 20903);
    const juce::Image::BitmapData w (wide, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
        {
            EXPECT_EQ (wide.getPixelAt (x, y), rgb.getPixelAt (x, y)) << x << ", " << y;
            EXPECT_EQ (w.getPixelPointer (x, y)[3], tsr::test::windowPadByte) << x << ", " << y;
        }

    juce::Image single (juce::Image::SingleChannel, 24, 16, true);
    const auto before = single.createCopy();
    embossNoise (single, single.getBounds(), 2.0f, 0.5f, 20903);
    const juce::Image::BitmapData a (single, juce::Image::BitmapData::readOnly), b (before, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), 24), 0) << y;
}

} // namespace
