// The pure rules behind the transport and performance keys: tap tempo, the TEMPO field's text,
// reading and wheel steps, the instrument's octave range and how long PLAY WITH FX sounds.
#include "ui/editor/TransportRules.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using tsr::ui::TapTempo;

// The two lists run in parallel and must be equally long, because the test reads expected at the
// index of each tap.
struct TapCase
{
    const char* name;
    std::vector<double> taps;     // times in ms
    std::vector<double> expected; // after each tap: the tempo, or -1 for none
};

TEST (TapTempoTest, AverageIntervalOfTheKeptTaps)
{
    // The tempo is 60000 divided by the mean interval, held within limits and rounded to a tenth:
    // 100 ms would be 600 and is held at 300, and 1900 ms gives 31.578..., hence 31.6. In the last
    // case the third tap averages 1000 and 500 ms to 750, which is 80. The sixth tap pushes out
    // the one at 0, leaving four intervals of 500 ms and so 120 instead of 100.
    const std::vector<TapCase> cases{
        {"500 ms apart", {1000, 1500}, {-1, 120.0}},
        {"100 ms apart is held at 300", {0, 100}, {-1, 300.0}},
        {"1900 ms apart", {0, 1900}, {-1, 31.6}},
        {"a 3 s pause starts anew", {0, 500, 3500}, {-1, 120.0, -1}},
        {"the same time stamp twice is one tap", {1000, 1000, 1500}, {-1, -1, 120.0}},
        {"six taps keep the last five",
         {0, 1000, 1500, 2000, 2500, 3000},
         {-1, 60.0, 80.0, 90.0, 96.0, 120.0}},
    };
    for (const auto& c : cases)
    {
        // A new object for each case, since taps kept from the case before would enter the mean.
        TapTempo tapper;
        for (size_t i = 0; i < c.taps.size(); ++i)
        {
            const auto bpm = tapper.tap (c.taps[i]);
            if (c.expected[i] < 0.0)
                EXPECT_FALSE (bpm.has_value()) << c.name << " tap " << i;
            else
            {
                ASSERT_TRUE (bpm.has_value()) << c.name << " tap " << i;
                EXPECT_NEAR (*bpm, c.expected[i], 1.0e-9) << c.name << " tap " << i;
            }
        }
    }
}

TEST (TapTempoTest, EqualTimesNeverDivideByNought)
{
    TapTempo tapper;
    // The second tap at the same time is dropped before it can form an interval of 0 ms, so there
    // is no 60000 / 0, and the size stays at one tap.
    EXPECT_FALSE (tapper.tap (2000.0));
    EXPECT_FALSE (tapper.tap (2000.0));
    EXPECT_EQ (tapper.size(), 1);
}

TEST (TempoFieldTest, ReadsDigitsAndPointsWithinThirtyToThreeHundred)
{
    struct Case
    {
        const char* text;
        double value; // -1: refused
    };
    // Both limits are allowed values themselves. A typed tempo outside them is refused and not
    // clamped, unlike a wheel step: 300.01 gives no value at all. Letters around a number are
    // skipped, and text without any digit is refused.
    constexpr std::array<Case, 8> cases{{{"140 bpm", 140.0},
                                         {"20", -1.0},
                                         {"300", 300.0},
                                         {"300.01", -1.0},
                                         {"30", 30.0},
                                         {"98.5", 98.5},
                                         {"fast", -1.0},
                                         {"", -1.0}}};
    for (const auto& c : cases)
    {
        const auto bpm = tsr::ui::parseTempo (c.text);
        if (c.value < 0.0)
            EXPECT_FALSE (bpm.has_value()) << c.text;
        else
        {
            ASSERT_TRUE (bpm.has_value()) << c.text;
            EXPECT_DOUBLE_EQ (*bpm, c.value) << c.text;
        }
    }
}

TEST (TempoFieldTest, TextAndWheelSteps)
{
    EXPECT_EQ (tsr::ui::tempoText (120.0, false), "120.00");
    EXPECT_EQ (tsr::ui::tempoText (98.5, true), "98.50 HOST");

    struct Case
    {
        double from;
        int steps;
        bool fine;
        double to;
    };
    // Steps of 1 or, when fine, 0.01, with the result held within 30 to 300: 120 - 3 * 0.01 =
    // 119.97, 299.5 + 2 would be 301.5 and stops at 300, 30.005 - 0.01 would be 29.995 and stops
    // at 30.
    constexpr std::array<Case, 5> cases{{{120.0, 1, false, 121.0},
                                         {120.0, -3, true, 119.97},
                                         {299.5, 2, false, 300.0},
                                         {30.005, -1, true, 30.0},
                                         {31.0, -5, false, 30.0}}};
    for (const auto& c : cases)
        EXPECT_NEAR (tsr::ui::nudgedTempo (c.from, c.steps, c.fine), c.to, 1.0e-9)
            << c.from << " " << c.steps;
}

TEST (InstrumentOctaveTest, RangeKeepsEveryKeyInsideTheMidiNotes)
{
    struct Case
    {
        int root, lowest, highest;
    };
    // Root 0 cannot go down and reaches octave 9, as 15 + 108 = 123 while octave 10 would be 135.
    // Root 112 just fits at octave 0 with 112 + 15 = 127. Roots 120 and 127 still get 0 as their
    // highest octave, although their upper keys then pass 127.
    constexpr std::array<Case, 5> cases{{{60, -5, 4}, {0, 0, 9}, {127, -10, 0}, {120, -10, 0}, {112, -9, 0}}};
    for (const auto& c : cases)
    {
        const auto [lowest, highest] = tsr::ui::instrumentOctaveRange (c.root);
        EXPECT_EQ (lowest, c.lowest) << c.root;
        EXPECT_EQ (highest, c.highest) << c.root;
        // Key 0 at the lowest octave stays at or above note 0; key 15 at the highest at or below
        // 127, unless the root itself already lies above 112 (the octave never rises above 0).
        EXPECT_GE (c.root + 12 * lowest, 0) << c.root;
        if (c.root <= 112)
        {
            EXPECT_LE (c.root + 15 + 12 * highest, 127) << c.root;
        }
    }
}

TEST (AuditionLengthTest, RegionLengthHeldWithinFiftyMillisecondsAndThirtySeconds)
{
    struct Case
    {
        int frames;
        double rate;
        int ms;
    };
    // The length is frames / rate in milliseconds: 22050 / 44100 is 500 ms. Ten frames last about
    // 0.2 ms and are raised to 50, five minutes are cut to 30000. A rate of 0 cannot be divided by
    // and yields the upper limit.
    constexpr std::array<Case, 5> cases{{{10, 44100.0, 50},
                                         {5 * 60 * 44100, 44100.0, 30000},
                                         {22050, 44100.0, 500},
                                         {48000, 48000.0, 1000},
                                         {100, 0.0, 30000}}};
    for (const auto& c : cases)
        EXPECT_EQ (tsr::ui::auditionMillis (c.frames, c.rate), c.ms) << c.frames;
}

} // namespace
