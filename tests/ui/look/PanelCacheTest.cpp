// The cached relief: reused while size and pixel scale stay, rebuilt when they change, kept
// stale during a live resize, and the same picture on every render.
#include "ui/look/PanelCache.h"
#include "ImageProbe.h"
#include "ui/look/ReliefRenderer.h"
#include "ui/look/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using namespace tsr::ui;

// A small panel with one of each feature kind.
std::vector<MouldFeature> smallPanel()
{
    // Every rectangle lies inside the 240 x 150 panel that the tests draw.
    // FeaturesShowWhereTheyLie probes pixels at these positions, so moving a feature means moving
    // its probes too.
    return {{{0, 20, 240, 1}, MouldFeature::engravedGroove, 0},
            {{10, 30, 100, 60}, MouldFeature::screenWindow, 6},
            {{120, 30, 110, 80}, MouldFeature::raisedCard, 8},
            {{10, 100, 100, 40}, MouldFeature::recessedWell, 4},
            {{125, 120, 100, 25}, MouldFeature::plainPlate, 3},
            {{4, 4, 10, 10}, MouldFeature::screwHead, 0}};
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty cache and no
// test depends on another's paints.
struct PanelCacheFixture : ::testing::Test
{
    juce::Image target{juce::Image::RGB, 600, 400, true};
    PanelCache cache;
    const juce::Rectangle<int> bounds{0, 0, 240, 150};

    // The scale reaches the cache only through the transform on the graphics context, as it would
    // in a real paint. The features are the same on each call, so a rebuild can only come from the
    // scale, the area or the defer flag.
    void paintAt (float scale, juce::Rectangle<int> area, bool defer)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        cache.draw (g, area, smallPanel(), defer);
    }
};

using PanelCacheTest = PanelCacheFixture;

TEST (PanelCacheStartTest, StartsEmpty)
{
    const PanelCache fresh;
    EXPECT_TRUE (fresh.image().isNull());
    EXPECT_TRUE (fresh.bounds().isEmpty());
    EXPECT_EQ (fresh.bounds(), juce::Rectangle<int>());
    EXPECT_EQ (fresh.scale(), 0.0f);
    EXPECT_FALSE (fresh.isStale());
}

// Comparing two juce::Image objects asks whether they share the same pixel data, not whether the
// pixels look alike. Keeping a copy in first also holds the old data alive, so a rebuilt image
// can't pass for it.
TEST_F (PanelCacheTest, SameScaleWithinATinyStepReusesTheImage)
{
    paintAt (1.0f, bounds, false);
    const auto first = cache.image();
    ASSERT_TRUE (first.isValid());
    EXPECT_FLOAT_EQ (cache.scale(), 1.0f);

    paintAt (1.0005f, bounds, false);
    EXPECT_EQ (cache.image(), first);

    // This is 0.002 from the first scale and 0.0015 from the last one painted, so it counts as a
    // change measured from either.
    paintAt (1.002f, bounds, false);
    EXPECT_NE (cache.image(), first);
    EXPECT_NEAR (cache.scale(), 1.002f, 1.0e-5f);
}

TEST_F (PanelCacheTest, DeferredResizeKeepsTheOldImageUntilAPaintWithoutDefer)
{
    paintAt (1.0f, bounds, false);
    const auto first = cache.image();

    // Only the width differs from the first paint, and defer is on: the old picture stays and is
    // marked stale.
    paintAt (1.0f, bounds.withWidth (300), true);
    EXPECT_EQ (cache.image(), first);
    EXPECT_TRUE (cache.isStale());

    paintAt (1.0f, bounds.withWidth (300), false);
    EXPECT_NE (cache.image(), first);
    EXPECT_FALSE (cache.isStale());
    EXPECT_EQ (cache.image().getWidth(), 300);
    EXPECT_EQ (cache.bounds(), bounds.withWidth (300));
}

TEST_F (PanelCacheTest, FirstPaintRendersEvenWhenDeferred)
{
    // With nothing cached there is no old picture to keep, so defer is ignored. The size is in
    // pixels: 240 x 2 = 480 and 150 x 2 = 300.
    paintAt (2.0f, bounds, true);
    EXPECT_TRUE (cache.image().isValid());
    EXPECT_EQ (cache.image().getWidth(), 480);
    EXPECT_EQ (cache.image().getHeight(), 300);
    EXPECT_FALSE (cache.image().hasAlphaChannel());
}

TEST_F (PanelCacheTest, NarrowPanelGetsAtLeastEightPixels)
{
    paintAt (1.0f, {0, 0, 3, 2}, false);
    EXPECT_EQ (cache.image().getWidth(), 8);
    EXPECT_EQ (cache.image().getHeight(), 8);
}

TEST_F (PanelCacheTest, ScaleIsClampedToItsRange)
{
    // 0.1 is raised to 0.25, and the image is sized from the raised value: 240 x 0.25 = 60.
    paintAt (0.1f, bounds, false);
    EXPECT_FLOAT_EQ (cache.scale(), 0.25f);
    EXPECT_EQ (cache.image().getWidth(), 60);
}

TEST (ReliefTest, TwoRendersAreByteIdentical)
{
    for (const float scale : {1.0f, 1.5f})
        EXPECT_TRUE (tsr::test::sameBytes (renderRelief ({0, 0, 240, 150}, smallPanel(), scale),
                                           renderRelief ({0, 0, 240, 150}, smallPanel(), scale)))
            << "scale " << scale;
}

TEST (ReliefTest, FeaturesShowWhereTheyLie)
{
    // Panel origin away from zero: features are placed relative to it.
    auto features = smallPanel();
    // Moving the features by the panel's own origin keeps smallPanel's numbers valid as pixel
    // positions in the picture.
    for (auto& f : features)
        f.bounds = f.bounds.translated (100.0f, 50.0f);
    const auto image = renderRelief ({100, 50, 240, 150}, features, 1.0f);
    ASSERT_EQ (image.getWidth(), 240);
    // The outer frame: black at the edge, the cards' plate lighter than the well.
    EXPECT_LT (tsr::test::lightness (image.getPixelAt (0, 70)), 16);
    // A mean over an area keeps single textured pixels from deciding the result.
    auto average = [&] (juce::Rectangle<int> area)
    {
        int sum = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += tsr::test::lightness (image.getPixelAt (x, y));
        return sum / area.getWidth() / area.getHeight();
    };
    EXPECT_GT (average ({160, 60, 30, 30}), average ({30, 115, 30, 20}) + 6);
    // The groove is a dark line across the top.
    EXPECT_LT (average ({20, 20, 200, 1}), average ({20, 14, 200, 1}) - 10);
}

} // namespace
