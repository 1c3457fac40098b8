// The film grain: an xorshift image from a fixed seed, the same after every resize, and a
// layer that no click stops at.
#include "ui/look/GrainOverlay.h"
#include "ImageProbe.h"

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
