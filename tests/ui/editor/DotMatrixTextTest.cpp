// The dot-matrix text of the LCD screen: the glyph rows of a few characters, drawn as printed
// in a font table (bit 4 the leftmost column), and the pitch and cut of text in a box.
#include "ui/panels/DotMatrixText.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using Rows = std::array<std::uint8_t, 7>;

TEST (DotMatrixTextTest, GlyphRowsOfKnownCharacters)
{
    struct Case
    {
        juce::juce_wchar c;
        Rows rows;
    };
    const std::array<Case, 10> cases{{
        {'A', {0x0e, 0x11, 0x11, 0x11, 0x1f, 0x11, 0x11}},
        {'a', {0x0e, 0x11, 0x11, 0x11, 0x1f, 0x11, 0x11}}, // lower case reads as upper
        {'0', {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}},
        {' ', {0, 0, 0, 0, 0, 0, 0}},
        {'_', {0, 0, 0, 0, 0, 0, 0x1f}},
        {'|', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, // as "!"
        {'~', {0, 0, 0, 0x1f, 0, 0, 0}},                   // as "-"
        {'{', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, // outside the table: "?"
        {0x00e9, {0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
        {'\\', {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}},
    }};
    for (const auto& c : cases)
        EXPECT_EQ (tsr::ui::dotMatrixGlyph (c.c), c.rows) << (int)c.c;
}

TEST (DotMatrixTextTest, PitchFollowsTheBoxAndNeverFallsBelowEightTenths)
{
    struct Case
    {
        float width, height;
        int characters;
        float maxDot, pitch;
    };
    constexpr std::array<Case, 4> cases{{
        {600, 30, 10, 3.0f, 3.0f}, // the maximum
        {600, 15, 10, 3.0f, 2.0f}, // the height: 15 x 2 / 15
        {120, 30, 10, 3.0f, 2.0f}, // the width: 120 / 60
        {60, 30, 100, 3.0f, 0.8f}, // a long text: held at 0.8
    }};
    for (const auto& c : cases)
        EXPECT_NEAR (tsr::ui::dotMatrixPitch ({0, 0, c.width, c.height}, c.characters, c.maxDot), c.pitch,
                     1e-5f)
            << c.width << "x" << c.height;
}

TEST (DotMatrixTextTest, TextLongerThanTheBoxIsCutNotSqueezed)
{
    // Box 48 px wide: at the 0.8 px floor a cell is 4.8 px, so ten characters fit; the
    // eleventh and later are not drawn.
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (image);
        tsr::ui::drawDotMatrixText (g, juce::String::repeatedString ("8", 40), {0, 0, 48, 20},
                                    juce::Justification::centredLeft, juce::Colours::white,
                                    juce::Colours::transparentBlack, 3.0f);
    }
    bool inked = false;
    for (int y = 0; y < 20; ++y)
    {
        inked = inked || image.getPixelAt (45, y).getAlpha() > 0;
        for (int x = 49; x < 100; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    }
    EXPECT_TRUE (inked);
}

} // namespace
