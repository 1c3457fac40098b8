// A key wide enough to carry its LED beside the text keeps the text clear of the LED's bezel: a
// narrow key squeezes a long legend (FOLLOW BANK) to the whole width of its content box, and at
// the editor's smallest scale a gap of a pixel or two reads as the lamp running into the letters.
#include "ui/look/HardwareButton.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tsr::ui::HardwareButton;
using Pose = HardwareButton::Pose;

TEST (KeyLedClearance, TextStartsWellClearOfTheLedBezel)
{
    // drawLed draws a bezel 1 px beyond the lamp on every side; past it, this much bare cap.
    constexpr float bezel = 1.0f, gap = 4.0f;
    constexpr std::array<float, 4> widths{69.0f, 78.0f, 96.0f, 160.0f};
    constexpr std::array<float, 3> legendHeights{8.0f, 12.0f, 20.0f};
    for (const float width : widths)
        for (const float legend : legendHeights)
        {
            const auto geo = HardwareButton::layout ({0, 0, width, 30}, 0, legend, true, Pose::up);
            ASSERT_FALSE (geo.led.isEmpty()) << width;
            ASSERT_LT (geo.led.getX(), geo.content.getX()) << "the LED stands beside the text at " << width;
            EXPECT_GE (geo.content.getX() - (geo.led.getRight() + bezel), gap - 1.0e-4f)
                << "key " << width << " wide, legend " << legend;
        }
}

} // namespace
