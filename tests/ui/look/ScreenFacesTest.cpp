// The screen faces and section titles by pixel probes, in both screen themes.
#include "ui/look/ScreenFaces.h"
#include "ImageProbe.h"
#include "ui/look/FontSet.h"
#include "ui/look/LookSettings.h"
#include "ui/look/ThemePalette.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using namespace tsr::ui;

struct ThemeFixture : ::testing::Test
{
    void TearDown() override { screenThemeIsLcd = false; }
};

using ScreenFacesTest = ThemeFixture;

juce::Image switchFace (bool on, bool enabled, bool learn = false)
{
    return tsr::test::paintImage (
        120, 30, 2.0f,
        [&] (juce::Graphics& g) {
            drawStepperFace (g, {4.0f, 2.0f, 110.0f, 26.0f}, "LOOP", true, on, enabled, learn);
        });
}

TEST_F (ScreenFacesTest, FaceSizesFollowTheBoxHeight)
{
    struct Case
    {
        float height, led, arrow, text;
    };
    constexpr std::array<Case, 3> cases{
        {{20.0f, 6.0f, 5.2f, 11.5f}, {26.0f, 7.0f, 6.76f, 14.0f}, {10.0f, 5.5f, 5.0f, 11.5f}}};
    for (const auto& c : cases)
    {
        const auto sizes = stepperFaceSizes (c.height);
        EXPECT_FLOAT_EQ (sizes.led, c.led) << c.height;
        EXPECT_FLOAT_EQ (sizes.arrow, c.arrow) << c.height;
        EXPECT_FLOAT_EQ (sizes.text, c.text) << c.height;
    }
}

TEST_F (ScreenFacesTest, DisabledSwitchThatIsOnShowsADarkLed)
{
    // The LED: 7 px wide (0.3 x 26 clamped), centred 1 + 3.5 px into the inner box (x 9).
    const auto ledCentre =
        juce::Point<int> (juce::roundToInt ((9.0f + 4.5f) * 2.0f), juce::roundToInt (15.0f * 2.0f + 3.0f));
    const auto lit = switchFace (true, true).getPixelAt (ledCentre.x, ledCentre.y);
    const auto disabled = switchFace (true, false).getPixelAt (ledCentre.x, ledCentre.y);
    const auto off = switchFace (false, true).getPixelAt (ledCentre.x, ledCentre.y);
    EXPECT_GT (lit.getGreen(), 180);
    EXPECT_LT (tsr::test::lightness (disabled), tsr::test::lightness (lit) - 60);
    EXPECT_EQ (disabled, off);
}

TEST_F (ScreenFacesTest, DisabledAndOffTextIsDim)
{
    // The brightest text pixel of each face: bright text (screen colour 3) only when on and
    // enabled, else the dim screen colour 4.
    auto brightest = [] (const juce::Image& image)
    {
        int best = 0;
        for (int y = 14; y < 46; ++y)
            for (int x = 60; x < 200; ++x)
                best = std::max (best, tsr::test::lightness (image.getPixelAt (x, y)));
        return best;
    };
    const int bright = brightest (switchFace (true, true));
    EXPECT_NEAR (bright, tsr::test::lightness (ThemePalette::screen()[3]), 12);
    EXPECT_LE (brightest (switchFace (true, false)), tsr::test::lightness (ThemePalette::screen()[4]) + 12);
    EXPECT_LE (brightest (switchFace (false, true)), tsr::test::lightness (ThemePalette::screen()[4]) + 12);
}

TEST_F (ScreenFacesTest, LearnAddsALightBlueRing)
{
    // The ring, 1.5 px wide round the box grown by 1.5 px, covers the top pixel row at scale 2;
    // nothing else reaches that far.
    const auto ring = switchFace (true, true, true).getPixelAt (60 * 2, 0);
    EXPECT_EQ (ring.getARGB(), ThemePalette::get()[39].getARGB());
    EXPECT_EQ (switchFace (true, true, false).getPixelAt (60 * 2, 0).getAlpha(), 0);
}

TEST_F (ScreenFacesTest, ThemeSwitchChangesEveryFace)
{
    // Bottom right of a readout, clear of shades, gloss and text: the screen background.
    auto readout = []
    {
        return tsr::test::paintImage (120, 30, 1.0f,
                                      [] (juce::Graphics& g) {
                                          drawScreenReadout (g, {4.0f, 2.0f, 110.0f, 26.0f}, "1", true);
                                      });
    };
    auto stepper = []
    {
        return tsr::test::paintImage (
            120, 30, 1.0f,
            [] (juce::Graphics& g) {
                drawStepperFace (g, {4.0f, 2.0f, 110.0f, 26.0f}, "X", false, false, true, false);
            });
    };
    for (const bool lcd : {false, true})
    {
        screenThemeIsLcd = lcd;
        const auto background = ThemePalette::screen()[0];
        EXPECT_EQ (readout().getPixelAt (100, 22), background) << "lcd " << lcd;
        EXPECT_EQ (stepper().getPixelAt (90, 22), background) << "lcd " << lcd;
    }
}

TEST_F (ScreenFacesTest, SectionTitleLeavesAGapOnlyForItsTitle)
{
    // The top edge at y = 7, 14 px from the left: inside the gap of a titled frame (from 12 to
    // 22 + the title's width), and before the title's text, which starts at 16.
    auto frame = [] (const juce::String& title)
    {
        return tsr::test::paintImage (300, 100, 1.0f,
                                      [&] (juce::Graphics& g) {
                                          drawSectionTitle (g, {0.0f, 0.0f, 300.0f, 100.0f}, title);
                                      });
    };
    const auto closed = frame ({});
    const auto titled = frame ("PADS");
    EXPECT_GT (closed.getPixelAt (14, 7).getAlpha(), 60);
    EXPECT_EQ (titled.getPixelAt (14, 7).getAlpha(), 0);
    const int gapEnd = juce::roundToInt (FontSet::font (1, 12.65f).getStringWidthFloat ("PADS") + 22.0f);
    EXPECT_EQ (titled.getPixelAt (gapEnd - 2, 7).getAlpha(), 0);
    EXPECT_GT (titled.getPixelAt (gapEnd + 2, 7).getAlpha(), 60);
    EXPECT_GT (titled.getPixelAt (150, 7).getAlpha(), 60);
    // The chamfered top-right corner is cut.
    EXPECT_EQ (titled.getPixelAt (299, 7).getAlpha(), 0);
}

} // namespace
