// The screen glass: mesh pitch by pixel scale, the mesh's strength by theme, and its cache.
#include "ui/look/ScreenGlass.h"
#include "ImageProbe.h"
#include "ui/look/LookSettings.h"

#include <gtest/gtest.h>

#include <array>

namespace screen_glass_test
{
using namespace tsr::ui;

struct ThemeFixture : ::testing::Test
{
    // The theme flag is shared by the whole program. Resetting it here, which runs even after a
    // failed check, keeps the LCD theme from leaking into later tests.
    void TearDown() override { screenThemeIsLcd = false; }
};

using ScreenGlassTest = ThemeFixture;

TEST_F (ScreenGlassTest, MeshPitchFollowsThePixelScale)
{
    struct Case
    {
        float scale;
        int pitch;
    };
    // round(max(s, 1) x 2.6), at least 2.
    constexpr std::array<Case, 6> cases{{{0.25f, 3}, {0.8f, 3}, {1.0f, 3}, {1.15f, 3}, {2.0f, 5}, {3.0f, 8}}};
    // Scales below 1 count as 1, so 0.25 and 0.8 both give 2.6, rounded to 3. 1.15 gives 2.99,
    // also 3, while 2 gives 5.2, so 5, and 3 gives 7.8, so 8.
    for (const auto& c : cases)
        EXPECT_EQ (glassMeshPitch (c.scale), c.pitch) << "scale " << c.scale;
}

TEST_F (ScreenGlassTest, MeshLinesLieOnEveryPitchAndAreStrongerOnTheLcd)
{
    // A 200 x 100 screen at scale 2: near the bottom right only the mesh is drawn; mesh columns
    // are 4, 9, 14, ... and rows the same.
    for (const bool lcd : {false, true})
    {
        screenThemeIsLcd = lcd;
        // A new cache for each theme means neither pass can draw the other's picture.
        GlassCache cache;
        const auto image =
            tsr::test::paintImage (200, 100, 2.0f,
                                   [&] (juce::Graphics& g) {
                                       drawScreenGlass (g, {0.0f, 0.0f, 200.0f, 100.0f}, cache);
                                   });
        // 0.07 x 255 = 17.85 rounds to 18 on the LCD, and 0.05 x 255 = 12.75 to 13 otherwise.
        const int alpha = juce::roundToInt ((lcd ? 0.07f : 0.05f) * 255.0f);
        // At pitch 5 a line falls where the remainder is 4. Column 299 is one but row 161 is not,
        // so this pixel shows a column alone; the next probe shows row 164 alone.
        EXPECT_NEAR (image.getPixelAt (299, 161).getAlpha(), alpha, 1) << "lcd " << lcd;
        EXPECT_NEAR (image.getPixelAt (297, 164).getAlpha(), alpha, 1) << "lcd " << lcd;
        EXPECT_EQ (image.getPixelAt (297, 161).getAlpha(), 0) << "lcd " << lcd;
        // Column 300 is right beside the line at 299, so its zero alpha shows the line is one
        // pixel wide.
        EXPECT_EQ (image.getPixelAt (300, 162).getAlpha(), 0) << "lcd " << lcd;
        // The glare darkens the top edge.
        EXPECT_GT (image.getPixelAt (200, 2).getAlpha(), 60);
    }
}

TEST_F (ScreenGlassTest, CacheIsRebuiltOnlyWhenSizeScaleOrThemeChange)
{
    GlassCache cache;
    juce::Image target (juce::Image::ARGB, 400, 200, true);
    auto paint = [&] (float scale, float width)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        drawScreenGlass (g, {0.0f, 0.0f, width, 80.0f}, cache);
        // The returned copy shares the cache's pixel data, so equality between two results means
        // no rebuild took place.
        return cache.image;
    };
    const auto first = paint (1.0f, 150.0f);
    EXPECT_EQ (paint (1.0f, 150.0f), first);
    EXPECT_EQ (first.getWidth(), 150);

    screenThemeIsLcd = true;
    const auto lcd = paint (1.0f, 150.0f);
    EXPECT_NE (lcd, first);
    EXPECT_TRUE (cache.isLcd);

    // A fractional width is rounded to whole pixels, 151.5 to 152; at scale 2 below it is exactly
    // 303.
    const auto wider = paint (1.0f, 151.5f);
    EXPECT_NE (wider, lcd);
    EXPECT_EQ (wider.getWidth(), 152);

    const auto finer = paint (2.0f, 151.5f);
    EXPECT_NE (finer, wider);
    EXPECT_EQ (finer.getWidth(), 303);
}

} // namespace screen_glass_test
