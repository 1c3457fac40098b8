// The pictures kept in memory of their own: cleared at first, drawn into and read back like
// juce's own images of the same format, and copied whole, small or large.
#include "ui/look/LargeImage.h"
#include "ImageProbe.h"

#include <gtest/gtest.h>

#include <array>

namespace large_image_test
{
using tsr::ui::makeLargeImage;

void paintScene (juce::Image& image)
{
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040u), 0.0f, 0.0f, juce::Colour (0x80e0d0c0u),
                                             (float)image.getWidth(), (float)image.getHeight(), false));
    g.fillEllipse (image.getBounds().toFloat().reduced (3.5f));
    g.setColour (juce::Colours::white.withAlpha (0.4f));
    g.drawLine (0.0f, 0.0f, (float)image.getWidth(), (float)image.getHeight(), 2.5f);
}

struct Case
{
    juce::Image::PixelFormat format;
    int width, height;
};

TEST (LargeImageTest, StartsClearAndDrawsAsJuceImagesDo)
{
    // Small ones come from the ordinary allocator, the large ones from their own memory.
    const std::array<Case, 5> cases{{{juce::Image::RGB, 7, 5},
                                     {juce::Image::ARGB, 33, 17},
                                     {juce::Image::RGB, 701, 451},
                                     {juce::Image::ARGB, 1403, 902},
                                     {juce::Image::SingleChannel, 1031, 517}}};
    for (const auto& c : cases)
    {
        auto large = makeLargeImage (c.format, c.width, c.height);
        ASSERT_EQ (large.getFormat(), c.format);
        ASSERT_EQ (large.getWidth(), c.width);
        ASSERT_EQ (large.getHeight(), c.height);
        juce::Image plain (c.format, c.width, c.height, true);
        EXPECT_TRUE (tsr::test::sameBytes (large, plain)) << c.width << " x " << c.height << " not clear";

        paintScene (large);
        paintScene (plain);
        EXPECT_TRUE (tsr::test::sameBytes (large, plain)) << c.width << " x " << c.height;

        // A copy made before writing (as juce makes one of a shared image) holds the same
        // pixels, and writing into it leaves the original as it was.
        auto copy = large;
        copy.duplicateIfShared();
        EXPECT_TRUE (tsr::test::sameBytes (copy, plain)) << c.width << " x " << c.height;
        copy.clear ({1, 1, 2, 2}, juce::Colours::red);
        EXPECT_FALSE (tsr::test::sameBytes (copy, plain)) << c.width << " x " << c.height;
        EXPECT_TRUE (tsr::test::sameBytes (large, plain)) << c.width << " x " << c.height;
    }
}

} // namespace large_image_test
