// What a key shows for its toggle state and its LED: a toggled key without an LED stays
// pressed in; a key with an LED stays up and lights the LED instead. Judged by pixel probes of
// the painted key at pixel scale 4: the top edge of the cap and the colour of the LED.
#include "ImageProbe.h"
#include "ui/look/HardwareButton.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace
{
using tsr::ui::HardwareButton;

constexpr float scale = 4.0f;
constexpr int width = 90, height = 36;
const juce::Colour green (0xff3ddc5a);

juce::Image paintKey (HardwareButton& key)
{
    key.setBounds (0, 0, width, height);
    return tsr::test::paintImage (width, height, scale,
                                  [&] (juce::Graphics& g) { key.paintEntireComponent (g, false); });
}

/** The first image row, from the top, where the cream cap shows at a column near the key's
    right end (away from the LED and the text). */
int capTopRow (const juce::Image& image)
{
    const int x = juce::roundToInt ((width - 8) * scale);
    for (int y = 0; y < image.getHeight(); ++y)
        if (tsr::test::lightness (image.getPixelAt (x, y)) > 150)
            return y;
    return -1;
}

TEST (KeyState, ToggleWithoutLedLatchesAndWithLedLights)
{
    struct Case
    {
        bool led;
        bool toggled;
        std::optional<bool> provider;
        bool pressedIn, lit;
    };
    const std::array<Case, 7> cases{{
        {false, false, {}, false, false},
        {false, true, {}, true, false},
        {true, false, {}, false, false},
        {true, true, {}, false, true},
        {true, false, true, false, true},
        {true, true, false, false, false},
        {true, false, false, false, false},
    }};

    HardwareButton reference ("KEY", HardwareButton::cream, HardwareButton::onCap);
    const int upTop = capTopRow (paintKey (reference));
    ASSERT_GT (upTop, 0);

    for (int row = 0; row < (int)cases.size(); ++row)
    {
        const auto& c = cases[(size_t)row];
        HardwareButton key ("KEY", HardwareButton::cream, HardwareButton::onCap);
        if (c.led)
        {
            std::function<bool()> isLit;
            if (c.provider.has_value())
                isLit = [answer = *c.provider] { return answer; };
            key.setLed (green, isLit);
        }
        key.setToggleState (c.toggled, juce::dontSendNotification);
        const auto image = paintKey (key);

        // Latched travel is 0.9 px: 3.6 image rows at scale 4.
        const int shift = capTopRow (image) - upTop;
        if (c.pressedIn)
        {
            EXPECT_GE (shift, 3) << "case " << row;
            EXPECT_LE (shift, 4) << "case " << row;
        }
        else
            EXPECT_EQ (shift, 0) << "case " << row;

        EXPECT_EQ (key.wasLitWhenPainted(), c.lit) << "case " << row;
        EXPECT_EQ (key.isLedLit(), c.lit) << "case " << row;
        if (c.led)
        {
            const auto geo = HardwareButton::layout ({0, 0, (float)width, (float)height}, 0, key.legendHeight,
                                                     true, HardwareButton::Pose::up);
            const auto lamp = image.getPixelAt (
                juce::roundToInt (geo.led.getCentreX() * scale),
                juce::roundToInt ((geo.led.getCentreY() + 0.1f * geo.led.getHeight()) * scale));
            const int greenLead = lamp.getGreen() - lamp.getRed();
            if (c.lit)
                EXPECT_GT (greenLead, 70) << "case " << row << " lamp " << lamp.toDisplayString (true);
            else
                EXPECT_LT (greenLead, 45) << "case " << row << " lamp " << lamp.toDisplayString (true);
        }
    }
}

TEST (KeyState, RecordGlyphIsRedOnDarkInkAndInkColouredOnLight)
{
    struct Case
    {
        int style;
        bool red;
    };
    // Cream ink is dark, so the dot turns red; the red key's ink is white, so the dot is white.
    constexpr std::array<Case, 3> cases{
        {{HardwareButton::cream, true}, {HardwareButton::red, false}, {HardwareButton::grey, false}}};
    for (const auto& c : cases)
    {
        const auto ink = HardwareButton::capColours (c.style).ink;
        const auto image = tsr::test::paintImage (
            20, 20, 2.0f,
            [&] (juce::Graphics& g) {
                HardwareButton::drawGlyph (g, HardwareButton::record, {0, 0, 20, 20}, ink);
            });
        const auto dot = image.getPixelAt (20, 20);
        if (c.red)
        {
            EXPECT_GT (dot.getRed(), 150) << c.style;
            EXPECT_LT (dot.getGreen(), 80) << c.style;
        }
        else
        {
            EXPECT_NEAR (dot.getAlpha(), ink.getAlpha(), 1) << c.style;
            for (const int channel : {dot.getRed() - ink.getRed(), dot.getGreen() - ink.getGreen(),
                                      dot.getBlue() - ink.getBlue()})
                EXPECT_LE (std::abs (channel), 3) << c.style;
        }
    }
}

TEST (KeyState, DisabledKeyFadesItsInk)
{
    // The ink of a disabled key prints at 62 %: the text's darkest pixel on a cream key is lighter.
    const auto darkest = [] (bool enabled)
    {
        HardwareButton key ("MMMM", HardwareButton::cream, HardwareButton::onCap);
        key.setEnabled (enabled);
        const auto image = paintKey (key);
        int least = 255;
        for (int y = (int)(12 * scale); y < (int)(24 * scale); ++y)
            for (int x = (int)(30 * scale); x < (int)(60 * scale); ++x)
                least = juce::jmin (least, tsr::test::lightness (image.getPixelAt (x, y)));
        return least;
    };
    EXPECT_GT (darkest (false), darkest (true) + 20);
}

} // namespace
