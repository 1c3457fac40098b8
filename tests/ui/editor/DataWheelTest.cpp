// The jog wheel gives one detent per 7.5 degrees of drag about its centre, continuously across
// the top and the bottom of the wheel, and exactly one per mouse-wheel notch of any size.
#include "ui/editor/DataWheel.h"
#include "ui/look/MouseEvents.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
using tsr::test::mouseAt;

// The two lists grow together, one entry in each per onTurn call, so the same index in both
// belongs to the same detent.
struct Turns
{
    std::vector<int> directions;
    std::vector<bool> fine;
};

/** A wheel of 112 units that writes down its detents. */
struct Wheel
{
    // The callback keeps this object's address and writes into its turns, so a Wheel has to stay
    // where it was built for as long as it is used.
    Wheel()
    {
        wheel.setBounds (0, 0, 112, 112);
        wheel.onTurn = [this] (int d, bool f)
        {
            turns.directions.push_back (d);
            turns.fine.push_back (f);
        };
    }

    // A point on a circle of radius 40 about the centre (56, 56). Screen y grows downwards, hence
    // the minus before the cosine: 0 degrees gives (56, 16) at the top and 90 gives (96, 56) at
    // the right.
    juce::Point<float> at (float degrees) const
    {
        const float a = juce::degreesToRadians (degrees);
        return {56.0f + 40.0f * std::sin (a), 56.0f - 40.0f * std::cos (a)};
    }

    /** Drags from one angle to another (degrees, clockwise from the top) in small steps. */
    void drag (float from, float to, bool shift = false)
    {
        const auto mods = tsr::test::leftButton (shift);
        wheel.mouseDown (mouseAt (wheel, at (from), mods));
        // Sixty moves keep each step far below half a turn, where the direction between two points
        // would become ambiguous. A whole turn moves 6 degrees at a time, less than a detent, so
        // the remainder must carry over; two turns move 12 degrees, so a single move can owe two
        // detents.
        const int steps = 60;
        for (int i = 1; i <= steps; ++i)
            wheel.mouseDrag (mouseAt (wheel, at (from + (to - from) * (float)i / steps), mods, 1, at (from)));
    }

    int sum() const
    {
        int s = 0;
        for (int d : turns.directions)
            s += d;
        return s;
    }

    tsr::DataWheel wheel;
    Turns turns;
};

TEST (DataWheelTest, DragsGiveOneDetentPerSevenAndAHalfDegrees)
{
    struct Case
    {
        const char* name;
        float from, to;
        int detents; // signed
    };
    // The expected count is the angle divided by 7.5, with the part left over dropped: 90 / 7.5 =
    // 12, -720 / 7.5 = -96, and 7 degrees gives none.
    constexpr std::array<Case, 6> cases{{{"a quarter turn across the top", -45.0f, 45.0f, 12},
                                         {"back across the top", 45.0f, -45.0f, -12},
                                         {"a quarter turn across the bottom", 135.0f, 225.0f, 12},
                                         {"a whole turn", 0.0f, 360.0f, 48},
                                         {"less than a detent", 10.0f, 17.0f, 0},
                                         {"two turns back", 90.0f, -630.0f, -96}}};
    for (const auto& c : cases)
    {
        Wheel w;
        w.drag (c.from, c.to);
        EXPECT_EQ ((int)w.turns.directions.size(), std::abs (c.detents)) << c.name;
        EXPECT_EQ (w.sum(), c.detents) << c.name << ": every detent goes one way";
        // The rotation follows the pointer rather than the detents, and is not wrapped: the 7
        // degree drag turns the wheel by 0.122 radians with no detent, and two turns back end near
        // -12.57.
        EXPECT_NEAR (w.wheel.getRotation(), juce::degreesToRadians (c.to - c.from), 1.0e-3) << c.name;
    }
}

TEST (DataWheelTest, ShiftMarksTheDetentsFine)
{
    Wheel w;
    w.drag (0.0f, 30.0f, true);
    ASSERT_EQ (w.turns.fine.size(), 4u);
    for (bool f : w.turns.fine)
        EXPECT_TRUE (f);
}

TEST (DataWheelTest, OneMouseWheelNotchOfAnySizeIsOneDetent)
{
    struct Case
    {
        float deltaY, deltaX;
        int detent; // 0: none
    };
    // Only the sign of the movement counts, and the horizontal delta is used when the vertical one
    // is zero.
    constexpr std::array<Case, 6> cases{{{0.01f, 0.0f, 1},
                                         {5.0f, 0.0f, 1},
                                         {-0.3f, 0.0f, -1},
                                         {0.0f, -2.0f, -1},
                                         {0.0f, 0.7f, 1},
                                         {0.0f, 0.0f, 0}}};
    for (const auto& c : cases)
    {
        Wheel w;
        w.wheel.mouseWheelMove (mouseAt (w.wheel, {56.0f, 56.0f}, {}), tsr::test::wheel (c.deltaY, c.deltaX));
        if (c.detent == 0)
            EXPECT_TRUE (w.turns.directions.empty());
        else
            EXPECT_EQ (w.turns.directions, std::vector<int> ({c.detent})) << c.deltaY << " " << c.deltaX;
        EXPECT_NEAR (w.wheel.getRotation(), 0.13f * (float)c.detent, 1.0e-6);
    }
}

TEST (DataWheelTest, PaintsTheWheelAndTheDimpleMovesWithTheTurn)
{
    Wheel w;
    auto picture = [&w]
    {
        // The image starts fully transparent, so a pixel with alpha 0 afterwards is one that paint
        // left alone.
        juce::Image image (juce::Image::ARGB, 112, 112, true);
        juce::Graphics g (image);
        w.wheel.paint (g);
        return image;
    };
    const auto before = picture();
    // The dimple sits 0.248 of the wheel above the centre: dark there, lighter hub opposite.
    const float g = 104.0f;
    // The offset is 0.248 * 104 = 25.8 pixels, which puts the two probes on rows 30 and 82.
    const auto dimple = before.getPixelAt (56, juce::roundToInt (56.0f - 0.248f * g));
    const auto opposite = before.getPixelAt (56, juce::roundToInt (56.0f + 0.248f * g));
    EXPECT_EQ (before.getPixelAt (1, 1).getAlpha(), 0) << "the corners stay clear";
    EXPECT_GT (dimple.getAlpha(), 200);
    EXPECT_NE (dimple, opposite);

    w.drag (0.0f, 180.0f);
    const auto after = picture();
    const auto below = after.getPixelAt (56, juce::roundToInt (56.0f + 0.248f * g));
    // Pixel centres lie half a pixel past their row number, so rows 30 and 82 are 25.5 above and
    // 26.5 below the centre. They are not exact mirror points, hence the tolerance.
    EXPECT_NEAR (below.getRed(), dimple.getRed(), 4) << "the dimple went round";
    EXPECT_NEAR (below.getGreen(), dimple.getGreen(), 4);
    EXPECT_NEAR (below.getBlue(), dimple.getBlue(), 4);
    EXPECT_NE (after.getPixelAt (56, juce::roundToInt (56.0f - 0.248f * g)), dimple);
}

} // namespace
