// The sample editor's time texts: lengths written as seconds or milliseconds, and typed
// positions read as samples, seconds or milliseconds at a known rate.
#include "ui/editors/SampleTimeText.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

TEST (SampleTimeTextTest, WritesSecondsFromOneSecondAndMillisecondsBelow)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    constexpr std::array<Case, 7> cases{{
        {1.25, "1.250 s"},
        {1.0, "1.000 s"},
        {0.25, "250.0 ms"},
        {0.9996, "999.6 ms"},
        {0.5, "500.0 ms"},
        {0.0, "0.0 ms"},
        {61.5, "61.500 s"},
    }};
    for (const auto& c : cases)
        EXPECT_EQ (tsr::ui::formatSeconds (c.seconds), c.text) << c.seconds;
}

TEST (SampleTimeTextTest, ReadsSamplesSecondsAndMilliseconds)
{
    // At 48000 Hz; -1: the text changes nothing.
    struct Case
    {
        const char* text;
        double samples;
    };
    constexpr std::array<Case, 14> cases{{
        {"12000", 12000.0},
        {"1.25 s", 60000.0},
        {"1.25s", 60000.0},
        {"250 ms", 12000.0},
        {"250ms", 12000.0},
        {"2S", 96000.0},
        {"  0.5 S  ", 24000.0},
        {"-5", 5.0},
        {"1.2.3", 1.2},
        {"1.2.3 s", 57600.0},
        {"abc", -1.0},
        {"", -1.0},
        {"ms", -1.0},
        {"-.", -1.0},
    }};
    for (const auto& c : cases)
    {
        const auto samples = tsr::ui::parseTimeText (c.text, 48000.0);
        if (c.samples < 0.0)
            EXPECT_FALSE (samples.has_value()) << c.text;
        else
        {
            ASSERT_TRUE (samples.has_value()) << c.text;
            EXPECT_NEAR (*samples, c.samples, 1e-6) << c.text;
        }
    }
}

} // namespace
