// A key's cap text: set again to the same text it asks for no repaint; a new text repaints the
// whole key once. Where the text goes with each legend place is judged by pixel probes.
#include "../look/ImageProbe.h"
#include "EditorTestSupport.h"
#include "ui/look/HardwareButton.h"

#include <array>

namespace
{
using tsr::ui::HardwareButton;

TEST (KeyCapText, SameTextDoesNotRepaint)
{
    HardwareButton key ("PAGE", HardwareButton::grey, HardwareButton::below);
    key.setBounds (0, 0, 60, 50);
    key.setVisible (true);
    const auto& asked = tsr::test::RepaintCounter::attach (key);

    key.setCapText ("1");
    EXPECT_EQ (asked.count(), 1);
    EXPECT_EQ (asked.wholeCount(), 1);
    key.setCapText ("1");
    EXPECT_EQ (asked.count(), 1) << "the same text again";
    key.setCapText ("2");
    EXPECT_EQ (asked.wholeCount(), 2);
    EXPECT_EQ (key.getCapText(), "2");
}

TEST (KeyCapText, SettingAnLedDoesNotRepaint)
{
    HardwareButton key ("REC", HardwareButton::red, HardwareButton::above);
    key.setBounds (0, 0, 60, 50);
    key.setVisible (true);
    const auto& asked = tsr::test::RepaintCounter::attach (key);
    key.setLed (juce::Colours::red, [] { return true; });
    EXPECT_EQ (asked.count(), 0);
    EXPECT_TRUE (key.hasLed());
}

/** How many dark ink pixels the painted key has inside an area (in logical pixels). */
int inkIn (const juce::Image& image, juce::Rectangle<float> area, float scale)
{
    int count = 0;
    const auto pixels = (area * scale).toNearestInt();
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            count += tsr::test::lightness (image.getPixelAt (x, y)) < 90 ? 1 : 0;
    return count;
}

/** How many light legend pixels the strip holds. */
int legendIn (const juce::Image& image, juce::Rectangle<float> area, float scale)
{
    int count = 0;
    const auto pixels = (area * scale).toNearestInt();
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            count += tsr::test::lightness (image.getPixelAt (x, y)) > 150 ? 1 : 0;
    return count;
}

TEST (KeyCapText, TextGoesOnTheCapOrTheLegendByPlace)
{
    struct Case
    {
        int legendPlace;
        const char* capText;
        bool inkOnCap, legend;
    };
    // A cream cap prints dark ink; the legend is cream on the (transparent, here black) chassis.
    constexpr std::array<Case, 4> cases{{{HardwareButton::onCap, "", true, false},
                                         {HardwareButton::below, "", false, true},
                                         {HardwareButton::below, "A1", true, true},
                                         {HardwareButton::above, "", false, true}}};
    constexpr float scale = 2.0f;
    for (const auto& c : cases)
    {
        HardwareButton key ("LEGEND", HardwareButton::cream, c.legendPlace);
        key.setCapText (c.capText);
        key.setBounds (0, 0, 100, 56);
        const auto image = tsr::test::paintImage (
            100, 56, scale, [&] (juce::Graphics& g) { key.paintEntireComponent (g, false); },
            juce::Colours::black);
        const auto geo = HardwareButton::layout ({0, 0, 100, 56}, c.legendPlace, key.legendHeight, false,
                                                 HardwareButton::Pose::up);
        // Inside the content box, away from its edges where the face's bevel darkens.
        const auto middle = geo.content.reduced (geo.content.getWidth() * 0.2f, 1.0f);
        EXPECT_EQ (inkIn (image, middle, scale) > 20, c.inkOnCap)
            << c.legendPlace << " '" << c.capText << "'";
        if (!geo.legendStrip.isEmpty())
        {
            EXPECT_EQ (legendIn (image, geo.legendStrip.reduced (0, 1), scale) > 20, c.legend)
                << c.legendPlace;
        }
    }
}

} // namespace
