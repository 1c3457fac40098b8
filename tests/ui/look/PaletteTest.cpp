// The palette, the two screen sets, the screen theme flag and the pad-light modes, against the
// values the skin's colour table states.
#include "ui/look/LookSettings.h"
#include "ui/look/ThemePalette.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using namespace tsr::ui;

// Puts the process-wide settings back, whatever a test changed.
struct LookSettingsFixture : ::testing::Test
{
    // GoogleTest runs this after a failed assertion too, so a broken test does not leak its
    // settings into the next. There is no matching set-up: the first test sees the program's own
    // starting values. Tests here rely on the theme starting as colour and the custom pad colour
    // as 0xffff5a3c, so the values restored must stay equal to those defaults.
    void TearDown() override
    {
        screenThemeIsLcd = false;
        setPadLightMode (padLightBlue);
        customPadColour = juce::Colour (0xffff5a3cu);
    }
};

using PaletteTest = LookSettingsFixture;

TEST_F (PaletteTest, EntriesAreTheStatedColours)
{
    struct Entry
    {
        int n;
        std::uint32_t argb;
    };
    // A sample of the palette, not the whole of it. Index 45 is the last valid one, which the size
    // check after the loop pins down. Entries 30 and 43 hold the same colour, so a mix-up between
    // these two would go unnoticed.
    constexpr std::array<Entry, 12> entries{{{0, 0xff2b2b2c},
                                             {3, 0xff0c0c0c},
                                             {6, 0xffe7e2d5},
                                             {9, 0xff2d2b28},
                                             {17, 0xff38393b},
                                             {22, 0xff6c88ff},
                                             {23, 0xffff9526},
                                             {30, 0xfff27c22},
                                             {36, 0xff5ceb70},
                                             {40, 0xff5e5d57},
                                             {43, 0xfff27c22},
                                             {45, 0xff3c3e40}}};
    for (const auto& e : entries)
        EXPECT_EQ (ThemePalette::get()[e.n].getARGB(), e.argb) << "palette colour " << e.n;
    EXPECT_EQ (ThemePalette::size, 46);
}

TEST_F (PaletteTest, ScreenSetsAreTheStatedColours)
{
    struct Entry
    {
        int n;
        std::uint32_t colour, lcd;
    };
    // Each row gives one index in both sets. In the LCD set 5 and 9 share a colour while the
    // colour set keeps them apart, so the two sets cannot be derived from each other by a simple
    // swap.
    constexpr std::array<Entry, 6> entries{{{0, 0xff0b1116, 0xffa6dcc5},
                                            {3, 0xffeae6db, 0xff10302a},
                                            {4, 0xff8593a0, 0xff3f6f60},
                                            {5, 0xff7fe3c4, 0xff0b2620},
                                            {9, 0xfff4f1e8, 0xff0b2620},
                                            {12, 0xffff6b5e, 0xff7a1e14}}};
    const auto& palette = ThemePalette::get();
    for (const auto& e : entries)
    {
        EXPECT_EQ (palette.colourScreen()[e.n].getARGB(), e.colour) << "screen colour " << e.n;
        EXPECT_EQ (palette.lcdScreen()[e.n].getARGB(), e.lcd) << "screen colour " << e.n;
    }
    EXPECT_FALSE (palette.colourScreen().isLcd);
    EXPECT_TRUE (palette.lcdScreen().isLcd);
}

TEST_F (PaletteTest, ThemeSwitchChangesTheScreenColoursAndNoneOfTheFortySix)
{
    // The snapshot holds plain ARGB numbers, not references, so a palette altered in place by the
    // switch would still show up in the comparison below.
    std::array<std::uint32_t, ThemePalette::size> before{};
    for (int n = 0; n < ThemePalette::size; ++n)
        before[(size_t)n] = ThemePalette::get()[n].getARGB();
    const auto colourBackground = ThemePalette::screen()[0];
    EXPECT_FALSE (ThemePalette::screen().isLcd);

    // Nothing else is called after setting the flag, so `screen()` has to consult it on each call
    // and must not remember an earlier choice.
    screenThemeIsLcd = true;

    EXPECT_TRUE (ThemePalette::screen().isLcd);
    EXPECT_NE (ThemePalette::screen()[0], colourBackground);
    EXPECT_EQ (ThemePalette::screen()[0].getARGB(), 0xffa6dcc5u);
    for (int n = 0; n < ThemePalette::size; ++n)
        EXPECT_EQ (ThemePalette::get()[n].getARGB(), before[(size_t)n]) << "palette colour " << n;
    EXPECT_EQ (&ThemePalette::get(), &ThemePalette::get());
}

TEST_F (PaletteTest, PadLightModeIsClamped)
{
    // Pairs of the mode asked for and the mode read back. Values outside 0 to 3 go to the nearer
    // end, so -5 gives 0 and 9 gives 3, rather than being ignored or wrapped.
    constexpr std::array<std::array<int, 2>, 6> cases{{{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {9, 3}}};
    for (const auto& [asked, stored] : cases)
    {
        setPadLightMode (asked);
        EXPECT_EQ (padLightMode(), stored) << "asked " << asked;
    }
}

TEST_F (PaletteTest, RainbowHueStepsRoundTheWheel)
{
    struct Case
    {
        int pad;
        float hue;
    };
    // 0.56 + pad x 0.026, wrapped: pad 17 is 1.002 -> 0.002, pad 38 is 1.548 -> 0.548.
    constexpr std::array<Case, 4> cases{{{0, 0.56f}, {1, 0.586f}, {17, 0.002f}, {38, 0.548f}}};
    for (const auto& c : cases)
        EXPECT_NEAR (rainbowHue (c.pad), c.hue, 1.0e-5f) << "pad " << c.pad;
}

TEST_F (PaletteTest, PadLightColourFollowsTheMode)
{
    setPadLightMode (padLightBlue);
    EXPECT_EQ (padLightColour (5).getARGB(), 0xff6c88ffu);
    setPadLightMode (padLightOrange);
    EXPECT_EQ (padLightColour (5).getARGB(), 0xffff9526u);
    setPadLightMode (padLightCustom);
    // No line above sets the custom colour, so this relies on the default that the fixture also
    // restores. The next assignment shows that a new colour takes effect without setting the mode
    // again.
    EXPECT_EQ (padLightColour (5).getARGB(), 0xffff5a3cu);
    customPadColour = juce::Colour (0xff123456u);
    EXPECT_EQ (padLightColour (5).getARGB(), 0xff123456u);

    // HSV (0.56, 0.72, 1.0) by hand: sector 3 of 6 with f = 0.36 gives
    // (1 - 0.72, 1 - 0.72 x 0.36, 1) = (0.28, 0.7408, 1.0) -> (71, 189, 255).
    setPadLightMode (padLightRainbow);
    const auto c = padLightColour (0);
    // 0.28 x 255 is 71.4 and 0.7408 x 255 is 188.9, so a margin of 1 accepts either rounding or
    // truncation. Blue is at full value and needs no margin.
    EXPECT_NEAR (c.getRed(), 71, 1);
    EXPECT_NEAR (c.getGreen(), 189, 1);
    EXPECT_EQ (c.getBlue(), 255);
    EXPECT_EQ (c.getAlpha(), 255);
}

TEST_F (PaletteTest, ColourOperationsFollowTheirDefinitions)
{
    // brighter by k: 255 - (255 - v) / (1 + k); darker by k: v / (1 + k); alpha a: round(a x 255).
    const juce::Colour c (0xff5e5d57u);
    const auto bright = c.brighter (0.25f);
    // Worked through: red is 94, so 255 - 161 / 1.25 = 126.2. For the darker case blue is 87, and
    // 87 / 1.55 = 56.1.
    EXPECT_NEAR (bright.getRed(), 255 - (255 - 0x5e) / 1.25, 1.0);
    const auto dark = c.darker (0.55f);
    EXPECT_NEAR (dark.getBlue(), 0x57 / 1.55, 1.0);
    // 0.55 x 255 is 140.25, which rounds to 140. An alpha above 1 is limited to fully opaque
    // instead of overflowing the byte.
    EXPECT_EQ (c.withAlpha (0.55f).getAlpha(), 140);
    EXPECT_EQ (c.withAlpha (1.7f).getAlpha(), 255);
}

} // namespace
