// The buttons' face colours, worked out by hand from the colour rules: pressing multiplies
// each channel by 0.869565 and hovering moves it to 255 - (255 - c) x 0.892857, both cut to
// whole numbers; a disabled face keeps its hue at 0.55 of its brightness. The painted button
// and check box are judged by a few pixels.

#include "setup/app/SetupLook.h"
#include "setup/app/SetupWidgets.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
struct FaceCase
{
    juce::uint32 base;
    bool enabled, down, highlighted;
    juce::uint32 expected;
};

constexpr std::array<FaceCase, 8> faces {{
    { 0xff2a2a2b, true, false, false, 0xff2a2a2b },
    { 0xff2a2a2b, true, true, false, 0xff242425 },  // 42 -> 36, 43 -> 37
    { 0xff2a2a2b, true, false, true, 0xff404041 },  // 42 -> 64, 43 -> 65
    { 0xff2a2a2b, true, true, true, 0xff242425 },   // pressed wins over hovering
    { 0xfff3f2ee, true, true, false, 0xffd3d2ce },  // 243 -> 211, 242 -> 210, 238 -> 206
    { 0xfff3f2ee, true, false, true, 0xfff4f3ef },  // 243 -> 244, 242 -> 243, 238 -> 239
    { 0xfff3f2ee, false, false, false, 0xff868583 }, // x 0.55: 133.65, 133.1, 130.9
    { 0xff2a2a2b, false, true, true, 0xff171718 },  // 42 x 0.55 = 23.1, 43 x 0.55 = 23.65
}};

TEST (ButtonLook, FaceColourFollowsTheState)
{
    for (const auto& c : faces)
    {
        const auto got = buttonFaceColour (juce::Colour (c.base), c.enabled, c.down, c.highlighted);
        const juce::Colour expected (c.expected);
        const auto tolerance = c.enabled ? 0 : 1; // brightness goes through floating point

        EXPECT_NEAR (got.getRed(), expected.getRed(), tolerance) << std::hex << c.base;
        EXPECT_NEAR (got.getGreen(), expected.getGreen(), tolerance) << std::hex << c.base;
        EXPECT_NEAR (got.getBlue(), expected.getBlue(), tolerance) << std::hex << c.base;
        EXPECT_EQ (got.getAlpha(), 255);
    }
}

juce::Image paint (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

TEST (ButtonLook, PaintsFaceShadowAndDisabledPrimary)
{
    widgets::Button normal ("", false), primary ("", true);
    normal.setSize (100, 40);
    primary.setSize (100, 40);
    primary.setEnabled (false);

    const auto normalImage = paint (normal);
    EXPECT_EQ (normalImage.getPixelAt (10, 10).getARGB(), colours::face.getARGB());
    // The shadow shows below and right of the face, which ends 2 and 3 pixels short.
    EXPECT_EQ (normalImage.getPixelAt (99, 38).getAlpha(), 140);

    // Paper (243, 242, 238) at 0.55 of its brightness: (134, 133, 131), the same hue.
    const auto dark = paint (primary).getPixelAt (10, 10);
    EXPECT_NEAR (dark.getRed(), 134, 1);
    EXPECT_NEAR (dark.getGreen(), 133, 1);
    EXPECT_NEAR (dark.getBlue(), 131, 1);
}

TEST (ButtonLook, CheckDrawsItsBoxAndTick)
{
    widgets::Check check ("caption");
    check.setSize (490, 28);
    check.setToggleState (true, juce::dontSendNotification);
    const auto image = paint (check);

    // Box at (5.5, 5.5), 17 square; the tick 9 square from (9.5, 9.5).
    EXPECT_EQ (image.getPixelAt (14, 14).getARGB(), colours::accent.getARGB());
    EXPECT_EQ (image.getPixelAt (20, 14).getAlpha(), 0); // between tick and outline
    EXPECT_GT (image.getPixelAt (5, 14).getAlpha(), 0);  // the outline
    EXPECT_EQ (image.getPixelAt (30, 3).getAlpha(), 0);  // left of the caption at x 36
}

} // namespace
} // namespace ovrix::setup
