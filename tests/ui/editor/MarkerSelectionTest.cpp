// Selecting markers: Up / Down stepping with its status line, the DATA wheel's target for the
// selected marker, and a burst of wheel turns that becomes one "Move marker" step once the
// wheel has rested 700 ms (or another edit comes first). The fake machine's clock moves only
// when the test moves it.
#include "SliceEditTestSupport.h"

namespace
{
using tsr::test::clickTrack;
using MarkerSelectionTest = tsr::test::SliceEditFixture;

TEST_F (MarkerSelectionTest, SteppingWithoutMarkersSaysSo)
{
    show (clickTrack (2.0));
    editor->stepMarker (1);
    EXPECT_EQ (editor->getStatusText(),
               "No markers yet: DETECT proposes them, a double-click on the waveform adds one.");
}

TEST_F (MarkerSelectionTest, UpAndDownStepAndTheWheelFollows)
{
    show (clickTrack (2.0));
    markers ({11025, 22050, 44100});
    editor->handleKey (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (editor->getSelectedMarker(), 0);
    EXPECT_EQ (data.focus.label, "Marker 1");
    EXPECT_EQ (editor->getSelectedSlice(), 1) << "the slice that starts at the marker";
    EXPECT_EQ (editor->getStatusText(), "Marker 1 of 3 at " + tsr::ui::formatSeconds (0.25) +
                                            "  -  drag it or use the arrow keys to move it, DEL deletes it.");
    editor->handleKey (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (editor->getSelectedMarker(), 0) << "clamped at the first";
    EXPECT_FLOAT_EQ (data.focus.get(), 11025.0f / 88200.0f);
    EXPECT_FLOAT_EQ (data.focus.step, 16.0f / 88200.0f);
    EXPECT_EQ (data.focus.text(), "1 / 3   " + tsr::ui::formatSeconds (0.25));

    // Far outside the view: the view centres on it, keeping its span.
    editor->getWaveform().setVisibleRange (0.0, 8000.0);
    editor->stepMarker (2);
    EXPECT_EQ (editor->getSelectedMarker(), 2);
    EXPECT_DOUBLE_EQ (editor->getWaveform().getVisibleStart(), 40100.0);
    EXPECT_DOUBLE_EQ (editor->getWaveform().getVisibleEnd(), 48100.0);
}

TEST_F (MarkerSelectionTest, AWheelBurstIsOneStep)
{
    show (clickTrack (2.0));
    markers ({20000, 40000});
    editor->selectMarker (0);
    const auto target = data.focus;
    for (int i = 1; i <= 10; ++i)
    {
        target.set ((20000.0f + 16.0f * (float)i) / 88200.0f);
        machine.advance (60.0);
        editor->refresh();
    }
    EXPECT_TRUE (steps().isEmpty()) << "still turning";
    EXPECT_NEAR (set().markers[0], 20160, 1);
    machine.advance (701.0);
    editor->refresh();
    EXPECT_EQ (steps(), juce::StringArray ("Move marker"));

    processor->getUndoManager().undo();
    EXPECT_EQ (set().markers[0], 20000);
}

TEST_F (MarkerSelectionTest, AnotherEditClosesTheBurstFirst)
{
    show (clickTrack (2.0));
    markers ({20000, 40000});
    editor->selectMarker (0);
    data.focus.set (21000.0f / 88200.0f);
    editor->addMarker (60000);
    EXPECT_EQ (steps(), juce::StringArray ({"Move marker", "Add marker"}));
    processor->getUndoManager().undo();
    EXPECT_EQ (set().markers, (std::vector<int>{(int)(21000.0f / 88200.0f * 88200.0f), 40000}));
}

TEST_F (MarkerSelectionTest, TheHooksOutliveTheEditorHarmlessly)
{
    show (clickTrack (2.0));
    markers ({20000});
    editor->selectMarker (0);
    const auto target = data.focus;
    editor.reset();
    EXPECT_EQ (target.get(), 0.0f);
    target.set (0.5f);
    EXPECT_EQ (target.text(), "");
}
} // namespace
