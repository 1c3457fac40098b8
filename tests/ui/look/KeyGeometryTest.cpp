// Where a hardware key puts its well, cap, face, content and LED, worked out by hand from the
// key's rules: an 80 x 40 key, with and without a legend strip, in its three poses.
#include "ui/look/HardwareButton.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tsr::ui::HardwareButton;
using Pose = HardwareButton::Pose;

struct Box
{
    float x, y, w, h;
};

void expectBox (juce::Rectangle<float> r, Box b, const char* what, int row)
{
    EXPECT_NEAR (r.getX(), b.x, 1.0e-4f) << what << " x, case " << row;
    EXPECT_NEAR (r.getY(), b.y, 1.0e-4f) << what << " y, case " << row;
    EXPECT_NEAR (r.getWidth(), b.w, 1.0e-4f) << what << " width, case " << row;
    EXPECT_NEAR (r.getHeight(), b.h, 1.0e-4f) << what << " height, case " << row;
}

TEST (KeyGeometry, WellCapFaceAndContentFollowTheLegendAndThePose)
{
    struct Case
    {
        int legendPlace;
        Pose pose;
        Box strip, well, face;
        float corner, travel;
    };
    // Key box: 2.5 px in at the sides, 2 px at top and bottom; the well loses 1.5 px at the
    // bottom. An 80 x 40 key: well 75 x 34.5, corner 1.6 (0.05 x 34.5 capped), skirt 3.105;
    // the face is the cap less 0.7 px at the sides, max(0.6, skirt - squash) at the bottom and
    // 0.3 px at the top. With a legend below or above, a 16 px strip (12 + 4) leaves a 24 px
    // key: well 75 x 18.5, corner 1 (0.925 raised to 1), skirt 1.665.
    constexpr std::array<Case, 5> cases{{
        {0, Pose::up, {0, 0, 0, 0}, {2.5f, 2, 75, 34.5f}, {3.2f, 2.3f, 73.6f, 31.095f}, 1.6f, 0},
        {0, Pose::down, {0, 0, 0, 0}, {2.5f, 2, 75, 34.5f}, {3.2f, 3.9f, 73.6f, 32.055f}, 1.6f, 1.6f},
        {0, Pose::latched, {0, 0, 0, 0}, {2.5f, 2, 75, 34.5f}, {3.2f, 3.2f, 73.6f, 31.635f}, 1.6f, 0.9f},
        {1, Pose::up, {0, 24, 80, 16}, {2.5f, 2, 75, 18.5f}, {3.2f, 2.3f, 73.6f, 16.535f}, 1.0f, 0},
        {2, Pose::up, {0, 0, 80, 16}, {2.5f, 18, 75, 18.5f}, {3.2f, 18.3f, 73.6f, 16.535f}, 1.0f, 0},
    }};
    for (int row = 0; row < (int)cases.size(); ++row)
    {
        const auto& c = cases[(size_t)row];
        const auto geo = HardwareButton::layout ({0, 0, 80, 40}, c.legendPlace, 12.0f, false, c.pose);
        expectBox (geo.legendStrip, c.strip, "strip", row);
        expectBox (geo.well, c.well, "well", row);
        expectBox (geo.face, c.face, "face", row);
        expectBox (geo.content, {c.face.x + 4, c.face.y + 2, c.face.w - 8, c.face.h - 4}, "content", row);
        EXPECT_FLOAT_EQ (geo.corner, c.corner) << row;
        EXPECT_FLOAT_EQ (geo.travel, c.travel) << row;
        EXPECT_TRUE (geo.led.isEmpty()) << row;
    }
}

TEST (KeyGeometry, CapLedGoesToTheCornerUnlessTheContentIsWiderThan54)
{
    // The content box of a key W px wide is W - 14.4 px wide (2.5 + 0.7 + 4 px on each side), so
    // the LED leaves the corner for the content's left edge only past a 68.4 px key. The LED is
    // 0.56 x 12 = 6.72 px across.
    struct Case
    {
        float keyWidth;
        bool inCorner;
    };
    constexpr std::array<Case, 6> cases{
        {{40, true}, {54, true}, {60, true}, {68.4f, true}, {69, false}, {120, false}}};
    constexpr float d = 6.72f;
    for (const auto& c : cases)
    {
        const juce::Rectangle<float> bounds (0, 0, c.keyWidth, 30);
        const auto plain = HardwareButton::layout (bounds, 0, 12.0f, false, Pose::up);
        const auto geo = HardwareButton::layout (bounds, 0, 12.0f, true, Pose::up);
        ASSERT_NEAR (plain.content.getWidth(), c.keyWidth - 14.4f, 1.0e-4f) << c.keyWidth;
        EXPECT_NEAR (geo.led.getWidth(), d, 1.0e-4f) << c.keyWidth;
        if (c.inCorner)
        {
            EXPECT_NEAR (geo.led.getCentreX(), geo.face.getX() + 4, 1.0e-4f) << c.keyWidth;
            EXPECT_NEAR (geo.led.getCentreY(), geo.face.getY() + 4, 1.0e-4f) << c.keyWidth;
            EXPECT_EQ (geo.content, plain.content) << "the text keeps its whole width at " << c.keyWidth;
        }
        else
        {
            EXPECT_NEAR (geo.led.getCentreX(), plain.content.getX() + 1 + d / 2, 1.0e-4f) << c.keyWidth;
            EXPECT_NEAR (geo.led.getCentreY(), plain.content.getCentreY(), 1.0e-4f) << c.keyWidth;
            EXPECT_NEAR (geo.content.getX(), plain.content.getX() + d + 4, 1.0e-4f) << c.keyWidth;
            EXPECT_NEAR (geo.content.getRight(), plain.content.getRight(), 1.0e-4f) << c.keyWidth;
        }
    }
}

TEST (KeyGeometry, LedSizeFollowsTheLegendHeightWithinItsLimits)
{
    constexpr std::array<std::pair<float, float>, 4> cases{{{8, 5.5f}, {11, 6.16f}, {12, 6.72f}, {20, 7.5f}}};
    for (const auto& [legend, diameter] : cases)
        EXPECT_NEAR (HardwareButton::layout ({0, 0, 100, 40}, 0, legend, true, Pose::up).ledDiameter,
                     diameter, 1.0e-4f)
            << legend;
}

TEST (KeyGeometry, TinyBoundsNeverGiveNegativeSizes)
{
    for (const float size : {0.0f, 1.0f, 3.0f, 4.5f})
    {
        const auto geo = HardwareButton::layout ({0, 0, size, size}, 1, 12.0f, true, Pose::down);
        for (const auto& r : {geo.keyBox, geo.well, geo.cap, geo.face, geo.content})
        {
            EXPECT_GE (r.getWidth(), 0.0f) << size;
            EXPECT_GE (r.getHeight(), 0.0f) << size;
        }
    }
}

} // namespace
