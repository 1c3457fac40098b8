// Which way a touchpad swipe turns a note's velocity: wheel events are told apart from
// touchpad ones by their size, and only a present setting of 0 turns the direction round. A
// system without the setting (every Linux build) keeps the raw direction.

#include "ui/editors/NoteGridText.h"
#include "ui/look/MouseEvents.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr::ui
{
namespace
{

juce::MouseWheelDetails wheelOf (float deltaY, bool smooth = false)
{
    auto w = test::wheel (deltaY);
    w.isSmooth = smooth;
    return w;
}

TEST (TouchpadDirection, TouchpadEventsAreToldFromNotches)
{
    struct Case
    {
        float delta;
        bool smooth, touchpad;
    };
    constexpr float notch = 120.0f / 256.0f;
    constexpr std::array cases{
        Case{notch, false, false},
        Case{-notch, false, false},
        Case{2 * notch, false, false},
        Case{notch, true, true},
        Case{0.3f, false, true},
        Case{notch * 1.5f, false, true},
        Case{notch * 1.015f, false, false},
        Case{notch * 1.05f, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isTouchpadWheel (wheelOf (c.delta, c.smooth)), c.touchpad)
            << c.delta << " smooth " << c.smooth;
}

TEST (TouchpadDirection, OnlyAPresentSettingOfZeroTurnsTheDeltaRound)
{
    struct Case
    {
        std::optional<int> setting;
        bool smooth;
        float expected;
    };
    const std::array cases{
        Case{0, true, -0.5f}, Case{1, true, 0.5f}, Case{std::nullopt, true, 0.5f},
        Case{0, false, 0.5f}, // a mouse notch with no touchpad active is never turned
    };
    for (const auto& c : cases)
    {
        TouchpadDirection direction;
        const float delta = c.smooth ? 0.5f : 0.5f;
        auto w = wheelOf (c.smooth ? 0.2f : 120.0f / 256.0f, c.smooth);
        EXPECT_EQ (direction.apply (w, delta, 1000.0, [&] { return c.setting; }), c.expected)
            << (c.setting ? *c.setting : -1) << " smooth " << c.smooth;
    }
}

TEST (TouchpadDirection, TheSettingIsReadAtMostEveryTwoSecondsWhileActive)
{
    TouchpadDirection direction;
    int reads = 0;
    std::optional<int> setting = 0;
    const auto read = [&]
    {
        ++reads;
        return setting;
    };
    const auto swipe = wheelOf (0.1f, true);
    EXPECT_EQ (direction.apply (swipe, 1.0f, 0.0, read), -1.0f);
    setting = 1;
    EXPECT_EQ (direction.apply (swipe, 1.0f, 300.0, read), -1.0f) << "the old reading holds";
    EXPECT_EQ (direction.apply (swipe, 1.0f, 1999.0, read), -1.0f);
    EXPECT_EQ (reads, 1);
    EXPECT_EQ (direction.apply (swipe, 1.0f, 2100.0, read), 1.0f) << "read again after two seconds";
    EXPECT_EQ (reads, 2);

    // A notch 400 ms after the last swipe counts as a mouse again.
    const auto notch = wheelOf (120.0f / 256.0f);
    setting = 0;
    EXPECT_EQ (direction.apply (notch, 1.0f, 2400.0, read), 1.0f)
        << "still active: the reading of 2100 holds";
    EXPECT_EQ (direction.apply (notch, 1.0f, 2501.0, read), 1.0f);
    EXPECT_EQ (reads, 2);
}

} // namespace
} // namespace tsr::ui
