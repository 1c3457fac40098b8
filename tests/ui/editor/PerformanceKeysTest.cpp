// The performance keys write the engine's settings and the instrument pad's TIME: 16 STEPS and
// INSTRUMENT exclude each other, KEEP LENGTH flips TIME both ways, and the OCT keys hold the
// octave where every key of the instrument stays a MIDI note.
#include "EditorTestSupport.h"
#include "processor/ProjectResetAction.h"

#include <array>

namespace
{
// Index of the pad parameter that holds the root as a MIDI note; 60 is named C5 here.
constexpr int rootParam = 27;
// Index of the pad parameter for TIME, where 0 is RESAMPLE and 1 is STRETCH.
constexpr int timeModeParam = 19;

class PerformanceKeysTest : public tsr::test::EditorFixture
{
protected:
    // Pad 3, shown as A04, is selected before the editor opens, so that the keys pressed in the
    // tests act on it. The root of 60 fixes the key names in the status lines.
    void SetUp() override
    {
        processor->padTable.setSelectedPad (3);
        processor->padTable.setParam (3, rootParam, 60.0f);
        open();
    }
    tsr::SamplerEngine& engine() { return processor->samplerEngine; }
    juce::String status() { return processor->getStatus().text; }
};

TEST_F (PerformanceKeysTest, SixteenStepsAndInstrumentExcludeEachOther)
{
    // Calling onClick directly runs the key's action at once, without mouse events, so the engine
    // can be read on the next line.
    editor->getInstrumentKey().onClick();
    EXPECT_TRUE (engine().instrument.load());
    EXPECT_EQ (engine().instrumentPad.load(), 3);
    EXPECT_EQ (status(),
               "INSTRUMENT: the pads play A04 as keys. OCT - / + shift octaves, right-click a pad to "
               "tune a key.");

    editor->getSixteenStepsKey().onClick();
    EXPECT_TRUE (engine().sixteenLevels.load());
    EXPECT_EQ (engine().sixteenPad.load(), 3);
    EXPECT_FALSE (engine().instrument.load()) << "16 STEPS switches INSTRUMENT off";
    // The press does two things, and the status left standing is the one about INSTRUMENT going
    // off.
    EXPECT_EQ (status(), "INSTRUMENT off: the pads play their own sounds again.");

    editor->getInstrumentKey().onClick();
    EXPECT_TRUE (engine().instrument.load());
    EXPECT_FALSE (engine().sixteenLevels.load()) << "INSTRUMENT switches 16 STEPS off";
    // The LEDs must agree with the engine, also for the key that was switched off by the other
    // one.
    EXPECT_TRUE (editor->getInstrumentKey().isLedLit());
    EXPECT_FALSE (editor->getSixteenStepsKey().isLedLit());
}

TEST_F (PerformanceKeysTest, KeepLengthFlipsTheInstrumentPadsTimeBothWays)
{
    // The pad is stored directly because KEEP LENGTH acts on the instrument pad even when
    // INSTRUMENT was not pressed.
    engine().instrumentPad.store (3);
    struct Case
    {
        float timeBefore;
        float timeAfter;
        bool lit;
        const char* status;
    };
    const std::array<Case, 2> cases{
        {{0.0f, 1.0f, true,
          "KEEP LENGTH: every key plays A04 at its own length (TIME = STRETCH, set in PAD)."},
         {1.0f, 0.0f, false, "KEEP LENGTH off: higher keys play A04 faster and shorter (TIME = RESAMPLE)."}}};
    for (const auto& c : cases)
    {
        // TIME is set afresh for each case, so the second does not rest on the first having
        // worked.
        processor->padTable.setParam (3, timeModeParam, c.timeBefore);
        editor->getKeepLengthKey().onClick();
        EXPECT_EQ (processor->padTable.param (3, timeModeParam), c.timeAfter);
        EXPECT_EQ (editor->getKeepLengthKey().isLedLit(), c.lit);
        EXPECT_EQ (status(), c.status);
    }
}

TEST_F (PerformanceKeysTest, OctaveKeysStayWithinTheRootsRange)
{
    // The 16 keys run upward from root + 12 * octave. Root 60 reaches -5, where they span notes 0
    // to 15, and +4, where they span 108 to 123; +5 would end at 135, beyond 127. Root 120 already
    // passes the top at octave 0, so it stays there and the printed range is cut at G10, note 127.
    struct Case
    {
        float root;
        int delta;
        int octave;
        const char* status;
    };
    // Each case starts from octave 0 with INSTRUMENT on.
    const std::array<Case, 5> cases{{{60.0f, -10, -5, "INSTRUMENT octave -5  (C0 - D#1)"},
                                     {60.0f, 10, 4, "INSTRUMENT octave +4  (C9 - D#10)"},
                                     {60.0f, 1, 1, "INSTRUMENT octave +1  (C6 - D#7)"},
                                     {120.0f, 1, 0, "INSTRUMENT octave 0  (C10 - G10)"},
                                     {0.0f, -1, 0, "INSTRUMENT octave 0  (C0 - D#1)"}}};
    editor->setInstrumentMode (true);
    for (const auto& c : cases)
    {
        processor->padTable.setParam (3, rootParam, c.root);
        engine().instrumentOct.store (0);
        // A delta of 10 is more than a key press would ask for; it shows that an overshoot stops
        // at the limit instead of being refused.
        editor->shiftInstrumentOctave (c.delta);
        EXPECT_EQ (engine().instrumentOct.load(), c.octave) << c.root << " " << c.delta;
        EXPECT_EQ (status(), c.status) << c.root << " " << c.delta;
    }
}

TEST_F (PerformanceKeysTest, OctaveWithInstrumentOffNamesNoKeys)
{
    // The octave still moves while the mode is off, but the keys have no names then, so the
    // brackets hold only the dash.
    editor->getOctaveDownKey().onClick();
    EXPECT_EQ (engine().instrumentOct.load(), -1);
    EXPECT_EQ (status(), "INSTRUMENT octave -1  ( - )");
}

TEST_F (PerformanceKeysTest, TogglesAndSteppersWriteTheEngine)
{
    editor->getMaxVelocityKey().onClick();
    EXPECT_TRUE (engine().fullLevel.load());
    editor->getNoteRepeatKey().onClick();
    EXPECT_TRUE (engine().noteRepeat.load());
    // The engine's flag is cleared behind the key's back. A key that toggled a state of its own
    // would now switch off instead of on.
    engine().noteRepeat.store (false); // read back at the next press
    editor->getNoteRepeatKey().onClick();
    EXPECT_TRUE (engine().noteRepeat.load());

    auto& variation = editor->getNoteVariation();
    // The synchronous notification runs the slider's callback inside setValue, so the engine
    // already holds the value on the next line.
    variation.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine().variationAmount.load(), 0.5f);
    variation.setValue (variation.getDoubleClickReturnValue(), juce::sendNotificationSync);
    EXPECT_EQ (engine().variationAmount.load(), 0.0f) << "a double-click returns it to exactly 0";
}

// TARGET is a setting of the project, as its tooltip says: saved and read back with it, and
// OFF in a new project (NEW+).
TEST_F (PerformanceKeysTest, TargetIsSavedWithTheProjectAsItsTooltipSays)
{
    auto& target = editor->getTargetStepper();
    const auto tip = target.getTooltip();
    for (const auto* said : {"saved with the project", "a new project starts at OFF"})
        EXPECT_TRUE (tip.contains (said)) << said << " in: " << tip;

    target.onChange (2); // DECAY
    const auto saved = processor->buildStateTree();
    // TARGET is moved away after saving, so the 2 read below can only have come from the saved
    // tree.
    target.onChange (0);
    processor->restoreStateTree (saved, true, true);
    EXPECT_EQ (engine().variationTarget.load(), 2) << "read back with the project";

    // The UndoManager takes ownership of the action. TARGET is still 2 at this point, so the 0
    // below is the reset's work.
    processor->getUndoManager().perform (
        new tsr::ProjectResetAction (*processor, processor->buildStateTree(), false));
    EXPECT_EQ (engine().variationTarget.load(), 0) << "OFF in a new project";
}

} // namespace
