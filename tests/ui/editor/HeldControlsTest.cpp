// A hand on a control, on the real processor inside the real editor (the situation is drawn in
// HeldControlsSupport.h).
#include "HeldControlsSupport.h"
#include "OnScreen.h"

namespace
{
using tsr::test::HeldControls;

TEST_F (HeldControls, AHandWritesNothingOnceItsEditHasEnded)
{
    runTable (controls(), events());

    // The grid's hand stays on its bank, a wheel whose run ended under it writes nothing until
    // it rests, VEL held over an undo opens no new run, and CHOP's hand stays on its sample. (A
    // grid drag or a CHOP drag held over an undo or a load is checked among the open edits; a
    // load or another bank leaves VEL no selected note to write.)
    const auto ends = events();
    runTable ({gridDrag()}, {bankShown()});
    runTable ({velocityRun()}, {ends[0], ends[1], bankShown()});
    runTable ({velocityKnob()}, {ends[0]});
    runTable ({chopMarkerDrag()}, {sampleOpened()});
}

// A step something else records while a hand holds (a run's or a burst's own pause, a finished
// load) ends nothing of the hand's: a knob or the DATA wheel on a parameter writes on, VEL opens
// a new velocity run, the END jog a new "Trim" and the grid a new "Move notes", each on the
// target the hand took.
TEST_F (HeldControls, AHandWritesOnThroughAStepItDidNotMake)
{
    const auto controlsNow = controls();
    const auto& endJog = controlsNow[0];
    const auto& volumeKnob = controlsNow[3];
    const auto volumeOfA01 = [this] { return padParam (0, volume); };
    const auto burstPauses = [this] { pause(); };
    const auto loadFinishes = [this] { padLoadFinishes(); };
    const std::vector<WriteOn> rows{
        {velocityKnob(), "the velocity run's own pause",
         [this]
         {
             pause();
             grid().refresh();
         },
         [this] { return laneText (0); }, "Note velocity|Note velocity|Earlier step"},
        {after ([this] { endJogBurst(); }, volumeKnob), "the END jog's burst pausing out", burstPauses,
         volumeOfA01, "Trim|Earlier step"},
        {after ([this] { tsr::test::nudgeInSampleEditor (*editor); }, fadeInKnob()),
         "the nudge's burst pausing out", [this] { sampleEditorPause(); },
         [this] { return padParam (0, fadeIn); }, "Trim|Earlier step"},
        {dataWheelOnVolume(), "the nudge's burst pausing out", [this] { sampleEditorPause(); }, volumeOfA01,
         "Trim|Earlier step"},
        {volumeKnob, "a pad load finishing", loadFinishes, volumeOfA01, "Load tone.wav|Earlier step"},
        {endJog, "a pad load finishing", loadFinishes, [this] { return juce::String (regionEnd()); },
         "Trim|Load tone.wav|Trim|Earlier step"},
        {gridDrag(), "a pad load finishing", loadFinishes, [this] { return laneText (0); },
         "Move notes|Load tone.wav|Move notes|Earlier step"},
    };
    for (const auto& row : rows)
        runWriteOn (row);
}

// A selection that went elsewhere and came back between two moves is another target: the hand
// on a jog or a knob stops as it does when another pad is selected.
TEST_F (HeldControls, ASelectionThatCameBackIsAnotherTarget)
{
    const auto controlsNow = controls();
    const Event thereAndBack{"A02 selected, then A01 again", retargets,
                             [this]
                             {
                                 editor->selectPad (1);
                                 editor->selectPad (0);
                             }};
    runTable ({controlsNow[0], controlsNow[3]}, {thereAndBack});
}

// Two hands at once, the mouse on VOLUME and a pen on PAN: each holds its own knob. The pen's
// hand neither ends the mouse's hold (its taking hold, its letting go) nor lends it its own: once
// another pad is selected, VOLUME writes neither pad while the pen writes PAN of the pad it took.
TEST_F (HeldControls, TwoHandsHoldEachTheirOwnKnob)
{
    TSR_SKIP_WITHOUT_WINDOWS(); // the pen's source is made by a window's first event
    startingState();
    auto& volumeDial = this->volumeDial();
    auto* panKnob = findKnob (*editor->getPage (0), pan);
    ASSERT_NE (panKnob, nullptr);
    auto& panDial = panKnob->getSlider();
    const auto secondHand = pen();
    volumeKnob().refresh();
    panKnob->refresh();

    dialDown (volumeDial);
    dialTo (volumeDial, 30.0f);
    const auto volumeTaken = padParam (0, volume);
    panDial.mouseDown (dialEvent (secondHand, panDial, 0.0f));
    panDial.mouseDrag (dialEvent (secondHand, panDial, 30.0f));
    const auto panTaken = padParam (0, pan);
    EXPECT_NE (panTaken, "0.000") << "the pen writes PAN";

    dialTo (volumeDial, 60.0f);
    EXPECT_NE (padParam (0, volume), volumeTaken) << "the mouse goes on writing VOLUME";
    panDial.mouseDrag (dialEvent (secondHand, panDial, 60.0f));
    EXPECT_NE (padParam (0, pan), panTaken) << "the pen goes on writing PAN";
    panDial.mouseUp (dialEvent (secondHand, panDial, 60.0f));

    editor->selectPad (1);
    panKnob->refresh();
    panDial.mouseDown (dialEvent (secondHand, panDial, 0.0f));
    panDial.mouseDrag (dialEvent (secondHand, panDial, -30.0f));
    const auto held = padsText() + ", A01 pan " + padParam (0, pan) + ", A02 pan " + padParam (1, pan);
    EXPECT_NE (padParam (1, pan), "0.000") << "the pen writes PAN of A02, the pad it took";
    dialTo (volumeDial, 90.0f);
    EXPECT_EQ (padsText() + ", A01 pan " + padParam (0, pan) + ", A02 pan " + padParam (1, pan), held)
        << "the mouse's hand on VOLUME, taken on A01, writes nothing";
    panDial.mouseUp (dialEvent (secondHand, panDial, -30.0f));
    dialUp (volumeDial);
}

// The sequencer layer's UNDO and REDO are lit as an undo or a redo would act now, as the sample
// editor's keys are: with a velocity run open UNDO would record and take it back, and the
// recording discards the redo, so REDO is dark. The layer looks on the editor's refresh.
TEST_F (HeldControls, TheSequencerLayersUndoKeysAreLitAsTheSampleEditorsAre)
{
    TSR_SKIP_WITHOUT_WINDOWS();
    editor->addToDesktop (0);
    editor->setVisible (true);
    startingState();
    earlierStep();
    tsr::EditHistory::undo (history());
    showGrid();
    auto& layer = editor->getSeqLayer();
    auto& sampleEditor = editor->getSampleEditor();
    struct Stage
    {
        const char* name;
        std::function<void()> act;
        bool undo, redo;
    };
    const std::array<Stage, 4> stages{{
        {"nothing open, \"Earlier step\" to redo", [] {}, false, true},
        {"a velocity run open", [this] { velocityTurn(), velocityTurn(); }, true, false},
        {"the run recorded at its pause",
         [this]
         {
             pause();
             grid().refresh();
         },
         true, false},
        {"the layer's UNDO pressed", [&layer] { layer.getUndoKey().onClick(); }, false, true},
    }};
    for (const auto& stage : stages)
    {
        SCOPED_TRACE (stage.name);
        stage.act();
        for (int i = 0; i < 10; ++i)
            machine.tick();
        sampleEditor.updateControls();
        EXPECT_EQ (sampleEditor.findControl ("UNDO")->isEnabled(), stage.undo);
        EXPECT_EQ (sampleEditor.findControl ("REDO")->isEnabled(), stage.redo);
        EXPECT_EQ (layer.getUndoKey().isEnabled(), stage.undo);
        EXPECT_EQ (layer.getRedoKey().isEnabled(), stage.redo);
    }
    editor->removeFromDesktop();
}

} // namespace
