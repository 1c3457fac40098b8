// The film grain: an xorshift image from a fixed seed, the same after every resize, and a
// layer that no click stops at.
#include "ui/look/GrainOverlay.h"
#include "ImageProbe.h"
#include "support/PixelLayouts.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tsr::ui::GrainOverlay;

TEST (GrainOverlayTest, FirstPixelsFollowTheXorshiftFromItsSeed)
{
    // From state 27153, by a short script: the low bytes b of the first eight xorshift states
    // and the grain ((b - 128)^2 >> 10) each gives.
    struct Pixel
    {
        int b, a;
    };
    constexpr std::array<Pixel, 8> expected{
        {{176, 2}, {94, 1}, {14, 12}, {225, 9}, {155, 0}, {195, 4}, {186, 3}, {174, 2}}};
    const auto grain = GrainOverlay::makeGrain (8, 2);
    for (size_t x = 0; x < expected.size(); ++x)
    {
        const auto p = grain.getPixelAt ((int)x, 0);
        EXPECT_EQ (p.getAlpha(), expected[x].a) << x;
        const int white = expected[x].b >= 128 && expected[x].a > 0 ? 255 : 0;
        if (expected[x].a > 0)
        {
            EXPECT_EQ (p.getRed(), white) << x;
        }
    }
}

TEST (GrainOverlayTest, GrainStaysWithinItsRangeAndIsRepeatable)
{
    const auto a = GrainOverlay::makeGrain (300, 200);
    EXPECT_TRUE (tsr::test::sameBytes (a, GrainOverlay::makeGrain (300, 200)));
    int maximum = 0;
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; x += 3)
            maximum = std::max (maximum, (int)a.getPixelAt (x, y).getAlpha());
    EXPECT_LE (maximum, 16);
    EXPECT_GE (maximum, 14);
}

TEST (GrainOverlayTest, PaintMakesTheGrainInPhysicalPixelsAndResizeDropsIt)
{
    GrainOverlay overlay;
    overlay.setBounds (0, 0, 100, 50);
    overlay.setOpacity (0.5f);
    bool clicks = true, childClicks = true;
    overlay.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    auto paint = [&] (float scale)
    {
        return tsr::test::paintImage (100, 50, scale,
                                      [&] (juce::Graphics& g) { overlay.paintEntireComponent (g, false); });
    };
    const auto once = paint (2.0f);
    EXPECT_EQ (overlay.grainImage().getWidth(), 200);
    EXPECT_EQ (overlay.grainImage().getHeight(), 100);
    EXPECT_TRUE (tsr::test::sameBytes (overlay.grainImage(), GrainOverlay::makeGrain (200, 100)));

    overlay.setBounds (0, 0, 120, 50);
    EXPECT_FALSE (overlay.grainImage().isValid());
    overlay.setBounds (0, 0, 100, 50);
    EXPECT_TRUE (tsr::test::sameBytes (paint (2.0f), once));
}

} // namespace

namespace
{
// The grain laid straight on a picture's pixels is what the framework draws with the grain's
// image at the overlay's opacity, byte for byte, over any background and within any clip: one
// area, areas side by side on a row (where the framework's runs start), areas apart.
TEST (GrainOverlayTest, GrainBlendedOntoPixelsIsWhatTheFrameworkDraws)
{
    const auto grain = GrainOverlay::makeGrain (97, 61);
    juce::Image background (juce::Image::RGB, 97, 61, false);
    juce::Random random (4711);
    for (int y = 0; y < background.getHeight(); ++y)
        for (int x = 0; x < background.getWidth(); ++x)
            background.setPixelAt (x, y, juce::Colour ((juce::uint32)random.nextInt() | 0xff000000u));

    const auto list = [] (std::initializer_list<juce::Rectangle<int>> rects)
    {
        juce::RectangleList<int> l;
        for (const auto& r : rects)
            l.add (r);
        return l;
    };
    const std::array<juce::RectangleList<int>, 5> clips{{
        list ({{0, 0, 97, 61}}),
        list ({{13, 7, 40, 29}}),
        list ({{90, 50, 20, 20}}),
        list ({{5, 5, 10, 20}, {15, 10, 10, 20}, {40, 0, 3, 61}}),
        list ({{1, 1, 30, 5}, {31, 1, 30, 9}, {20, 30, 50, 2}, {72, 30, 5, 2}}),
    }};
    for (const auto layout : tsr::test::pixelLayouts)
    for (const float opacity : {0.5f, 0.2f, 0.73f, 0.003f})
        for (const auto& clip : clips)
        {
            auto drawn = tsr::test::copyIn (layout, background);
            {
                juce::Graphics g (drawn);
                g.reduceClipRegion (clip);
                g.setOpacity (opacity);
                g.drawImageAt (grain, 0, 0);
            }
            auto blended = tsr::test::copyIn (layout, background);
            ASSERT_TRUE (GrainOverlay::blendGrain (blended, grain, clip, opacity)) << opacity;
            EXPECT_TRUE (tsr::test::sameBytes (drawn, blended))
                << tsr::test::nameOf (layout) << ", opacity " << opacity << " within " << clip.getBounds().toString();
        }

    // Near full opacity the framework copies rows by another formula: left to it.
    auto untouched = background.createCopy();
    EXPECT_FALSE (GrainOverlay::blendGrain (untouched, grain, clips[0], 1.0f));
    EXPECT_TRUE (tsr::test::sameBytes (untouched, background));
    // So is a target of a layout the blend was not made for.
    juce::Image argb (juce::Image::ARGB, 97, 61, true), single (juce::Image::SingleChannel, 97, 61, true);
    for (auto* target : {&argb, &single})
    {
        const auto before = target->createCopy();
        EXPECT_FALSE (GrainOverlay::blendGrain (*target, grain, clips[0], 0.5f));
        EXPECT_TRUE (tsr::test::sameBytes (*target, before));
    }
}
} // namespace
