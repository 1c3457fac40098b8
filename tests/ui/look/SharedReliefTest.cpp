// Pictures shared between editors: two panels alike draw one relief, and two grain overlays of a
// size one grain, while either is held; a panel at another size or pixel scale gets its own. Once
// the last panel or overlay drawing a picture is gone, or has moved to another size, the shared
// set lets go of it too.
#include "ImageProbe.h"
#include "ui/look/GrainOverlay.h"
#include "ui/look/MouldTextures.h"
#include "ui/look/PanelCache.h"
#include "ui/look/ReliefRenderer.h"

#include <gtest/gtest.h>

#include <array>

namespace shared_relief_test
{
using namespace tsr::ui;

std::vector<MouldFeature> panel()
{
    return {{{10, 30, 100, 60}, MouldFeature::screenWindow, 6},
            {{120, 30, 110, 80}, MouldFeature::raisedCard, 8},
            {{4, 4, 10, 10}, MouldFeature::screwHead, 0}};
}

juce::Image drawn (PanelCache& cache, float scale, juce::Rectangle<int> bounds)
{
    juce::Image target (juce::Image::RGB, 600, 400, true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    cache.draw (g, bounds, panel(), false);
    return cache.image();
}

struct Case
{
    float scale;
    juce::Rectangle<int> bounds;
    bool shared;
};

TEST (SharedReliefTest, PanelsAlikeDrawOneRelief)
{
    const juce::Rectangle<int> bounds (0, 0, 240, 150);
    const std::array<Case, 4> cases{{{1.0f, {0, 0, 240, 150}, true},
                                     {1.5f, {0, 0, 240, 150}, false},
                                     {1.0f, {0, 0, 250, 150}, false},
                                     {1.0f, {5, 0, 240, 150}, false}}};
    for (const auto& c : cases)
    {
        PanelCache first, second;
        const auto a = drawn (first, 1.0f, bounds);
        const auto b = drawn (second, c.scale, c.bounds);
        EXPECT_EQ (a == b, c.shared) << "scale " << c.scale << ", bounds " << c.bounds.toString();
    }
}

TEST (SharedReliefTest, TheSharedReliefIsTheOneRenderedAlone)
{
    PanelCache first, second;
    drawn (first, 2.0f, {0, 0, 240, 150});
    EXPECT_TRUE (tsr::test::sameBytes (drawn (second, 2.0f, {0, 0, 240, 150}),
                                       renderRelief ({0, 0, 240, 150}, panel(), 2.0f)));
}

TEST (SharedReliefTest, GrainOverlaysOfOneSizeDrawOneGrain)
{
    GrainOverlay first, second, other;
    first.setBounds (0, 0, 100, 50);
    second.setBounds (0, 0, 100, 50);
    other.setBounds (0, 0, 120, 50);
    juce::Image target (juce::Image::ARGB, 240, 100, true);
    for (auto* overlay : {&first, &second, &other})
    {
        juce::Graphics g (target);
        overlay->paintEntireComponent (g, false);
    }
    EXPECT_EQ (first.grainImage(), second.grainImage());
    EXPECT_NE (first.grainImage(), other.grainImage());
    EXPECT_TRUE (tsr::test::sameBytes (second.grainImage(), GrainOverlay::makeGrain (100, 50)));
}

// Another editor stays open (it holds the shared set) while the panels and the overlay of a
// closed one go: their pictures must not stay in the set until some other picture is made.
TEST (SharedReliefTest, APictureNobodyDrawsAnyMoreIsLetGo)
{
    const auto openEditor = MouldTextures::shared();
    {
        auto first = std::make_unique<PanelCache>();
        PanelCache second;
        drawn (*first, 1.0f, {0, 0, 240, 150});
        drawn (second, 1.0f, {0, 0, 240, 150});
        GrainOverlay overlay;
        overlay.setBounds (0, 0, 100, 50);
        {
            juce::Image target (juce::Image::ARGB, 100, 50, true);
            juce::Graphics g (target);
            overlay.paintEntireComponent (g, false);
        }
        EXPECT_EQ (openEditor->imageCount(), 2u) << "one relief and one grain";

        first.reset();
        EXPECT_EQ (openEditor->imageCount(), 2u) << "the second panel still draws the relief";
    }
    EXPECT_EQ (openEditor->imageCount(), 0u);
}

// A panel and an overlay that are resized keep only the picture of their new size in the set.
TEST (SharedReliefTest, APictureOfASizeLeftBehindIsLetGo)
{
    const auto openEditor = MouldTextures::shared();
    PanelCache panelCache;
    GrainOverlay overlay;
    const auto paintOverlay = [&overlay]
    {
        juce::Image target (juce::Image::ARGB, 200, 100, true);
        juce::Graphics g (target);
        overlay.paintEntireComponent (g, false);
    };
    drawn (panelCache, 1.0f, {0, 0, 240, 150});
    overlay.setBounds (0, 0, 100, 50);
    paintOverlay();
    ASSERT_EQ (openEditor->imageCount(), 2u) << "one relief and one grain";

    drawn (panelCache, 1.0f, {0, 0, 250, 150});
    EXPECT_EQ (openEditor->imageCount(), 2u) << "the relief of the old size went";
    drawn (panelCache, 2.0f, {0, 0, 250, 150});
    EXPECT_EQ (openEditor->imageCount(), 2u) << "the relief of the old pixel scale went";

    overlay.setBounds (0, 0, 120, 50);
    EXPECT_EQ (openEditor->imageCount(), 1u) << "a resized overlay lets its grain go at once";
    paintOverlay();
    EXPECT_EQ (openEditor->imageCount(), 2u);
    EXPECT_TRUE (tsr::test::sameBytes (overlay.grainImage(), GrainOverlay::makeGrain (120, 50)));
}

} // namespace shared_relief_test
