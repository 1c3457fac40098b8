// The note grid's texts, from the numbers the pattern editor is specified with: positions as
// bar.beat.sixteenth with the rest in ticks, lengths in GRID steps, the note status line and
// the lane labels.

#include "ui/editors/NoteGridText.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr::ui
{
namespace
{

// Bars, beats and sixteenths count from one, and what is left over follows in ticks. Tick 3839 is
// three beats of 960, three sixteenths of 240 and 239 more, hence 1.4.4 +239. A bar of 3.5 beats
// ends at 3360, and a beat count of 0 is read as 4.
TEST (NoteGridText, PositionsInBarsBeatsAndSixteenths)
{
    struct Case
    {
        int ticks;
        double beatsPerBar;
        const char* text;
    };
    constexpr std::array cases{
        Case{0, 4.0, "1.1.1"},    Case{1020, 4.0, "1.2.1 +60"}, Case{960, 4.0, "1.2.1"},
        Case{3840, 4.0, "2.1.1"}, Case{240, 4.0, "1.1.2"},      Case{3839, 4.0, "1.4.4 +239"},
        Case{2880, 3.0, "2.1.1"}, Case{3840, 0.0, "2.1.1"},     Case{1920, 3.5, "1.3.1"},
        Case{3360, 3.5, "2.1.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (positionText (c.ticks, c.beatsPerBar), juce::String (c.text))
            << c.ticks << " at " << c.beatsPerBar;
}

// The length is divided by the step of the chosen division: 360 / 240 is 1.50 and 100 / 60 is
// 1.67. Whole results drop the decimals, and division 9 is taken as the last one, 60 ticks.
TEST (NoteGridText, LengthsInGridSteps)
{
    struct Case
    {
        int ticks, division;
        const char* text;
    };
    constexpr std::array cases{
        Case{360, 2, "1.50 x 1/16"}, Case{480, 2, "2 x 1/16"},    Case{480, 0, "1 x 1/8"},
        Case{320, 1, "1 x 1/8T"},    Case{100, 5, "1.67 x 1/64"}, Case{160, 3, "1 x 1/16T"},
        Case{120, 4, "1 x 1/32"},    Case{60, 9, "1 x 1/64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (noteLengthText (c.ticks, c.division), juce::String (c.text)) << c.ticks;
}

TEST (NoteGridText, GridStepsAreFractionsOfAFourBeatBar)
{
    constexpr std::array<int, 6> steps{480, 320, 240, 160, 120, 60};
    for (int d = 0; d < 6; ++d)
        EXPECT_EQ (gridStepTicks (d), steps[(size_t)d]);
    // A division outside 0 to 5 takes the nearest valid one, so a bad index cannot read past the
    // table or give a step of 0.
    EXPECT_EQ (gridStepTicks (-3), 480);
    EXPECT_EQ (gridStepTicks (17), 60);
}

TEST (NoteGridText, NoteStatusLine)
{
    EXPECT_EQ (noteStatusText (0, {960, 480, 100, false}, 4.0, 2),
               "NOTE A01   AT 1.2.1   LENGTH 2 x 1/16   VEL 100");
    // Pad 17 is the second pad of the second bank, hence B02. The muted mark is added only when
    // the note is muted.
    EXPECT_EQ (noteStatusText (17, {1020, 360, 64, true}, 4.0, 2),
               "NOTE B02   AT 1.2.1 +60   LENGTH 1.50 x 1/16   VEL 64   MUTED");
}

// Lanes count from 0 but their labels from 01, padded to two digits, and a dash stands in for a
// missing name.
TEST (NoteGridText, LaneLabels)
{
    EXPECT_EQ (laneLabelText (0, "Kick"), "01 Kick");
    EXPECT_EQ (laneLabelText (1, ""), "02 -");
    EXPECT_EQ (laneLabelText (15, "Crash #3"), "16 Crash #3");
}

} // namespace
} // namespace tsr::ui
