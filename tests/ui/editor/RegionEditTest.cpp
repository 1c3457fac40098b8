// The region fields, jogs and parse: what typed text and jog turns do to the selected pad's
// region, at a known sample rate.
#include "EditorTestSupport.h"
#include "ui/editor/RegionText.h"
#include "ui/look/MouseEvents.h"

#include <array>
#include <functional>
#include <optional>

namespace
{
using tsr::test::EditorFixture;

TEST (RegionTextTest, ReadsNumbersWithTheirUnits)
{
    // At 48000 Hz: 1 ms = 48 frames, 1 s = 48000 frames; -1: nothing is changed.
    struct Case
    {
        // A null-terminated text as a user would type it, stray spaces and mixed case included.
        const char* text;
        int frames;
    };
    // A bare number counts frames and its fraction is cut, so 7.9 gives 7. With a time unit the
    // number is scaled by the rate: 250 ms * 48 = 12000. A sign, an unknown unit or letters before
    // the number refuse the whole text.
    constexpr std::array<Case, 20> cases{{
        {"250ms", 12000},
        {"1.5 s", 72000},
        {"12345", 12345},
        {"12000 samples", 12000},
        {"12000 smp", 12000},
        {"12000sample", 12000},
        {"0.5sec", 24000},
        {"2 seconds", 96000},
        {"250 MS", 12000},
        {".5s", 24000},
        {"  7.9  ", 7},
        {"44100  0.919s", 44100}, // the field's own text: frames first
        {"10 msec", 480},
        {"abc", -1},
        {"", -1},
        {"s", -1},
        {"-5", -1},
        {"12 parsecs", -1},
        {"12345 abc", -1},
        {"ms 250", -1},
    }};
    for (const auto& c : cases)
    {
        const auto frames = tsr::ui::parseRegionPosition (c.text, 48000.0);
        // A refusal has to be an empty optional. Frame 0 would not do, since it is a valid
        // position.
        if (c.frames < 0)
            EXPECT_FALSE (frames.has_value()) << c.text;
        else
        {
            // The assertion stops the test before the dereference below, which is undefined on an
            // empty optional.
            ASSERT_TRUE (frames.has_value()) << c.text;
            EXPECT_EQ (*frames, c.frames) << c.text;
        }
    }
}

TEST (RegionTextTest, HugeNumbersStayWithinWholeFrames)
{
    // The product is about 9.6e18 frames, too large even for a signed 64-bit integer, so the limit
    // has to be applied before the value is converted to int. The result is the largest int,
    // 2147483647.
    const auto frames = tsr::ui::parseRegionPosition ("99999999999999 s", 96000.0);
    ASSERT_TRUE (frames.has_value());
    EXPECT_EQ (*frames, 2147483647);
}

TEST (RegionTextTest, WritesFramesAndSeconds)
{
    struct Case
    {
        int frames;
        double rate;
        const char* text;
    };
    // The seconds are frames divided by rate with three decimals: 12000 / 48000 gives 0.250.
    // Frames come first, which is what lets the parser read the field's own text back without
    // rounding loss.
    constexpr std::array<Case, 3> cases{
        {{44100, 44100.0, "44100  1.000s"}, {12000, 48000.0, "12000  0.250s"}, {0, 96000.0, "0  0.000s"}}};
    for (const auto& c : cases)
        EXPECT_EQ (tsr::ui::regionPositionText (c.frames, c.rate), juce::String (c.text));
}

// Pad 0 holds a 2 s sample at 48000 Hz with its whole length as region: [0, 96000).
class RegionEditTest : public EditorFixture
{
protected:
    // The sample is on the selected pad before the editor opens, so the editor starts with a
    // region to show. The buffer is cleared because JUCE leaves a new one's contents undefined.
    void SetUp() override
    {
        juce::AudioBuffer<float> audio (1, 96000);
        audio.clear();
        processor->padTable.setPadSample (0, new tsr::SampleAsset (audio, 48000.0, "two seconds", {}), 0, 0);
        processor->padTable.setSelectedPad (0);
        open();
    }

    /** A silent sample on the pad, which becomes the selected one. */
    void selectSilentPad (int pad, int frames, double rate)
    {
        juce::AudioBuffer<float> audio (1, frames);
        audio.clear();
        processor->padTable.setPadSample (pad, new tsr::SampleAsset (audio, rate, "silence", {}), 0, 0);
        processor->padTable.setSelectedPad (pad);
    }

    // Both readers look at pad 0 whatever pad is selected, so tests that select another pad read
    // its row directly.
    int start() const { return processor->padTable.row (0).regionStart.load(); }
    int end() const { return processor->padTable.row (0).regionEnd.load(); }
};

TEST_F (RegionEditTest, TypedTextMovesThePointAndFocusesIt)
{
    // The flag picks the point throughout this interface: false is the start, true is the end.
    EXPECT_EQ (editor->regionText (false), "0  0.000s");
    EXPECT_EQ (editor->regionText (true), "96000  2.000s");

    EXPECT_TRUE (editor->regionParse (false, "250ms"));
    EXPECT_EQ (start(), 12000);
    EXPECT_TRUE (editor->regionParse (true, "1.5 s"));
    EXPECT_EQ (end(), 72000);
    EXPECT_EQ (editor->getFocus().label, "Region end");
    EXPECT_EQ (editor->getFocus().text(), "72000 smp  1.5000 s");
    // The focused value is a fraction of the sample's length, not a frame count: one step is 32 of
    // 96000 frames, and the end at 72000 reads 0.75.
    EXPECT_FLOAT_EQ (editor->getFocus().step, 32.0f / 96000.0f);
    EXPECT_FLOAT_EQ (editor->getFocus().get(), 0.75f);

    EXPECT_TRUE (editor->regionParse (false, "12345"));
    EXPECT_EQ (start(), 12345);
    EXPECT_EQ (editor->getFocus().label, "Region start");
}

TEST_F (RegionEditTest, TextWithoutANumberOrWithAStrangeUnitChangesNothing)
{
    // The start is first moved off 0, so that a refused text which reset it to 0 would be noticed.
    ASSERT_TRUE (editor->regionParse (false, "20000"));
    for (const char* text : {"abc", "", "ms", "12 parsecs"})
    {
        EXPECT_FALSE (editor->regionParse (false, text)) << text;
        EXPECT_EQ (start(), 20000) << text;
    }
    // A known unit is still accepted after the refusals.
    EXPECT_TRUE (editor->regionParse (false, "12000 samples"));
    EXPECT_EQ (start(), 12000);
}

TEST_F (RegionEditTest, QuickSetKeepsThirtyTwoFramesBetweenTheEnds)
{
    // The start is held back to 800 - 32 = 768. Below, the end is pushed out to 100 + 32 = 132,
    // and values beyond the sample stop at its limits, 96000 and 0.
    processor->padTable.setRegion (0, 0, 800);
    editor->quickSet (false, 1000);
    EXPECT_EQ (start(), 768);
    processor->padTable.setRegion (0, 100, 800);
    editor->quickSet (true, 10);
    EXPECT_EQ (end(), 132);
    editor->quickSet (true, 500000);
    EXPECT_EQ (end(), 96000);
    editor->quickSet (false, -50);
    EXPECT_EQ (start(), 0);
}

TEST_F (RegionEditTest, JogStepsAreHundredthsAndThousandthsOfASecondPerTenDetents)
{
    // One detent: rate / 480 frames (100 at 48 kHz), fine rate / 4800 (10).
    struct Case
    {
        bool end;
        int steps;
        bool fine;
        int start, finish;
    };
    // The rows build on one another, so their order matters: 1000 + 3 * 100 = 1300, then 1300 - 2
    // * 10 = 1280; the end goes 96000 - 1000 = 95000, then 95000 + 7 * 10 = 95070.
    constexpr std::array<Case, 4> cases{{{false, 3, false, 1300, 96000},
                                         {false, -2, true, 1280, 96000},
                                         {true, -10, false, 1280, 95000},
                                         {true, 7, true, 1280, 95070}}};
    processor->padTable.setRegion (0, 1000, 96000);
    for (const auto& c : cases)
    {
        editor->regionJog (c.end, c.steps, c.fine);
        // Both ends are compared after a jog, which also proves that the other end stayed where it
        // was.
        EXPECT_EQ (start(), c.start) << c.steps;
        EXPECT_EQ (end(), c.finish) << c.steps;
    }
}

TEST_F (RegionEditTest, JogMovesAtLeastOneFrameAtLowRates)
{
    // At 400 Hz a fine detent is 400 / 4800, about 0.08 frames. Plain rounding would make it 0 and
    // the jog would seem dead, so it moves one frame instead.
    selectSilentPad (1, 1000, 400.0);
    processor->padTable.setRegion (1, 100, 1000);
    editor->regionJog (false, 1, true);
    EXPECT_EQ (processor->padTable.row (1).regionStart.load(), 101);
}

TEST_F (RegionEditTest, QuickSetOnRegionsShorterThanThirtyTwoFrames)
{
    // The start may lie at most 32 frames before the end; before a region of less than 32
    // frames that leaves only frame 0, never a bound below the lower one.
    struct Case
    {
        int start, end;
        bool setEnd;
        int value;
        int newStart, newEnd;
    };
    // In the first row the highest start would be 10 - 32 = -22, which is raised to 0. Setting the
    // end is different, as it can move outwards: 5 + 32 = 37 even though 8 was asked for. The last
    // row is the exact limit, 32 - 32 = 0.
    constexpr std::array<Case, 5> cases{{{0, 10, false, 5, 0, 10},
                                         {10, 20, false, 15, 0, 20},
                                         {0, 31, false, -4, 0, 31},
                                         {5, 20, true, 8, 5, 37},
                                         {0, 32, false, 40, 0, 32}}};
    for (const auto& c : cases)
    {
        // The short region is written straight into the pad table, since quickSet itself keeps the
        // ends 32 frames apart.
        processor->padTable.setRegion (0, c.start, c.end);
        editor->quickSet (c.setEnd, c.value);
        EXPECT_EQ (start(), c.newStart) << c.start << ".." << c.end << " " << c.value;
        EXPECT_EQ (end(), c.newEnd) << c.start << ".." << c.end << " " << c.value;
    }
}

TEST_F (RegionEditTest, FieldWheelStepsAreSixtyFourFramesOrOneWithShift)
{
    processor->padTable.setRegion (0, 1000, 5000);
    auto& endField = editor->getRegionField (true);
    // The wheel is driven through the field's own callback, so the wiring from field to region is
    // covered too.
    endField.onNudge (1, false);
    EXPECT_EQ (end(), 5064);
    endField.onNudge (-1, true);
    EXPECT_EQ (end(), 5063);
    processor->padTable.setRegion (0, 1000, 1040);
    // 1040 - 64 would be 976, before the start, so the end stops at 1000 + 32 = 1032. That leaves
    // the start no room to move up, while three steps down give 1000 - 192 = 808.
    endField.onNudge (-1, false);
    EXPECT_EQ (end(), 1032) << "never closer than 32 frames to the start";
    editor->getRegionField (false).onNudge (2, false);
    EXPECT_EQ (start(), 1000) << "the start stays 32 frames before the end";
    editor->getRegionField (false).onNudge (-3, false);
    EXPECT_EQ (start(), 808);
}

TEST_F (RegionEditTest, JogsAtFortyFourPointOneKilohertz)
{
    selectSilentPad (4, 441000, 44100.0);
    processor->padTable.setRegion (4, 10000, 400000);
    struct Case
    {
        bool fine;
        int steps;
        int start;
    };
    // 44100 / 480 = 91.875 frames a detent, 9.1875 with SHIFT: rounded after the steps.
    constexpr std::array<Case, 4> cases{{{false, 1, 10092}, {true, 1, 10101}, {false, -2, 9917}, {true, 10, 10009}}};
    // The region is not reset between rows. 10000 + 91.875 rounds to 10092, and ten fine detents
    // from 9917 add 91.875 to reach 10009; rounding one detent at a time would add only 90.
    for (const auto& c : cases)
    {
        editor->getRegionJog (false).onTurn (c.steps, c.fine);
        EXPECT_EQ (processor->padTable.row (4).regionStart.load(), c.start) << c.steps << " " << c.fine;
    }
}

TEST_F (RegionEditTest, FadersMovedByTheProgramNeverWriteBack)
{
    processor->padTable.setRegion (0, 24000, 72000);
    // The faders take their positions from the region on a tick: 24000 / 96000 is 0.25 and 72000 /
    // 96000 is 0.75.
    machine.tick();
    auto& startFader = editor->getRegionFader (false);
    EXPECT_DOUBLE_EQ (startFader.getValue(), 0.25);
    EXPECT_DOUBLE_EQ (editor->getRegionFader (true).getValue(), 0.75);

    // A value change with no hand on the fader, as a host automation or the tick makes it.
    startFader.setValue (0.5, juce::sendNotificationSync);
    // The synchronous notification has run its listeners by the time setValue returns, so a
    // write-back would already show here.
    EXPECT_EQ (start(), 24000);
    processor->padTable.setRegion (0, 12000, 72000);
    machine.tick();
    // The tick replaces the stray 0.5 with the region's own position, 12000 / 96000.
    EXPECT_DOUBLE_EQ (startFader.getValue(), 0.125);
    EXPECT_EQ (start(), 12000);
}

// Each QUICK EDIT gesture is one undo step, named as the sample editor names its region steps:
// a typed value at once, a jog turned by hand when the button comes up, a burst of field nudges
// after its pause (none before it), a fader when the drag ends. Ctrl+Z gives the region back.
TEST_F (RegionEditTest, EachQuickEditGestureIsOneUndoStep)
{
    // The gesture is a callable that gets the editor, so typed text, jogs, nudges and drags share
    // the same checks; step is the undo description expected afterwards.
    struct Case
    {
        const char* name;
        std::function<void (tsr::TSREditor&)> gesture;
        const char* step;
    };
    const std::array<Case, 5> cases{{
        {"typed start", [] (tsr::TSREditor& e) { e.regionParse (false, "250ms"); }, "Trim start"},
        {"typed end", [] (tsr::TSREditor& e) { e.regionParse (true, "1.5 s"); }, "Trim end"},
        {"jog turned by hand",
         [] (tsr::TSREditor& e)
         {
             auto& jog = e.getRegionJog (true);
             // Three turns before the button comes up must still give a single step.
             for (int i = 0; i < 3; ++i)
                 jog.onTurn (-4, false);
             jog.mouseUp (tsr::test::mouseAt (jog, {5.0f, 5.0f}));
         },
         "Trim"},
        {"field nudges, then their pause",
         [this] (tsr::TSREditor& e)
         {
             for (int i = 0; i < 3; ++i)
                 e.getRegionField (false).onNudge (1, false);
             machine.tick();
             EXPECT_FALSE (processor->getUndoManager().canUndo()) << "not while the burst goes on";
             // The clock moves on before the tick, so that this tick finds the pause over and
             // closes the burst.
             machine.advance (701.0);
             machine.tick();
         },
         "Trim"},
        {"fader dragged",
         [] (tsr::TSREditor& e)
         {
             auto& fader = e.getRegionFader (false);
             const juce::Point<float> down (fader.getWidth() * 0.5f, fader.getHeight() * 0.5f);
             fader.mouseDown (tsr::test::mouseAt (fader, down));
             // The drag goes 30 pixels both right and up from the press point, with the left
             // button held as in a real drag.
             fader.mouseDrag (tsr::test::mouseAt (fader, down.translated (30.0f, -30.0f),
                                                  juce::ModifierKeys::leftButtonModifier, 1, down));
             fader.mouseUp (tsr::test::mouseAt (fader, down.translated (30.0f, -30.0f),
                                                juce::ModifierKeys::leftButtonModifier, 1, down));
         },
         "Trim"},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The region is restored first and the history cleared second, so nothing from the
        // previous case or from this reset can appear among the steps.
        processor->padTable.setRegion (0, 0, 96000);
        processor->getUndoManager().clearUndoHistory();
        c.gesture (*editor);
        // Without this a gesture that did nothing would pass the last two checks, which expect the
        // full region again.
        ASSERT_TRUE (start() != 0 || end() != 96000) << "the gesture moved the region";
        auto& history = processor->getUndoManager();
        // The descriptions are joined, so a gesture split in two would read "Trim|Trim" and fail.
        EXPECT_EQ (history.getUndoDescriptions().joinIntoString ("|"), c.step);
        // Undo goes through the editor's key handling, which must also report the key as used.
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z')));
        EXPECT_EQ (start(), 0);
        EXPECT_EQ (end(), 96000);
    }
}

using RegionWithoutSampleTest = EditorFixture;

TEST_F (RegionWithoutSampleTest, NothingToEditWithoutASample)
{
    auto& e = open();
    // Pad 5 has been given no sample, so there is no length or rate to work with.
    processor->padTable.setSelectedPad (5);
    EXPECT_EQ (e.regionText (false), "-");
    EXPECT_EQ (e.regionText (true), "-");
    // The text is a valid number by itself; it is refused for want of a sample.
    EXPECT_FALSE (e.regionParse (false, "100"));
    e.regionJog (true, 5, false);
    e.quickSet (false, 10);
    EXPECT_EQ (processor->padTable.row (5).regionStart.load(), 0);
    EXPECT_EQ (processor->padTable.row (5).regionEnd.load(), 0);
    // The calls above did not take the focus either, so no label is left for a point that does not
    // exist.
    EXPECT_TRUE (e.getFocus().label.isEmpty());
}

} // namespace
