// The refresh cycle of the sample editor: its every-tenth-call step counted per editor, the
// 700 ms close of a trim gesture on the fake clock, and TRIM following the pad selection.
#include "SampleEditorSupport.h"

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
    editor->trimPending = true;
    editor->lastTrimEdit = machine.highResolutionMillis();

    machine.advance (700.0);
    editor->refresh();
    EXPECT_TRUE (editor->trimPending) << "at 700 ms";
    machine.advance (1.0);
    editor->refresh();
    EXPECT_FALSE (editor->trimPending) << "after 700 ms";

    // Not while a flag is being dragged.
    editor->trimPending = true;
    editor->dragKind = 1;
    machine.advance (5000.0);
    editor->refresh();
    EXPECT_TRUE (editor->trimPending);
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

} // namespace
