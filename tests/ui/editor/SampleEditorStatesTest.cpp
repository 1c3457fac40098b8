// Which controls of the sample editor are enabled in each mode and state, with and without a
// sample, with the loop mode of the pad off and on, and after undo steps made elsewhere; and
// which value fields offer typing in their tooltips: those that take it, and only those.
#include "SampleEditorSupport.h"

#include <array>

namespace
{
using tsr::ui::SampleEditor;

class SampleEditorStates : public tsr::test::SampleEditorFixture
{
protected:
    bool enabled (const char* legend) { return control (legend).isEnabled(); }
};

struct Expect
{
    const char* legend;
    bool enabled;
};

TEST_F (SampleEditorStates, ChopWithAndWithoutASample)
{
    editor->openPad (0, SampleEditor::chop);
    // Nothing shown: only the header keys that need no sample.
    const std::array<Expect, 14> empty{{
        {"MAIN SCREEN", true},
        {"TRIM", true},
        {"CHOP", true},
        {"LOAD", true},
        {"ZOOM +", false},
        {"ZOOM -", false},
        {"FIT", false},
        {"DETECT", false},
        {"APPLY", false},
        {"DISCARD", false},
        {"TAP CHOP", false},
        {"DELETE", false},
        {"SELECTED MARKER", false},
        {"DRAG MIDI", false},
    }};
    for (const auto& e : empty)
        EXPECT_EQ (enabled (e.legend), e.enabled) << "empty: " << e.legend;

    load (1, tsr::test::clickTrack (2.0));
    editor->openPad (1, SampleEditor::chop);
    // Sliced by itself: markers, no proposal, no marker selected; SMART mode.
    const std::array<Expect, 17> shown{{
        {"ZOOM +", true},
        {"FIT", true},
        {"DETECT", true},
        {"APPLY", false},
        {"DISCARD", false},
        {"CLEAR ALL", true},
        {"ADD", true},
        {"DELETE", false},
        {"TAP CHOP", true},
        {"SELECTED MARKER", true},
        {"MODE", true},
        {"GRID", true},
        {"SENSITIVITY", true},
        {"SOURCE BPM", true},
        {"TO SEQ", true},
        {"DRAG MIDI", true},
        {"UNDO", true},
    }};
    for (const auto& e : shown)
        EXPECT_EQ (enabled (e.legend), e.enabled) << "shown: " << e.legend;

    // A proposal waiting: APPLY and DISCARD on, DELETE and the marker field off.
    {
        auto& set = editor->sliceSet();
        set.proposedMarkers = {1000, 20000};
        set.mode = tsr::SliceSet::gridMode;
    }
    editor->updateControls();
    EXPECT_TRUE (enabled ("APPLY"));
    EXPECT_TRUE (enabled ("DISCARD"));
    EXPECT_FALSE (enabled ("SELECTED MARKER"));
    EXPECT_FALSE (enabled ("SENSITIVITY")); // GRID mode has no sensitivity
    EXPECT_TRUE (enabled ("GRID"));
    editor->sliceSet().mode = tsr::SliceSet::transientMode;
    editor->updateControls();
    EXPECT_TRUE (enabled ("SENSITIVITY"));
    EXPECT_FALSE (enabled ("GRID"));
}

TEST_F (SampleEditorStates, ChopAssignModesSwapTheirKeys)
{
    load (0, tsr::test::clickTrack (2.0));
    editor->openPad (0, SampleEditor::chop);
    EXPECT_TRUE (control ("ALL SLICES TO PADS").isVisible());
    EXPECT_TRUE (control ("CLICK PADS").isVisible());
    EXPECT_FALSE (control ("CONFIRM").isVisible());
    EXPECT_FALSE (control ("CANCEL").isVisible());
}

TEST_F (SampleEditorStates, TrimFollowsTheLoopMode)
{
    editor->openPad (0, SampleEditor::trim);
    for (auto* legend :
         {"START", "END", "LOOP START", "WHOLE FILE", "PLAY", "FADE IN", "REVERSE", "LOOP MODE"})
        EXPECT_FALSE (enabled (legend)) << legend;

    load (0, tsr::test::clickTrack (1.0));
    processor->padTable.setParam (0, 12, 0.0f); // loop OFF
    editor->openPad (0, SampleEditor::trim);
    const std::array<Expect, 9> off{{
        {"START", true},
        {"END", true},
        {"LENGTH", true},
        {"LOOP START", false},
        {"LOOP END", false},
        {"LOOP = REGION", false},
        {"COPY TO NEW PAD", true},
        {"CHOP THIS REGION", true},
        {"FADE OUT", true},
    }};
    for (const auto& e : off)
        EXPECT_EQ (enabled (e.legend), e.enabled) << "loop off: " << e.legend;

    processor->padTable.setParam (0, 12, 1.0f); // FWD
    editor->updateControls();
    for (auto* legend : {"LOOP START", "LOOP END", "LOOP = REGION"})
        EXPECT_TRUE (enabled (legend)) << legend;
}

TEST_F (SampleEditorStates, UndoAndRedoFollowEditsMadeElsewhereWithinTenTicks)
{
    load (0, tsr::test::clickTrack (0.2));
    editor->openPad (0, SampleEditor::chop);
    EXPECT_FALSE (enabled ("UNDO"));
    processor->padEdits.setPadSample (3, tsr::test::clickTrack (0.5), 0, 0, -1, "Load", true);
    for (int i = 0; i < 9; ++i)
        editor->refresh();
    EXPECT_FALSE (enabled ("UNDO")) << "the slow step has not come yet";
    editor->refresh();
    EXPECT_TRUE (enabled ("UNDO"));
    EXPECT_FALSE (enabled ("REDO"));

    processor->getUndoManager().undo();
    for (int i = 0; i < 10; ++i)
        editor->refresh();
    EXPECT_FALSE (enabled ("UNDO"));
    EXPECT_TRUE (enabled ("REDO"));
}

TEST_F (SampleEditorStates, OnlyFieldsThatTakeTypingOfferItInTheirTooltips)
{
    int fields = 0;
    for (auto* c : editor->getControls())
    {
        auto* field = dynamic_cast<tsr::ui::ValueField*> (c);
        if (auto* nudge = dynamic_cast<tsr::ui::NudgeField*> (c))
            field = &nudge->field();
        if (field == nullptr)
            continue;
        ++fields;
        const auto tip = field->getTooltip();
        EXPECT_EQ (tip.containsIgnoreCase ("type"), field->isEditableOnDoubleClick())
            << c->getComponentID() << ": " << tip;
    }
    EXPECT_EQ (fields, 8); // SOURCE BPM, SLICES / RANGE, SELECTED MARKER, START, END, the loop points, LENGTH
}

} // namespace
