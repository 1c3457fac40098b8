// The logo opens the About overlay on a plain click only: a press that was dragged, or released
// away from the logo, does nothing.
#include "ui/editor/LogoHotspot.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

juce::MouseEvent release (tsr::LogoHotspot& logo, juce::Point<float> at, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &logo, &logo, now, {20.0f, 20.0f}, now, 1, dragged);
}

TEST (LogoHotspotTest, OnlyAnUndraggedReleaseInsideClicks)
{
    struct Case
    {
        float x, y;
        bool dragged;
        int clicks;
    };
    // The logo is 200 by 46; a release on its right or bottom edge lies outside it.
    constexpr std::array<Case, 7> cases{{{20.0f, 20.0f, false, 1},
                                         {0.0f, 0.0f, false, 1},
                                         {199.0f, 45.0f, false, 1},
                                         {20.0f, 20.0f, true, 0},
                                         {250.0f, 20.0f, false, 0},
                                         {20.0f, 46.0f, false, 0},
                                         {-3.0f, 20.0f, false, 0}}};
    for (const auto& c : cases)
    {
        tsr::LogoHotspot logo;
        logo.setBounds (18, 6, 200, 46);
        int clicks = 0;
        logo.onClick = [&clicks] { ++clicks; };
        logo.mouseUp (release (logo, {c.x, c.y}, c.dragged));
        EXPECT_EQ (clicks, c.clicks) << c.x << ", " << c.y << (c.dragged ? " dragged" : "");
    }
}

TEST (LogoHotspotTest, WithoutAHookAClickDoesNothing)
{
    tsr::LogoHotspot logo;
    logo.setBounds (0, 0, 100, 40);
    logo.mouseUp (release (logo, {10.0f, 10.0f}, false));
    EXPECT_EQ (logo.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

} // namespace
