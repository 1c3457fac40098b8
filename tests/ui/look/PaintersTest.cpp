// The free painters by their geometry and by pixel probes of what they draw.
#include "ui/look/Painters.h"
#include "ImageProbe.h"
#include "ui/look/FontSet.h"
#include "ui/look/ThemePalette.h"
#include "ui/look/WearPainters.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using namespace tsr::ui;
using tsr::test::paintImage;

// Gathers the end point of each subpath start and straight line, in drawing order. A close element
// carries no point of its own and is skipped, so a closed octagon gives eight points rather than
// nine. Curve segments are skipped too, so this suits straight-edged outlines.
std::vector<juce::Point<float>> corners (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator i (path); i.next();)
        if (i.elementType == juce::Path::Iterator::startNewSubPath ||
            i.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (i.x1, i.y1);
    return points;
}

TEST (PaintersTest, ChamferCutsFortyFiveDegreeCorners)
{
    // `chamfer` is the cut asked for, `effective` the one the corner points must show after
    // limiting.
    struct Case
    {
        float chamfer, effective;
    };
    // A 100 x 40 rectangle: a chamfer beyond half the shorter side (20) cuts to the midpoints,
    // a negative one leaves the plain rectangle.
    constexpr std::array<Case, 4> cases{{{6.0f, 6.0f}, {20.0f, 20.0f}, {55.0f, 20.0f}, {-3.0f, 0.0f}}};
    for (const auto& c : cases)
    {
        const auto points = corners (chamferedRectPath ({10.0f, 5.0f, 100.0f, 40.0f}, c.chamfer));
        const float e = c.effective;
        // The order counts, since points are compared by index: from the left end of the top edge,
        // clockwise. With the cut limited to 20 the two points on each short side meet, both at
        // (110, 25) on the right. With a cut of 0 each corner appears twice, so the path must
        // still hold eight points.
        const std::array<juce::Point<float>, 8> expected{{{10 + e, 5},
                                                          {110 - e, 5},
                                                          {110, 5 + e},
                                                          {110, 45 - e},
                                                          {110 - e, 45},
                                                          {10 + e, 45},
                                                          {10, 45 - e},
                                                          {10, 5 + e}}};
        // An assertion, not an expectation: the loop below indexes `points` up to the expected
        // size and would read past its end if the path were shorter.
        ASSERT_EQ (points.size(), expected.size()) << "chamfer " << c.chamfer;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_FLOAT_EQ (points[i].x, expected[i].x) << "chamfer " << c.chamfer << " point " << i;
            EXPECT_FLOAT_EQ (points[i].y, expected[i].y) << "chamfer " << c.chamfer << " point " << i;
        }
    }
}

TEST (PaintersTest, ChamferedShapeLeavesTheCornersEmpty)
{
    const auto image = paintImage (100, 40, 1.0f,
                                   [] (juce::Graphics& g)
                                   {
                                       g.setColour (juce::Colours::white);
                                       g.fillPath (chamferedRectPath ({0.0f, 0.0f, 100.0f, 40.0f}, 10.0f));
                                   });
    // With a chamfer of 10 the first corner's cut runs along x + y = 10. Pixel (1, 1) reaches a
    // sum of 4 at most, so it stays empty, and (98, 38) mirrors it in the opposite corner. Pixel
    // (10, 1) starts at a sum of 11 and (1, 20) lies beside the straight part of the left edge, so
    // both are fully covered.
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (98, 38).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 1).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (1, 20).getAlpha(), 255);
}

TEST (PaintersTest, PrintedTextCastsAShadowOnlyWhenLight)
{
    // The text drawn plainly in the same face and height; only the shadow can differ.
    auto printed = [] (juce::Colour colour)
    {
        return paintImage (120, 30, 1.0f,
                           [colour] (juce::Graphics& g)
                           {
                               drawPrintedText (g, "LOAD", {4.0f, 4.0f, 110.0f, 22.0f},
                                                juce::Justification::centredLeft, 14.0f, colour);
                           });
    };
    auto plain = [] (juce::Colour colour)
    {
        return paintImage (120, 30, 1.0f,
                           [colour] (juce::Graphics& g)
                           {
                               // Face 1 and the factor 1.1 must match what `drawPrintedText` does
                               // with a height of 14, as must the box and justification. Any
                               // difference would shift glyph pixels and break the byte comparison
                               // for ink, where no shadow is there to explain it.
                               g.setFont (FontSet::font (1, 14.0f * 1.1f));
                               g.setColour (colour);
                               g.drawText ("LOAD", juce::Rectangle<float> (4.0f, 4.0f, 110.0f, 22.0f),
                                           juce::Justification::centredLeft, false);
                           });
    };
    const auto cream = ThemePalette::get()[6];
    const auto ink = ThemePalette::get()[9];
    // These two checks guard the premise: the samples must stand on opposite sides of half
    // brightness. If a palette change moves one across, the failure shows here and not just as a
    // puzzling image mismatch.
    EXPECT_GT (perceivedBrightness (cream), 0.5f);
    EXPECT_LT (perceivedBrightness (ink), 0.5f);
    EXPECT_FALSE (tsr::test::sameBytes (printed (cream), plain (cream)));
    EXPECT_TRUE (tsr::test::sameBytes (printed (ink), plain (ink)));

    // The shadow lies below the letters: some pixel under the cream text is dark and opaque-ish.
    const auto image = printed (cream);
    int darkPixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // The alpha bound leaves out empty pixels, which could otherwise count as dark. Cream
            // letters are light, so pixels that are both dark and reasonably opaque come from the
            // shadow.
            const auto p = image.getPixelAt (x, y);
            darkPixels += p.getAlpha() > 60 && tsr::test::lightness (p) < 60 ? 1 : 0;
        }
    EXPECT_GT (darkPixels, 3);
}

TEST (PaintersTest, ArrowPointsWhereItsDirectionSays)
{
    // `lit` lies 5 px from the centre towards the tip; `dark` is level with it but 7 px off the
    // arrow's axis, where the narrowing shape must not reach.
    struct Probe
    {
        int direction;
        juce::Point<int> lit, dark;
    };
    // A 20 x 20 box: the tip lies 8 px from the centre, the base 6 px on the other side.
    constexpr std::array<Probe, 4> probes{
        {{0, {10, 5}, {3, 5}}, {1, {15, 10}, {15, 3}}, {2, {10, 15}, {3, 15}}, {3, {5, 10}, {5, 3}}}};
    for (const auto& p : probes)
    {
        const auto image =
            paintImage (20, 20, 1.0f,
                        [&] (juce::Graphics& g) {
                            drawArrowGlyph (g, {0.0f, 0.0f, 20.0f, 20.0f}, p.direction, juce::Colours::white);
                        });
        EXPECT_GT (image.getPixelAt (p.lit.x, p.lit.y).getAlpha(), 200) << "direction " << p.direction;
        EXPECT_EQ (image.getPixelAt (p.dark.x, p.dark.y).getAlpha(), 0) << "direction " << p.direction;
        // The wide base: near the opposite side both probes' neighbours across are lit.
        const auto base = juce::Point<int> (10, 10) - (p.lit - juce::Point<int> (10, 10));
        // `base` is the lit probe mirrored through the centre: for direction 0, (10, 5) becomes
        // (10, 15), just inside the base edge 6 px out. An arrow drawn too short on that side
        // fails here.
        EXPECT_GT (image.getPixelAt (base.x, base.y).getAlpha(), 200) << "direction " << p.direction;
    }
}

TEST (PaintersTest, LitLedIsBrighterThanDarkAndGlows)
{
    const auto green = ThemePalette::get()[36];
    auto led = [&] (bool lit)
    {
        // At scale 2 the probes are in device pixels, twice the logical coordinates. The lamp's
        // box from 10 to 20 covers pixels 20 to 40, so (30, 34) is inside it, below the middle,
        // and (30, 48) is 4 logical units under its lower edge.
        return paintImage (
            30, 30, 2.0f,
            [&] (juce::Graphics& g) {
                drawLed (g, {10.0f, 10.0f, 10.0f, 10.0f}, green, lit);
            },
            juce::Colour (0xff202020u));
    };
    const auto lit = led (true), dark = led (false);
    // Below the glint, at the lamp's centre, and in the halo outside the bezel.
    EXPECT_GT (tsr::test::lightness (lit.getPixelAt (30, 34)),
               tsr::test::lightness (dark.getPixelAt (30, 34)) + 60);
    // Being brighter is not enough: the lit lamp must keep its green hue rather than wash out to
    // white.
    EXPECT_GT (lit.getPixelAt (30, 34).getGreen(), lit.getPixelAt (30, 34).getRed());
    EXPECT_GT (tsr::test::lightness (lit.getPixelAt (30, 48)),
               tsr::test::lightness (dark.getPixelAt (30, 48)));
    // An exact match, because an unlit lamp must leave the background this far from it untouched.
    EXPECT_EQ (dark.getPixelAt (4, 4), juce::Colour (0xff202020u));
}

TEST (PaintersTest, DeepInsetIsDarkerAtTheTopThanShallow)
{
    auto field = [] (bool deep)
    {
        return paintImage (
            80, 40, 1.0f,
            [deep] (juce::Graphics& g) {
                drawInsetField (g, {5.0f, 5.0f, 70.0f, 30.0f}, 3.0f, juce::Colour (0xff808080u), deep);
            });
    };
    // Together the checks demand an order at the top edge: deep darker than shallow, and shallow
    // still darker than the plain 0x80 fill. At (60, 25) both must equal the fill exactly, so the
    // shade has to fade out completely before that point.
    const auto deep = field (true), shallow = field (false);
    // Top shade near the top edge, none at the bottom right.
    EXPECT_LT (tsr::test::lightness (deep.getPixelAt (40, 7)),
               tsr::test::lightness (shallow.getPixelAt (40, 7)));
    EXPECT_LT (tsr::test::lightness (shallow.getPixelAt (40, 7)), 0x80);
    EXPECT_EQ (deep.getPixelAt (60, 25), juce::Colour (0xff808080u));
    EXPECT_EQ (shallow.getPixelAt (60, 25), juce::Colour (0xff808080u));
}

TEST (PaintersTest, KeyWellIsADarkRecessAroundTheKey)
{
    // The mid-grey background makes both outcomes visible: (30, 12), 2 px inside the rectangle
    // passed in, must fall from 0x80 to below 30, while (2, 2), 8 px outside it on both axes, must
    // not change at all.
    const auto image = paintImage (
        60, 40, 1.0f,
        [] (juce::Graphics& g) {
            drawKeyWell (g, {10.0f, 10.0f, 40.0f, 20.0f}, 2.0f);
        },
        juce::Colour (0xff808080u));
    EXPECT_LT (tsr::test::lightness (image.getPixelAt (30, 12)), 30);
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff808080u));
}

TEST (PaintersTest, ScrewsAndWearAreDeterministic)
{
    // Each call builds its own generator from the same seed, so two runs can differ only through
    // state kept outside this lambda. The screws get no generator, just their index, and must
    // repeat from that alone.
    auto worn = []
    {
        return paintImage (
            120, 60, 2.0f,
            [] (juce::Graphics& g)
            {
                for (int i = 1; i <= 4; ++i)
                    drawScrew (g, {15.0f + (float)i * 20.0f, 15.0f}, 6.0f, i);
                TextureRandom random{77};
                for (int i = 0; i < 20; ++i)
                    drawScratch (g, random, {10.0f + 4.0f * (float)i, 40.0f}, 0.3f * (float)i, 12.0f, 0.6f,
                                 i % 2 == 0);
                scatterEdgeChips (g, random, {2.0f, 2.0f, 116.0f, 56.0f}, 30, 1.2f, juce::Colours::grey,
                                  2.8f);
            },
            juce::Colour (0xff303030u));
    };
    // Proves that the drawing repeats, not that it looks right: a painter that drew nothing would
    // pass as well.
    EXPECT_TRUE (tsr::test::sameBytes (worn(), worn()));
}

} // namespace
