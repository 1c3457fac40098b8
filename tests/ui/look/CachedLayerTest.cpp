// A part of the face kept as a picture: painted once, copied on every later paint, painted again
// only when its key, its area or where its pixels fall change; and what the copy shows is what
// painting the part directly showed, at pixel scales that put the part between pixels too.
//
//   window (top level) -> holder scaled by the chassis' scale -> part at (37, 41), 60 x 50
#include "ui/look/CachedLayer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using namespace tsr::ui;

/** Something with soft edges, gradients and text, as a pad's rim is. */
void paintPart (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.6f), 3.0f, 2.0f,
                                             juce::Colours::black.withAlpha (0.5f), 55.0f, 47.0f, false));
    g.drawRoundedRectangle (juce::Rectangle<float> (4.3f, 3.1f, 51.0f, 43.0f), 3.2f, 1.4f);
    g.setColour (juce::Colour (0xffe0b04c));
    g.fillEllipse (30.2f, 8.7f, 9.0f, 9.0f);
    g.setColour (juce::Colours::white);
    g.drawText ("PAD 7", juce::Rectangle<float> (8.0f, 28.0f, 40.0f, 14.0f), juce::Justification::centredLeft);
}

struct Part : juce::Component
{
    bool cached = false;
    std::uint64_t key = 1;
    CachedLayer layer;
    void paint (juce::Graphics& g) override
    {
        if (cached)
            layer.draw (g, *this, getLocalBounds().toFloat(), key, paintPart);
        else
            paintPart (g);
    }
};

struct Window
{
    explicit Window (float scale)
    {
        window.setBounds (0, 0, (int)std::ceil (200 * scale), (int)std::ceil (150 * scale));
        window.addAndMakeVisible (holder);
        holder.setBounds (0, 0, 200, 150);
        holder.setTransform (juce::AffineTransform::scale (scale));
        holder.addAndMakeVisible (part);
        part.setBounds (37, 41, 60, 50);
    }

    /** The window painted into a picture of its own size over a grey ground, its origin at
        origin in that picture's pixels (between pixels, as a component held at (4, 30) is at a
        display scale of 1.25). */
    juce::Image paint (juce::Point<float> origin = {})
    {
        juce::Image image (juce::Image::RGB, window.getWidth(), window.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff404448));
        g.addTransform (juce::AffineTransform::translation (origin));
        window.paintEntireComponent (g, true);
        return image;
    }

    juce::Component window, holder;
    Part part;
};

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (const auto [u, v] : {std::pair{p.getRed(), q.getRed()}, std::pair{p.getGreen(), q.getGreen()},
                                      std::pair{p.getBlue(), q.getBlue()}})
                largest = std::max (largest, std::abs ((int)u - (int)v));
        }
    return largest;
}

TEST (CachedLayerTest, CopyShowsWhatPaintingDirectlyShowedAtEveryScale)
{
    // 1.6 puts the part's origin at (59.2, 65.6): between pixels; so does a window whose own
    // origin lies between the pixels it is painted into.
    struct Case
    {
        float scale;
        juce::Point<float> origin;
    };
    for (const auto& [scale, origin] : {Case{1.0f, {}}, Case{1.6f, {}}, Case{2.0f, {}}, Case{0.6f, {}},
                                        Case{1.25f, {0.0f, 0.5f}}, Case{1.0f, {0.25f, 0.75f}}})
    {
        Window direct (scale), kept (scale);
        kept.part.cached = true;
        const auto expected = direct.paint (origin);
        const auto where = "scale " + juce::String (scale) + ", origin " + origin.toString();
        // Only rounding: a soft edge blended into the picture first, then onto the ground; and a
        // curve cut into straight pieces by where it lies in the pixels, which in the picture
        // are not the window's, so a small one's edge may cover a pixel a twentieth more or less
        // (10 of 255 for the dot at 0.6). A picture half a pixel off shows 70 and more.
        EXPECT_LE (largestDifference (expected, kept.paint (origin)), 12) << where << ", painted";
        EXPECT_LE (largestDifference (expected, kept.paint (origin)), 12) << where << ", copied";
        EXPECT_EQ (kept.part.layer.renders, 1) << where;
        EXPECT_EQ (kept.part.layer.hits, 1) << where;
    }
}

TEST (CachedLayerTest, PaintsAgainOnlyWhenKeyPlaceOrScaleChange)
{
    Window w (1.6f);
    w.part.cached = true;
    struct Step
    {
        const char* what;
        std::function<void (Window&)> change;
        bool paintsAgain;
    };
    // At 1.6 a move of 5 units is 8 pixels, one of 1 unit falls between pixels.
    const std::array<Step, 6> steps{{
        {"nothing", [] (Window&) {}, false},
        {"the key", [] (Window& x) { x.part.key = 2; }, true},
        {"a move by whole pixels", [] (Window& x) { x.part.setTopLeftPosition (42, 46); }, false},
        {"a move between pixels", [] (Window& x) { x.part.setTopLeftPosition (43, 46); }, true},
        {"nothing after the move", [] (Window&) {}, false},
        {"the scale", [] (Window& x) { x.holder.setTransform (juce::AffineTransform::scale (1.25f)); }, true},
    }};
    w.paint();
    for (const auto& step : steps)
    {
        step.change (w);
        const int before = w.part.layer.renders;
        w.paint();
        EXPECT_EQ (w.part.layer.renders - before, step.paintsAgain ? 1 : 0) << step.what;
    }
}

TEST (CachedLayerTest, ImageDrawnInTheClipMatchesTheWholeImageDrawn)
{
    juce::Image source (juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g (source);
        g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue.withAlpha (0.3f),
                                                 300.0f, 200.0f, false));
        g.fillAll();
    }
    // A clip of two small areas; one transform that copies pixels, one that resamples.
    for (const auto& transform : {juce::AffineTransform::translation (7.0f, 5.0f),
                                  juce::AffineTransform::scale (1.37f).translated (3.3f, 2.1f)})
    {
        std::array<juce::Image, 2> out{juce::Image (juce::Image::RGB, 420, 300, true),
                                       juce::Image (juce::Image::RGB, 420, 300, true)};
        for (size_t i = 0; i < out.size(); ++i)
        {
            juce::Graphics g (out[i]);
            juce::RectangleList<int> clip ({40, 30, 50, 40});
            clip.add ({200, 150, 33, 21});
            g.reduceClipRegion (clip);
            if (i == 0)
                g.drawImageTransformed (source, transform);
            else
                drawImageInClip (g, source, transform);
        }
        EXPECT_EQ (largestDifference (out[0], out[1]), 0);
    }
}
} // namespace
