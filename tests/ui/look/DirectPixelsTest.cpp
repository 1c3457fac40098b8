// Pixels written straight into the renderer's target must be the pixels the framework's own calls
// write: each case paints the same thing both ways into opaque RGB images, laid out as the Linux
// window's and as the Windows window's back buffers are, and compares them byte for byte (the
// Windows layout's fourth bytes too), at whole and fractional scales.
#include "support/PixelLayouts.h"
#include "ui/look/DirectPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

namespace
{
using tsr::test::PixelLayout;
using tsr::ui::DirectPixels;

int differingRows (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData x (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData y (b, juce::Image::BitmapData::readOnly);
    if (x.pixelStride != y.pixelStride || x.lineStride != y.lineStride)
        return a.getHeight();
    int rows = 0;
    for (int row = 0; row < a.getHeight(); ++row)
        rows += std::memcmp (x.getLinePointer (row), y.getLinePointer (row), (size_t)(a.getWidth() * x.pixelStride)) != 0;
    return rows;
}

juce::Image background (PixelLayout layout = PixelLayout::rgbImage)
{
    juce::Image image (juce::Image::RGB, 160, 120, false);
    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff30405a), 0.0f, 0.0f, juce::Colour (0xffc08040),
                                                 160.0f, 120.0f, false));
        g.fillAll();
    }
    return tsr::test::copyIn (layout, image);
}

TEST (DirectPixels, OnlyATargetWithoutRotationAndWithAClipOfRectanglesIsReached)
{
    juce::Image rgb (juce::Image::RGB, 20, 20, true), argb (juce::Image::ARGB, 20, 20, true);
    juce::Graphics onRgb (rgb), onArgb (argb);
    const auto toRgb = DirectPixels::of (onRgb), toArgb = DirectPixels::of (onArgb);
    ASSERT_TRUE (toRgb.has_value() && toArgb.has_value());
    EXPECT_TRUE (toRgb->targetIsRgb());
    EXPECT_FALSE (toArgb->targetIsRgb());
    auto windows = tsr::test::windowsWindowImage (20, 20);
    juce::Graphics onWindows (windows);
    const auto toWindows = DirectPixels::of (onWindows);
    ASSERT_TRUE (toWindows.has_value());
    EXPECT_TRUE (toWindows->targetIsRgb()) << "four bytes a pixel, rows bottom up";
    onRgb.addTransform (juce::AffineTransform::rotation (0.3f));
    EXPECT_FALSE (DirectPixels::of (onRgb).has_value()) << "rotated";
    juce::Graphics clippedToAPath (rgb);
    juce::Path round;
    round.addEllipse (2.0f, 2.0f, 15.0f, 15.0f);
    clippedToAPath.reduceClipRegion (round);
    EXPECT_FALSE (DirectPixels::of (clippedToAPath).has_value());
}

// A copy lands where the renderer rounds its position to, unless the renderer would resample:
// off whole pixels by more than an eighth at any quality but the lowest.
TEST (DirectPixels, AnImageIsCopiedWhereTheRendererPutsIt)
{
    struct Case
    {
        float x, y;
        bool lowQuality;
        std::optional<juce::Point<int>> at;
    };
    const Case cases[] = {
        {3.0f, 4.0f, false, juce::Point<int> (3, 4)},
        {2.99999f, 4.0f, true, juce::Point<int> (3, 4)},
        {2.99999f, 4.0f, false, std::nullopt}, // just under a whole pixel: resampled
        {3.4f, 4.6f, true, juce::Point<int> (3, 5)},
        {3.05f, 4.0f, false, juce::Point<int> (3, 4)}, // within an eighth: copied
    };
    juce::Image target (juce::Image::RGB, 20, 20, true);
    juce::Graphics g (target);
    const auto pixels = DirectPixels::of (g);
    ASSERT_TRUE (pixels.has_value());
    for (const auto& c : cases)
        EXPECT_EQ (pixels->copiedAt (juce::AffineTransform::translation (c.x, c.y), c.lowQuality), c.at)
            << c.x << ", " << c.y;
    g.addTransform (juce::AffineTransform::scale (1.5f));
    EXPECT_FALSE (pixels->copiedAt ({}, true).has_value()) << "scaled";
}

// A path filled round a hole: its colour or its gradient over the clip with the hole taken out.
// The rectangle's top edge halfway through a row gives a run of half coverage across the hole.
TEST (DirectPixels, APathFilledRoundAHoleIsTheFillWithTheHoleOutOfTheClip)
{
    juce::Path shapes[2];
    shapes[0].addRoundedRectangle (12.3f, 9.7f, 120.0f, 80.0f, 5.2f);
    shapes[1].addRectangle (20.0f, 20.5f, 100.0f, 60.0f);
    const juce::Rectangle<int> hole (30, 20, 70, 40);
    for (const auto layout : tsr::test::pixelLayouts)
    for (const float scale : {1.0f, 1.25f, 1.6f})
        for (const bool gradient : {false, true})
            for (const auto& shape : shapes)
            {
                const auto paint = [&] (bool direct)
                {
                    auto image = background (layout);
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.reduceClipRegion (juce::Rectangle<int> (4, 3, 140, 100));
                    if (gradient)
                        g.setGradientFill (juce::ColourGradient (juce::Colour (0x4080c0ff), 0.0f, 10.0f,
                                                                 juce::Colour (0xc0ffe0a0), 0.0f, 90.0f, false));
                    else
                        g.setColour (juce::Colour (0x9a40e080));
                    const auto pixels = DirectPixels::of (g);
                    if (!pixels)
                    {
                        ADD_FAILURE() << "no pixels to reach";
                        return image;
                    }
                    const auto holePixels = pixels->pixelsWithin (hole.toFloat());
                    if (direct)
                    {
                        EXPECT_TRUE (pixels->canFillAround (holePixels));
                        EXPECT_TRUE (pixels->fillAround (shape, holePixels));
                    }
                    else
                    {
                        g.excludeClipRegion (hole);
                        g.fillPath (shape);
                    }
                    return image;
                };
                EXPECT_EQ (differingRows (paint (false), paint (true)), 0)
                    << tsr::test::nameOf (layout) << ", scale " << scale << (gradient ? ", gradient" : ", colour");
            }
}

TEST (DirectPixels, AClipOfSeveralPiecesIsNotFilledRoundAHole)
{
    juce::Image image (juce::Image::RGB, 100, 100, true);
    juce::Graphics g (image);
    juce::RectangleList<int> clip ({0, 0, 40, 100});
    clip.add ({60, 0, 40, 100});
    g.reduceClipRegion (clip);
    const auto pixels = DirectPixels::of (g);
    ASSERT_TRUE (pixels.has_value());
    EXPECT_FALSE (pixels->canFillAround ({10, 10, 10, 10}));
    EXPECT_TRUE (pixels->canFillAround ({0, 0, 100, 100})) << "nothing left to fill";
}

// Four layers blended in one pass: a picture under (opaque in part, so the pass also blends onto
// what lies below), a colour, a gradient's rows and a picture over; against the framework's four
// calls, with a clip of two pieces.
TEST (DirectPixels, LayersBlendedInOnePassAreTheFrameworksFourCalls)
{
    juce::Image under (juce::Image::ARGB, 90, 70, true), over (juce::Image::ARGB, 90, 70, true);
    {
        juce::Graphics g (under);
        g.setColour (juce::Colour (0xff607080));
        g.fillRect (0, 0, 90, 50);
        g.setColour (juce::Colour (0x80a03020));
        g.fillRect (0, 50, 90, 20);
        juce::Graphics h (over);
        h.setGradientFill (juce::ColourGradient (juce::Colours::transparentWhite, 0.0f, 0.0f,
                                                 juce::Colours::white.withAlpha (0.3f), 90.0f, 70.0f, false));
        h.fillAll();
        h.setColour (juce::Colours::black);
        h.drawText ("KICK", juce::Rectangle<float> (5.0f, 40.0f, 60.0f, 20.0f), juce::Justification::centredLeft);
    }
    const juce::ColourGradient rows (juce::Colour (0x2040a0ff), 0.0f, 12.0f, juce::Colour (0xb0c0f0ff), 0.0f, 80.0f,
                                     false);
    const juce::Colour colour (0x8c3080e0);
    const juce::Point<int> at (11, 9);
    const juce::Rectangle<int> area (15, 12, 81, 63); // 81 wide: four pixels at a time and a tail
    juce::RectangleList<int> clip ({0, 0, 160, 40});
    clip.add ({0, 44, 70, 76});

    for (const auto layout : tsr::test::pixelLayouts)
    {
    auto framework = background (layout);
    {
        juce::Graphics g (framework);
        g.reduceClipRegion (clip);
        g.reduceClipRegion (area);
        g.drawImageAt (under, at.x, at.y);
        g.setColour (colour);
        g.fillRect (area);
        g.setGradientFill (rows);
        g.fillRect (area);
        g.drawImageAt (over, at.x, at.y);
    }
    auto direct = background (layout);
    {
        juce::Graphics g (direct);
        g.reduceClipRegion (clip);
        const auto pixels = DirectPixels::of (g);
        ASSERT_TRUE (pixels.has_value());
        g.setColour (colour);
        const auto colourPixel = pixels->fillColour();
        g.setGradientFill (rows);
        DirectPixels::RowGradient gradientRows;
        ASSERT_TRUE (pixels->captureGradient (gradientRows));
        ASSERT_TRUE (DirectPixels::canBlendLayers (area, {under, at}, {over, at}));
        EXPECT_TRUE (pixels->blendLayers (area, {under, at}, colourPixel, gradientRows, {over, at}));
    }
    EXPECT_EQ (differingRows (framework, direct), 0) << tsr::test::nameOf (layout);
    }

    // A picture that does not cover the area, or has no alpha, is refused.
    EXPECT_FALSE (DirectPixels::canBlendLayers (area.withWidth (90), {under, at}, {over, at}));
    const juce::Image opaque (juce::Image::RGB, 90, 70, true);
    EXPECT_FALSE (DirectPixels::canBlendLayers (area, {opaque, at}, {over, at}));
}

// A picture copied round a hole, into a clip of two pieces: the framework's copy with the hole
// taken out of the clip.
TEST (DirectPixels, APictureCopiedRoundAHoleIsTheFrameworksCopyWithoutIt)
{
    juce::Image picture (juce::Image::ARGB, 93, 61, true);
    {
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x10ffffff), 0.0f, 0.0f, juce::Colour (0xe0203040), 93.0f,
                                                 61.0f, false));
        g.fillRoundedRectangle (1.5f, 2.5f, 88.0f, 55.0f, 6.0f);
    }
    const juce::Point<int> at (17, 13);
    const juce::Rectangle<int> hole (30, 25, 50, 30);
    juce::RectangleList<int> clip ({0, 0, 160, 50});
    clip.add ({0, 53, 100, 67});
    for (const auto layout : tsr::test::pixelLayouts)
    {
    const auto paint = [&] (bool direct)
    {
        auto image = background (layout);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        const auto pixels = DirectPixels::of (g);
        EXPECT_TRUE (pixels.has_value());
        if (direct && pixels)
            EXPECT_TRUE (pixels->copyAround ({picture, at}, hole));
        else
        {
            g.excludeClipRegion (hole);
            g.drawImageAt (picture, at.x, at.y);
        }
        return image;
    };
    EXPECT_EQ (differingRows (paint (false), paint (true)), 0) << tsr::test::nameOf (layout);
    }
}

// An opaque picture copied into a clip of two pieces, onto an opaque target in either window's
// layout and onto one with alpha, as the framework copies it.
TEST (DirectPixels, AnOpaquePictureIsCopiedAsTheFrameworkCopiesIt)
{
    auto picture = background().getClippedImage ({7, 5, 91, 63}).createCopy();
    juce::RectangleList<int> clip ({0, 0, 160, 50});
    clip.add ({0, 53, 100, 67});
    const std::pair<const char*, std::function<juce::Image()>> targets[] = {
        {"RGB", [] { return background (PixelLayout::rgbImage); }},
        {"Windows window", [] { return background (PixelLayout::windowsWindow); }},
        {"ARGB",
         []
         {
             juce::Image image (juce::Image::ARGB, 160, 120, true);
             image.clear (image.getBounds(), juce::Colour (0x80402010));
             return image;
         }},
    };
    for (const auto& [name, target] : targets)
    {
        const auto paint = [&, &target = target] (bool direct)
        {
            auto image = target();
            juce::Graphics g (image);
            g.reduceClipRegion (clip);
            const auto pixels = DirectPixels::of (g);
            EXPECT_TRUE (pixels.has_value());
            if (direct && pixels)
                EXPECT_TRUE (pixels->copyOpaque ({picture, {17, 13}}));
            else
                g.drawImageAt (picture, 17, 13);
            return image;
        };
        EXPECT_EQ (differingRows (paint (false), paint (true)), 0) << name;
    }
}

// A target or a picture of a layout the writes were not made for is refused before anything is
// written, so that the framework draws: a single channel, whose rows three- or four-byte writes
// would overrun, a target with alpha for the passes that blend onto opaque pixels, a picture
// whose pixels are not the layout the copy reads.
TEST (DirectPixels, ALayoutTheWritesWereNotMadeForIsRefusedUntouched)
{
    const auto opaque = background().getClippedImage ({0, 0, 30, 20}).createCopy();
    juce::Image withAlpha (juce::Image::ARGB, 30, 20, true);
    withAlpha.clear (withAlpha.getBounds(), juce::Colour (0x80ff8040));
    const auto widePicture = tsr::test::copyIn (PixelLayout::windowsWindow, opaque);
    juce::Path square;
    square.addRectangle (2.0f, 2.0f, 20.0f, 20.0f);

    juce::Image single (juce::Image::SingleChannel, 40, 30, true), argb (juce::Image::ARGB, 40, 30, true);
    for (auto* target : {&single, &argb})
    {
        const auto before = target->createCopy();
        {
            juce::Graphics g (*target);
            g.setColour (juce::Colours::red);
            const auto pixels = DirectPixels::of (g);
            ASSERT_TRUE (pixels.has_value());
            EXPECT_FALSE (pixels->targetIsRgb());
            if (target == &single)
                EXPECT_FALSE (pixels->copyOpaque ({opaque, {3, 4}}));
            EXPECT_FALSE (pixels->copyAround ({withAlpha, {3, 4}}, {}));
            EXPECT_FALSE (pixels->fillAround (square, {}));
            g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 0.0f, 30.0f,
                                                     false));
            DirectPixels::RowGradient rows;
            ASSERT_TRUE (pixels->captureGradient (rows));
            EXPECT_FALSE (pixels->blendLayers ({5, 5, 10, 10}, {withAlpha, {0, 0}}, {}, rows, {withAlpha, {0, 0}}));
        }
        EXPECT_EQ (differingRows (before, *target), 0);
    }

    auto rgb = background();
    const auto before = rgb.createCopy();
    {
        juce::Graphics g (rgb);
        const auto pixels = DirectPixels::of (g);
        ASSERT_TRUE (pixels.has_value());
        EXPECT_FALSE (pixels->copyOpaque ({widePicture, {3, 4}})) << "a picture of four bytes a pixel";
        EXPECT_FALSE (pixels->copyAround ({opaque, {3, 4}}, {})) << "a picture without alpha";
    }
    EXPECT_EQ (differingRows (before, rgb), 0);
}

TEST (DirectPixels, OnlyARowByRowGradientIsCaptured)
{
    juce::Image image (juce::Image::RGB, 50, 50, true);
    juce::Graphics g (image);
    const auto pixels = DirectPixels::of (g);
    ASSERT_TRUE (pixels.has_value());
    DirectPixels::RowGradient rows;
    g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 40.0f, 0.0f, false));
    EXPECT_FALSE (pixels->captureGradient (rows)) << "across";
    g.setGradientFill (juce::ColourGradient (juce::Colours::red, 20.0f, 20.0f, juce::Colours::blue, 40.0f, 0.0f, true));
    EXPECT_FALSE (pixels->captureGradient (rows)) << "radial";
    g.setColour (juce::Colours::red);
    EXPECT_FALSE (pixels->captureGradient (rows)) << "a colour";
    g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 0.0f, 40.0f, false));
    EXPECT_TRUE (pixels->captureGradient (rows));
}
} // namespace
