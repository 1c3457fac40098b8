// TRIM edits of the shown pad: the region values with their fields, one undo step per gesture
// (a wheel burst closes 700 ms after its last turn), typed values under their own names, a
// typo that changes nothing, WHOLE FILE, LOOP = REGION and COPY TO NEW PAD, whose one step
// gives the target back everything it had. The sample is one second of clicks at 44.1 kHz.
#include "SliceEditTestSupport.h"

namespace
{
using tsr::test::clickTrack;
using tsr::ui::NudgeField;
using tsr::ui::SampleEditor;
using TrimEditTest = tsr::test::SliceEditFixture;

// Column of the loop mode. Each test that works with loop points sets it to 1 on the shown pad
// before it writes them.
constexpr int loopModeParam = 12;

// The cast is unchecked, so pass only a control that really is a NudgeField. LENGTH, for example,
// is a Label and has a cast of its own below.
NudgeField& nudgeField (juce::Component& c)
{
    return static_cast<NudgeField&> (c);
}

TEST_F (TrimEditTest, TenWheelStepsWithin700msAreOneTrim)
{
    show (clickTrack (1.0), SampleEditor::trim);
    auto& start = nudgeField (control ("START")).field();
    // One turn moves 10 ms, which is 441 frames at 44.1 kHz, so ten turns reach 4410. The turns
    // lie 60 ms apart, and each one restarts the 700 ms wait, so the refresh in between never
    // closes the burst.
    for (int i = 0; i < 10; ++i)
    {
        start.onNudge (1, false); // 10 ms a turn
        machine.advance (60.0);
        editor->refresh();
    }
    EXPECT_EQ (editor->regionValue (0), 4410);
    // The region has already moved while the history is still empty: the step is written only when
    // the burst closes.
    EXPECT_TRUE (steps().isEmpty());
    // Time alone closes nothing. The refresh after it notices that more than 700 ms have passed
    // since the last turn and records the one step.
    machine.advance (701.0);
    editor->refresh();
    EXPECT_EQ (steps(), juce::StringArray ("Trim"));
    EXPECT_EQ (data.focus.label, "Start A01");
}

TEST_F (TrimEditTest, TypedValuesAreStepsOfTheirOwnNames)
{
    show (clickTrack (1.0), SampleEditor::trim);
    processor->padTable.setParam (0, loopModeParam, 1.0f);
    // The loop starts out as the whole file, so both loop fields have a range to narrow. The
    // values typed below keep the loop, 1500 to 39990, inside the region, 1000 to 40000.
    processor->padTable.setLoop (0, 0, 44100);
    const std::array<const char*, 4> legends{"START", "END", "LOOP START", "LOOP END"};
    const std::array<const char*, 4> texts{"1000", "40000", "1500", "39990"};
    const std::array<int, 4> values{1000, 40000, 1500, 39990};
    // The index follows regionValue: 0 and 1 are the region's start and end, 2 and 3 the loop's.
    // The clock does not move, yet four steps result, because a typed value is recorded at once
    // and does not wait for a burst to close.
    for (int which = 0; which < 4; ++which)
    {
        auto& field = nudgeField (control (legends[(size_t)which])).field();
        EXPECT_TRUE (field.onTextEntered (texts[(size_t)which]));
        EXPECT_EQ (editor->regionValue (which), values[(size_t)which]) << legends[(size_t)which];
    }
    EXPECT_EQ (steps(), juce::StringArray ({"Trim start", "Trim end", "Loop start", "Loop end"}));

    auto& start = nudgeField (control ("START")).field();
    EXPECT_FALSE (start.onTextEntered ("abc")) << "a typo moves nothing";
    EXPECT_EQ (editor->regionValue (0), 1000);
    EXPECT_EQ (steps().size(), 4);
}

TEST_F (TrimEditTest, FieldTexts)
{
    show (clickTrack (1.0), SampleEditor::trim);
    // 44100 frames at 44.1 kHz are one second. END gives the frames first and LENGTH the seconds
    // first.
    EXPECT_EQ (nudgeField (control ("END")).field().getText(), "44100  1.000 s");
    EXPECT_EQ (static_cast<juce::Label&> (control ("LENGTH")).getText(), "1.000 s  44100");
}

TEST_F (TrimEditTest, ArrowsNudgeTheFocusedValue)
{
    show (clickTrack (1.0), SampleEditor::trim, 1000, 30000);
    // Value 1 is the region's end. A plain arrow moves it by one frame, an arrow with shift by 441
    // frames or 10 ms: 30000 + 1 - 441 = 29560. Both presses fall into one burst and so make one
    // step.
    editor->focusRegionValue (1);
    editor->handleKey (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (editor->regionValue (1), 30001);
    editor->handleKey (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (editor->regionValue (1), 30001 - 441);
    machine.advance (701.0);
    editor->refresh();
    EXPECT_EQ (steps(), juce::StringArray ("Trim"));
}

TEST_F (TrimEditTest, WholeFileAndLoopEqualsRegionAreOneStepEach)
{
    show (clickTrack (1.0), SampleEditor::trim, 1000, 30000);
    processor->padTable.setParam (0, loopModeParam, 1.0f);
    processor->padTable.setLoop (0, 2000, 3000);
    editor->loopEqualsRegion();
    EXPECT_EQ (editor->regionValue (2), 1000);
    EXPECT_EQ (editor->regionValue (3), 30000);
    static_cast<juce::Button&> (control ("WHOLE FILE")).onClick();
    // Even indices are starts and go to 0, odd ones are ends and go to 44100. WHOLE FILE therefore
    // opens up the loop too, which LOOP = REGION had just set to 1000 and 30000.
    for (int which = 0; which < 4; ++which)
        EXPECT_EQ (editor->regionValue (which), which % 2 == 0 ? 0 : 44100) << which;
    EXPECT_EQ (steps(), juce::StringArray ({"Loop = region", "Whole file"}));
}

TEST_F (TrimEditTest, CopyToNewPadWithoutAFreePadSaysSo)
{
    const int pads = processor->padTable.getNumBanks() * tsr::PadTable::padsPerBank;
    for (int pad = 0; pad < pads; ++pad)
        load (pad, clickTrack (0.5));
    show (clickTrack (1.0), SampleEditor::trim);
    // From A16 every later pad of the banks is in use.
    for (int pad = 16; pad < pads; ++pad)
        ASSERT_TRUE (processor->padTable.hasSample (pad));
    // Pad index 15 is A16, the last pad of the first bank, so the search has to run on into the
    // later banks before it gives up. A refused copy leaves no step behind.
    editor->openPad (15, SampleEditor::trim);
    static_cast<juce::Button&> (control ("COPY TO NEW PAD")).onClick();
    EXPECT_EQ (editor->getStatusText(), "No free pad after A16 - add a bank first.");
    EXPECT_TRUE (steps().isEmpty());
}

TEST_F (TrimEditTest, UndoingACopyRestoresAllTheTargetHad)
{
    show (clickTrack (1.0), SampleEditor::trim, 1000, 30000);
    auto& table = processor->padTable;
    table.setParam (0, loopModeParam, 1.0f);
    table.setLoop (0, 2000, 3000);
    // The two pads get different values in the same column, so the copied 0.25 and the restored
    // 0.75 can be told apart after each undo and redo.
    table.setParam (0, 0, 0.25f); // the shown pad's own values
    table.setParam (1, 0, 0.75f); // the target's earlier values
    const float targetBefore = table.param (1, 0);

    editor->copyToNewPad();
    EXPECT_EQ (editor->getStatusText(), "Region copied to A02.");
    EXPECT_TRUE (table.hasSample (1));
    EXPECT_EQ (table.param (1, 0), table.param (0, 0));
    EXPECT_EQ (table.row (1).regionStart.load(), 1000);
    EXPECT_EQ (table.row (1).loopStart.load(), 2000);
    EXPECT_EQ (table.row (1).loopEnd.load(), 3000);
    // Sample, region, loop and parameters all arrive in a single step, so the one undo below has
    // to take back all of them. The target held no sample before, only its parameter value.
    EXPECT_EQ (steps(), juce::StringArray ("Region to new pad"));

    processor->getUndoManager().undo();
    EXPECT_FALSE (table.hasSample (1));
    EXPECT_EQ (table.param (1, 0), targetBefore);
    // Redo has to bring back the copied parameters and loop points as well, and not just the
    // sample.
    processor->getUndoManager().redo();
    EXPECT_EQ (table.param (1, 0), table.param (0, 0));
    EXPECT_EQ (table.row (1).loopStart.load(), 2000);
}

TEST_F (TrimEditTest, PlayHoldsThePad)
{
    show (clickTrack (1.0), SampleEditor::trim);
    // The hold lasts until it is released with false; the flag shows both edges.
    editor->setPlayHeld (true);
    EXPECT_TRUE (editor->playHeld);
    editor->setPlayHeld (false);
    EXPECT_FALSE (editor->playHeld);
}

TEST_F (TrimEditTest, ChopThisRegionSetsTheRange)
{
    show (clickTrack (1.0), SampleEditor::trim, 1000, 30000);
    static_cast<juce::Button&> (control ("CHOP THIS REGION")).onClick();
    EXPECT_EQ (editor->getMode(), SampleEditor::chop);
    EXPECT_EQ (set().start, 1000);
    EXPECT_EQ (set().end, 30000);
    EXPECT_EQ (editor->getStatusText(), "Range set to the pad's region. DETECT proposes slices inside it.");
    // Only the presence of the step is asked for, so other steps beside it would not fail the
    // test.
    EXPECT_TRUE (steps().contains ("Range from pad"));
}
} // namespace
