// The refresh cycle of the sample editor: its every-tenth-call step counted per editor, the
// 700 ms close of a trim gesture on the fake clock, and TRIM following the pad selection.
#include "SampleEditorSupport.h"

#include <array>
#include <functional>
#include <vector>

namespace
{
using tsr::ui::SampleEditor;

class SampleEditorRefresh : public tsr::test::SampleEditorFixture
{
};

TEST_F (SampleEditorRefresh, TwoEditorsCountTheirTicksApart)
{
    // Two plug-in windows on one process: each editor's slow step comes on its own tenth
    // call, whatever the other one did meanwhile.
    tsr::test::RecordingServices otherServices{*processor};
    SampleEditor other (otherServices);
    load (0, tsr::test::clickTrack (0.2));
    editor->openPad (0, SampleEditor::chop);
    other.openPad (0, SampleEditor::chop);

    for (int i = 0; i < 5; ++i)
        editor->refresh();
    for (int i = 0; i < 5; ++i)
        other.refresh();
    processor->padEdits.setPadSample (4, tsr::test::clickTrack (0.2), 0, 0, -1, "Load", true);
    for (int i = 0; i < 4; ++i)
        other.refresh();
    EXPECT_FALSE (other.findControl ("UNDO")->isEnabled()) << "the other editor's ninth call";
    other.refresh();
    EXPECT_TRUE (other.findControl ("UNDO")->isEnabled()) << "its tenth";
    EXPECT_FALSE (editor->findControl ("UNDO")->isEnabled()) << "the first editor only had five";
}

TEST_F (SampleEditorRefresh, ATrimGestureClosesSevenHundredMillisecondsAfterItsLastEdit)
{
    load (0, tsr::test::clickTrack (1.0));
    editor->openPad (0, SampleEditor::trim);
    editor->beginTrim();

    machine.advance (700.0);
    editor->refresh();
    EXPECT_TRUE (editor->trimPending()) << "at 700 ms";
    machine.advance (1.0);
    editor->refresh();
    EXPECT_FALSE (editor->trimPending()) << "after 700 ms";

    // Not while a flag is being dragged.
    editor->beginTrim();
    editor->dragKind = 1;
    machine.advance (5000.0);
    editor->refresh();
    EXPECT_TRUE (editor->trimPending());
}

TEST_F (SampleEditorRefresh, TrimFollowsThePadSelectionUnlessPlayIsHeld)
{
    load (0, tsr::test::clickTrack (1.0));
    load (1, tsr::test::clickTrack (0.5));
    editor->openPad (0, SampleEditor::trim);

    services.selected = 1;
    editor->playHeld = true;
    editor->refresh();
    EXPECT_EQ (editor->getShownPad(), 0);
    editor->playHeld = false;
    editor->refresh();
    EXPECT_EQ (editor->getShownPad(), 1);

    // CHOP stays on its sample.
    editor->setMode (SampleEditor::chop);
    services.selected = 0;
    editor->refresh();
    EXPECT_EQ (editor->getShownPad(), 1);
}

// TRIM open on A01 (a second of clicks, 44100 frames) while the pad changes elsewhere: LOOP
// MODE switched on the pad panel, the region or the loop turned on the DATA wheel or by a MIDI
// binding. The next refresh shows the row's flags, so a loop flag can be grabbed at once; none
// of it waits for an edit in the editor itself.
TEST_F (SampleEditorRefresh, TrimFlagsFollowThePadsRowOnTheNextRefresh)
{
    load (0, tsr::test::clickTrack (1.0));
    auto& table = processor->padTable;
    table.setLoop (0, 10000, 30000);
    editor->openPad (0, SampleEditor::trim);
    auto& wave = editor->getWaveform();
    ASSERT_EQ (wave.loopStart, wave.loopEnd) << "LOOP MODE is OFF: no loop flags";

    struct Step
    {
        const char* change;
        std::function<void()> apply;
        std::array<int, 4> flags; // region start, end, loop start, end
    };
    const std::vector<Step> steps{
        {"LOOP MODE FWD", [&] { table.setParam (0, 12, 1.0f); }, {0, 44100, 10000, 30000}},
        {"loop moved", [&] { table.setLoop (0, 12000, 20000); }, {0, 44100, 12000, 20000}},
        {"region moved", [&] { table.setRegion (0, 5000, 40000); }, {5000, 40000, 12000, 20000}},
        {"LOOP MODE PING-PONG", [&] { table.setParam (0, 12, 2.0f); }, {5000, 40000, 12000, 20000}},
        {"LOOP MODE OFF", [&] { table.setParam (0, 12, 0.0f); }, {5000, 40000, 0, 0}},
    };
    for (const auto& step : steps)
    {
        step.apply();
        editor->refresh();
        EXPECT_EQ ((std::array<int, 4>{wave.regionStart, wave.regionEnd, wave.loopStart, wave.loopEnd}), step.flags)
            << step.change;
    }

    // With the loop back on, its start flag is there to grab in the waveform's upper part.
    table.setParam (0, 12, 1.0f);
    editor->refresh();
    EXPECT_EQ (editor->handleAt (wave.frameToX (12000), 4.0f), 6);

    // Not while a flag is held: the hand's drag owns them until it lets go.
    editor->dragKind = 4;
    table.setRegion (0, 6000, 40000);
    editor->refresh();
    EXPECT_EQ (wave.regionStart, 5000);
    editor->dragKind = 0;
    editor->refresh();
    EXPECT_EQ (wave.regionStart, 6000);
}

} // namespace
