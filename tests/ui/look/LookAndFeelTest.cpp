// The look and feel's measurable rules: popup-menu item sizes, where a tooltip opens, the
// knob-cap cache's key, size clamps, limit and hits, and a few pixels of what it draws.
#include "ImageProbe.h"
#include "ui/look/FontSet.h"
#include "ui/look/TSRLookAndFeel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using tsr::ui::FontSet;
using tsr::ui::TSRLookAndFeel;

// Covers two kinds of item: a separator has one fixed size whatever its text, and any other item
// is 27 px high and as wide as its text plus 74 px.
TEST (LookAndFeelTest, IdealPopupMenuItemSizes)
{
    TSRLookAndFeel look;
    int w = 0, h = 0;
    // Here true marks a separator. A measured text would come out at 74 px or more, so a width of
    // 50 shows that the text is not counted.
    look.getIdealPopupMenuItemSize ("anything", true, 20, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 11);

    // The empty string measures nothing, so its item is exactly 74 px wide.
    for (const juce::String text : {"Load sample onto this pad", "X", "Reset to default", ""})
    {
        look.getIdealPopupMenuItemSize (text, false, 20, w, h);
        // The text is measured in two fonts and the wider result counts: 15 px as written, or 11
        // px in capitals with extra kerning, which must be set before measuring.
        auto header = FontSet::font (4, 11.0f);
        header.setExtraKerningFactor (0.1f);
        const float widest = std::max (FontSet::font (1, 15.0f).getStringWidthFloat (text),
                                       header.getStringWidthFloat (text.toUpperCase()));
        EXPECT_EQ (h, 27) << text;
        EXPECT_EQ (w, (int)std::ceil (widest) + 74) << text;
    }
}

TEST (LookAndFeelTest, TooltipsOpenAwayFromTheNearestCornerAndStayInside)
{
    TSRLookAndFeel look;
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    const juce::String tip = "CURSOR: left / right = decrease / increase the last touched control.";
    const auto atTopLeft = look.getTooltipBounds (tip, {100, 100}, screen);
    // The tip's top left corner sits 18 px right of the pointer and 20 px below it.
    EXPECT_EQ (atTopLeft.getPosition(), juce::Point<int> (118, 120));
    EXPECT_LE (atTopLeft.getWidth(), 340);

    // Near the bottom-right corner: above and to the left of the pointer.
    const auto atCorner = look.getTooltipBounds (tip, {1910, 1075}, screen);
    // Opening to the right would start at 1910 + 18 = 1928, past the screen's edge at 1920, so the
    // tip ends 12 px left of the pointer and 8 px above it.
    EXPECT_EQ (atCorner.getRight(), 1910 - 12);
    EXPECT_EQ (atCorner.getBottom(), 1075 - 8);
    EXPECT_TRUE (screen.contains (atCorner));

    // A parent area smaller than the tip: it is pulled inside, shrunk to fit.
    const juce::Rectangle<int> small (50, 50, 120, 30);
    const auto squeezed = look.getTooltipBounds (tip, {160, 75}, small);
    EXPECT_TRUE (small.contains (squeezed)) << squeezed.toString();
}

TEST (LookAndFeelTest, CapCacheKeyAndSizeClamps)
{
    struct Case
    {
        float radius, scale;
        int size;
    };
    // The size is the diameter in pixels, 2 x radius x scale, with the scale held to 0.5..8 and
    // the result to 4..1024. The fifth case gives 1600 and is cut to 1024; a zero radius still
    // gets 4.
    constexpr std::array<Case, 6> cases{{{10.0f, 1.0f, 20},
                                         {10.0f, 2.0f, 40},
                                         {3.0f, 0.3f, 4},     // scale counts as 0.5: 3 px, clamped to 4
                                         {10.0f, 10.0f, 160}, // scale counts as 8
                                         {100.0f, 8.0f, 1024},
                                         {0.0f, 1.0f, 4}}};
    for (const auto& c : cases)
        EXPECT_EQ (TSRLookAndFeel::capImageSize (c.radius, c.scale), c.size) << c.radius << " x " << c.scale;
    // The key is twice the size, plus one for a white cap, so caps of equal size but different
    // colour never share an entry.
    EXPECT_EQ (TSRLookAndFeel::capImageKey (20, false), 40);
    EXPECT_EQ (TSRLookAndFeel::capImageKey (20, true), 41);
}

TEST (LookAndFeelTest, CapCacheHoldsAtMost49ImagesAndEmptiesWhenFull)
{
    tsr::ui::MouldTextures cache;
    // Sizes 4 to 52 make 49 different keys, each rendered once, which fills the cache to its
    // limit.
    for (int size = 4; size < 4 + 49; ++size)
        TSRLookAndFeel::cachedCapImage (cache, size, false);
    EXPECT_EQ (cache.capCache.size(), 49u);
    EXPECT_EQ (cache.capRenders, 49);
    TSRLookAndFeel::cachedCapImage (cache, 10, false); // a hit: nothing changes
    EXPECT_EQ (cache.capCache.size(), 49u);
    EXPECT_EQ (cache.capRenders, 49);
    // The fiftieth key empties the full cache before it is stored, so it is left alone there under
    // 2 x 200 + 1 = 401. The render count is a running total that emptying does not reset.
    const auto image = TSRLookAndFeel::cachedCapImage (cache, 200, true);
    EXPECT_EQ (cache.capCache.size(), 1u);
    EXPECT_EQ (cache.capRenders, 50);
    EXPECT_EQ (image.getWidth(), 200);
    EXPECT_EQ (cache.capCache.count (401), 1u);
}

TEST (LookAndFeelTest, AKnobDrawnAThousandTimesBuildsItsCapOnce)
{
    TSRLookAndFeel look;
    auto& cache = look.textures();
    // Starting from an empty cache makes the first draw render its cap. The count is not cleared
    // with it, so the checks below use the difference from this point.
    cache.capCache.clear();
    const int before = cache.capRenders;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    // Only the position changes between draws. It does not enter the cap's key, so every draw
    // after the first is a hit.
    for (int i = 0; i < 1000; ++i)
    {
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 60, 60, (float)(i % 100) / 100.0f, 3.83f, 8.73f, slider);
    }
    EXPECT_EQ (cache.capRenders - before, 1);
    // The property switches the key to the white cap's, which costs one more render at the same
    // size.
    slider.getProperties().set ("whiteCap", true);
    juce::Graphics g (image);
    look.drawRotarySlider (g, 0, 0, 60, 60, 0.5f, 3.83f, 8.73f, slider);
    EXPECT_EQ (cache.capRenders - before, 2);
    // Detaches the slider while the look still exists, since JUCE expects no component to be using
    // a look and feel when it is destroyed.
    slider.setLookAndFeel (nullptr);
}

/** The alpha of the knob's value arc at an angle, on a 100 px knob (track radius 41.28). */
int arcAlphaAt (juce::Slider& slider, TSRLookAndFeel& look, float position, float angle)
{
    const auto image =
        tsr::test::paintImage (100, 100, 1.0f,
                               [&] (juce::Graphics& g) {
                                   look.drawRotarySlider (g, 0, 0, 100, 100, position, 3.83f, 8.73f, slider);
                               });
    const float r = 0.43f * 96.0f;
    // Angles run clockwise from the top, as in JUCE's rotary sliders, hence sine for x and minus
    // cosine for y. At 6.28 the probe lands on (50, 9), straight above the centre.
    return image
        .getPixelAt ((int)std::round (50.0f + r * std::sin (angle)),
                     (int)std::round (50.0f - r * std::cos (angle)))
        .getAlpha();
}

TEST (LookAndFeelTest, ValueArcFollowsBipolarNoArcAndEnabled)
{
    TSRLookAndFeel look;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // The middle is 6.28, about a full turn, so a bipolar arc begins at the top of the knob.
    const float start = 3.83f, end = 8.73f, middle = (start + end) / 2.0f;
    const float nearStart = start + 0.4f;
    // Plain: at the top of its travel the arc covers the start; the track alone is faint.
    EXPECT_GT (arcAlphaAt (slider, look, 1.0f, nearStart), 200);
    EXPECT_LT (arcAlphaAt (slider, look, 0.0f, nearStart + 0.3f), 100);
    // Bipolar turned fully left: from the middle back to the start.
    slider.getProperties().set ("bipolar", true);
    EXPECT_GT (arcAlphaAt (slider, look, 0.0f, nearStart), 200);
    // Turned fully right, the arc runs from 6.28 to 8.73 and leaves the probe at 4.23 on bare
    // track. At 0.5 it has no length, so even a probe just left of the middle finds only track.
    EXPECT_LT (arcAlphaAt (slider, look, 1.0f, nearStart), 100);
    EXPECT_LT (arcAlphaAt (slider, look, 0.5f, middle - 0.4f), 100);
    // Bipolar is still set, so this is the draw that gave over 200 above, and only noArc can have
    // removed the arc.
    slider.getProperties().set ("noArc", true);
    EXPECT_LT (arcAlphaAt (slider, look, 0.0f, nearStart), 100);
    // Without this, the disabled case below would pass because of noArc and prove nothing about
    // the enabled state.
    slider.getProperties().remove ("noArc");
    slider.setEnabled (false);
    EXPECT_LT (arcAlphaAt (slider, look, 0.0f, nearStart), 100);
}

TEST (LookAndFeelTest, PopupItemsShowSwatchTickAndPlainTick)
{
    TSRLookAndFeel look;
    const juce::Colour red (0xffff0000);
    auto paintItem = [&] (bool ticked, const juce::Colour* colour)
    {
        return tsr::test::paintImage (
            200, 27, 1.0f,
            [&] (juce::Graphics& g)
            {
                // The flags are separator, active, highlighted, ticked and submenu, in that order.
                // The last argument is the item's text colour, which is shown as a swatch; null
                // means no swatch.
                look.drawPopupMenuItem (g, {0, 0, 200, 27}, false, true, false, ticked, false, "Red", {},
                                        nullptr, colour);
            },
            juce::Colour (0xff121213));
    };
    // Tick column centre: x = 3 + 13 + 1 = 17, y = 13.5.
    const auto swatch = paintItem (false, &red);
    EXPECT_EQ (swatch.getPixelAt (17, 13), red);
    const auto ticked = paintItem (true, &red);
    EXPECT_GT (tsr::test::lightness (ticked.getPixelAt (17, 5)),
               90); // the cream frame, 1.2 px over y = 4.9..6.1
    // The same pixel without a tick shows the bare background, whose lightness is 18.
    EXPECT_LT (tsr::test::lightness (swatch.getPixelAt (17, 5)), 40);
    // With no colour to frame, the tick itself is drawn in the centre of the column.
    const auto plain = paintItem (true, nullptr);
    EXPECT_GT (tsr::test::lightness (plain.getPixelAt (17, 13)), 150);
    EXPECT_LT (tsr::test::lightness (paintItem (false, nullptr).getPixelAt (17, 13)), 40);
}

} // namespace

namespace
{

TEST (LookAndFeelTest, TheWhiteCapIsLightAndTheGreyCapIsNot)
{
    // Renders directly, without a cache, so the colours are judged on the cap image alone.
    const auto white = TSRLookAndFeel::renderCapImage (40, true);
    const auto grey = TSRLookAndFeel::renderCapImage (40, false);
    EXPECT_GT (tsr::test::lightness (white.getPixelAt (14, 14)), 220);
    EXPECT_LT (tsr::test::lightness (grey.getPixelAt (20, 20)), 200);
    EXPECT_EQ (white.getPixelAt (0, 0).getAlpha(), 0); // round: the corners stay clear
}

} // namespace

namespace
{

TEST (LookAndFeelTest, TheCapIsDrawnAtFullStrength)
{
    // The white cap of a 100 px knob: radius 0.2812 x 96 = 27 px round the centre.
    TSRLookAndFeel look;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.getProperties().set ("whiteCap", true);
    const auto image = tsr::test::paintImage (
        100, 100, 1.0f,
        [&] (juce::Graphics& g) { look.drawRotarySlider (g, 0, 0, 100, 100, 0.0f, 3.83f, 8.73f, slider); });
    // The probe is 8 px left of and above the centre, about 11 px away, well inside the 27 px cap.
    EXPECT_GT (tsr::test::lightness (image.getPixelAt (42, 42)), 210);
}

} // namespace
