// The maker's mark artwork is parsed once for everything that holds the shared cache, and
// rasterised again only when the pixel height it is drawn at changes.
#include "update/overlays/MarkCache.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tsr::ui::MarkCache;

TEST (MarkCache, HoldersShareOneInstanceAndALaterOneGetsANewOne)
{
    auto first = MarkCache::get();
    auto second = MarkCache::get();
    EXPECT_EQ (first.get(), second.get());
    EXPECT_TRUE (first->hasArtwork());
    first.reset();
    second.reset();
    auto later = MarkCache::get();
    EXPECT_NE (later, nullptr);
}

TEST (MarkCache, RastersAgainOnlyWhenThePixelHeightChanges)
{
    MarkCache cache (MarkCache::embeddedSvg());
    ASSERT_TRUE (cache.hasArtwork());
    juce::Image canvas (juce::Image::ARGB, 400, 400, true);

    struct Step
    {
        float scale;                // of the graphics context
        juce::Rectangle<float> box; // drawn into
        int rasterHeight;
        int rasters;                // made so far
    };
    // Height-limited box: the artwork is 112 high; width-limited: 112 x 214 / 205 = 116.9.
    const std::array<Step, 7> steps{{
        {1.0f, {0, 0, 200, 112}, 112, 1},
        {1.0f, {50, 50, 200, 112}, 112, 1}, // moved: the same raster
        {1.0f, {0, 0, 300, 112}, 112, 1},   // wider box, same height
        {2.0f, {0, 0, 200, 112}, 224, 2},   // twice the pixels
        {2.0f, {0, 0, 200, 112}, 224, 2},
        {1.0f, {0, 0, 112, 300}, 117, 3},   // width-limited
        {1.0f, {0, 0, 4, 4}, 8, 4},         // never below 8 pixels
    }};
    for (const auto& step : steps)
    {
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (step.scale));
        cache.draw (g, step.box);
        EXPECT_EQ (cache.rasterHeight(), step.rasterHeight) << step.box.toString() << " x" << step.scale;
        EXPECT_EQ (cache.rasterCount(), step.rasters);
    }
}

TEST (MarkCache, TheArtworkIsDrawnInsideItsBoxAndNothingOutside)
{
    MarkCache cache (MarkCache::embeddedSvg());
    juce::Image canvas (juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g (canvas);
        cache.draw (g, {100, 40, 112, 118});
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < canvas.getHeight(); ++y)
        for (int x = 0; x < canvas.getWidth(); ++x)
            if (canvas.getPixelAt (x, y).getAlpha() > 0)
                (juce::Rectangle<int> (100, 40, 112, 118).contains (x, y) ? inside : outside)++;
    EXPECT_GT (inside, 2000);
    EXPECT_EQ (outside, 0);
}

TEST (MarkCache, ArtworkThatCannotBeParsedLeavesTheBoxEmpty)
{
    const std::array<const char*, 5> broken{{
        "",
        "<svg",
        "not xml at all",
        "<html><body/></html>",
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M 0 0 L",
    }};
    for (const auto* text : broken)
    {
        MarkCache cache (text);
        juce::Image canvas (juce::Image::ARGB, 120, 120, true);
        {
            juce::Graphics g (canvas);
            cache.draw (g, {0, 0, 112, 118});
        }
        bool any = false;
        for (int y = 0; y < 120 && !any; ++y)
            for (int x = 0; x < 120 && !any; ++x)
                any = canvas.getPixelAt (x, y).getAlpha() > 0;
        EXPECT_FALSE (any) << text;
    }
}

} // namespace
