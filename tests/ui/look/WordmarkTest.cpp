// The wordmark: its halftone shadow only at display sizes and with a visible shadow colour,
// the ochre tail of the product name, and the width the layout sizes the logo by.
#include "ui/look/Wordmark.h"
#include "ImageProbe.h"
#include "ui/look/FontSet.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using namespace tsr::ui;

const juce::Colour shadowRed{0xffff0000};
const juce::Colour ochre{0xffa88434};

// Where the wordmark stands in a 400 by 80 picture: baseline 60 from the left edge at 10.
constexpr float originX = 10.0f, baseline = 60.0f;

juce::Image paintWordmark (float height, juce::Colour ink, juce::Colour shadow)
{
    return tsr::test::paintImage (400, 80, 1.0f,
                                  [&] (juce::Graphics& g) {
                                      drawWordmark (g, {originX, baseline}, height, ink, shadow);
                                  });
}

/** Pixels close to a colour, and the leftmost and rightmost columns they lie in. */
struct Found
{
    int count = 0;
    int left = 100000;
    int right = -1;
};

Found find (const juce::Image& image, juce::Colour wanted)
{
    Found found;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() > 200 && std::abs (c.getRed() - wanted.getRed()) < 12 &&
                std::abs (c.getGreen() - wanted.getGreen()) < 12 &&
                std::abs (c.getBlue() - wanted.getBlue()) < 12)
            {
                ++found.count;
                found.left = std::min (found.left, x);
                found.right = std::max (found.right, x);
            }
        }
    return found;
}

TEST (WordmarkTest, HalftoneShadowOnlyFromHeight26WithAVisibleShadowColour)
{
    // Transparent ink leaves only the shadow and the ochre letters on the picture.
    struct Case
    {
        float height;
        juce::Colour shadow;
        bool shadowShows;
    };
    const std::array<Case, 5> cases{{{26.0f, shadowRed, true},
                                     {31.0f, shadowRed, true},
                                     {25.9f, shadowRed, false},
                                     {18.0f, shadowRed, false},
                                     {31.0f, shadowRed.withAlpha ((juce::uint8)0), false}}};
    for (const auto& c : cases)
    {
        const auto image = paintWordmark (c.height, juce::Colours::transparentBlack, c.shadow);
        EXPECT_EQ (find (image, shadowRed).count > 20, c.shadowShows) << "height " << c.height;
    }
}

TEST (WordmarkTest, OnlyTheLastThreeLettersOfTheProductNameAreOchre)
{
    const auto image =
        paintWordmark (31.0f, juce::Colours::transparentBlack, juce::Colours::transparentBlack);
    const auto tail = find (image, ochre);
    ASSERT_GT (tail.count, 20);
    // "Tessara": the ochre "ara" starts well into the product name and ends the wordmark.
    const float width = wordmarkWidth();
    EXPECT_GT ((float)tail.left, originX + 0.7f * width);
    EXPECT_NEAR ((float)tail.right, originX + width, 6.0f);
    // The white ink ends before the ochre tail begins.
    const auto white = find (paintWordmark (31.0f, juce::Colours::white, juce::Colours::transparentBlack),
                             juce::Colours::white);
    EXPECT_LT (white.right, tail.left + 2);
}

TEST (WordmarkTest, ReturnedWidthSpansTheInkAndEqualsWordmarkWidthAt31)
{
    juce::Image image (juce::Image::ARGB, 400, 80, true);
    juce::Graphics g (image);
    const float width = drawWordmark (g, {originX, baseline}, 31.0f, juce::Colours::white, {});
    EXPECT_FLOAT_EQ (width, wordmarkWidth());

    const auto ink = find (image, juce::Colours::white);
    EXPECT_LE ((float)ink.left, originX + 3.0f);
    // Two words at 31 units high are far wider than tall, and fit the 260 units the top strip
    // leaves before the subtitle.
    EXPECT_GT (width, 150.0f);
    EXPECT_LT (width, 300.0f);
}

TEST (WordmarkTest, WidthGrowsWithHeight)
{
    juce::Image image (juce::Image::ARGB, 800, 160, true);
    juce::Graphics g (image);
    const float small = drawWordmark (g, {0.0f, 60.0f}, 20.0f, juce::Colours::white, {});
    const float large = drawWordmark (g, {0.0f, 140.0f}, 40.0f, juce::Colours::white, {});
    EXPECT_NEAR (large / small, 2.0f, 0.1f);
}

TEST (WordmarkTest, BrandFontsHaveTheRequestedHeightAndKerning)
{
    EXPECT_FLOAT_EQ (BrandFonts::makerFont (31.0f).getHeight(), 31.0f);
    EXPECT_FLOAT_EQ (BrandFonts::productFont (12.0f).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (BrandFonts::makerFont (31.0f).getExtraKerningFactor(), -0.065f);
    EXPECT_FLOAT_EQ (BrandFonts::productFont (31.0f).getExtraKerningFactor(), 0.01f);
    // The faces are the set's Archivo Expanded Black and Playfair Display SemiBold Italic.
    EXPECT_EQ (BrandFonts::makerFont (31.0f).getTypefacePtr(), FontSet::get().typeface (9));
    EXPECT_EQ (BrandFonts::productFont (31.0f).getTypefacePtr(), FontSet::get().typeface (8));
}

} // namespace
