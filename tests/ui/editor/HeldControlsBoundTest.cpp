// More controls a hand holds: keys and pads held to repeat, mouse-wheel bursts, the sample's
// tune, an effect tile dragged, CHOP's SENSITIVITY and the drags dropped on a pad, on the real
// processor inside the real editor (the situation is drawn in HeldControlsSupport.h).
#include "HeldControlsSupport.h"

namespace
{
using tsr::test::HeldControls;

TEST_F (HeldControls, AKeyOrPadHeldOrAWheelTurningWritesNothingOnceItsEditHasEnded)
{
    runTable ({nudgeKey(), cursorRight()}, events());
    // A mouse wheel's burst is a hand until it rests.
    runTable ({notches ("the END jog's mouse wheel", editor->getRegionJog (true)),
               notches ("the DATA wheel's mouse wheel on a region point", editor->getDataWheel()),
               notches ("the END field's mouse wheel", editor->getRegionField (true)), trimFieldNotches()},
              events());
}

TEST_F (HeldControls, AHeldTuneKnobOrEffectTileWritesNothingOnceItsEditHasEnded)
{
    runTable ({sampleTune (false), sampleTune (true), fxTileDrag()}, events());
}

TEST_F (HeldControls, SensitivityHeldWritesNothingOnceItsEditHasEnded)
{
    // CHOP shows a sample, not the selected pad: another pad selected leaves it where it is.
    const auto ends = events();
    runTable ({sensitivityKnob()}, {ends[0], ends[1], sampleOpened()});
}

TEST_F (HeldControls, ADropWritesNothingOnceItsDragHasEnded)
{
    // What a drag carries is named as it begins (a pad, a pool slot, the sample CHOP shows):
    // another pad selected leaves it as it is.
    const auto ends = events();
    runDrags (drags(), {ends[0], ends[1]});
    runDrags ({sliceDrag()}, {sampleOpened()});
}

TEST_F (HeldControls, ADragStaysOnWhatItCarriesWhileAnotherPadIsSelected)
{
    // A drag acts on the pad or slot it carries, not on the selected pad: a pad picked meanwhile
    // (by its key, or a MIDI note that selects) leaves the drop to write as it would have.
    for (auto drag : drags())
    {
        if (drag.step == juce::String ("Assign slice"))
            continue; // a slice belongs to the sample CHOP shows, which follows the selection
        SCOPED_TRACE (drag.name);
        const juce::DragAndDropTarget::SourceDetails details (drag.description, editor.get(), {});
        processor->padEdits.clearPad (4);
        startingState();
        earlierStep();
        const auto before = model();
        editor->dragOperationStarted (details);
        editor->selectPad (1);
        drag.drop();
        editor->dragOperationEnded (details);
        EXPECT_NE (model(), before) << "the drop writes";
        EXPECT_EQ (steps(), juce::String (drag.step) + "|Earlier step");
    }
}

TEST_F (HeldControls, AComputerKeyHeldToRepeatWritesNothingOnceItsEditHasEnded)
{
    // Ctrl+Z is keys too: its release leaves the arrow held.
    const auto ends = events();
    runTable ({trimArrow()}, {ctrlZKeys(), ends[1], ends[2]});
    // CHOP shows a sample, the grid the notes of the bank shown.
    runKeyTable ({chopArrow()}, {ctrlZKeys(), ends[1], sampleOpened()});
    runKeyTable ({gridArrow (juce::KeyPress::rightKey), gridArrow (juce::KeyPress::downKey)},
                 {ctrlZKeys(), ends[1], bankShown()});
    runKeyTable ({deleteHeld()}, {ctrlZKeys(), ends[1], ends[2]});
}

TEST_F (HeldControls, AComputerKeyHeldWritesOnThroughAStepMadeElsewhere)
{
    runWriteOn ({trimArrow(), "a pad load finishing", [this] { padLoadFinishes(); },
                 [this] { return padsText(); }, "Trim|Load tone.wav|Trim|Earlier step"});
    runWriteOn ({gridArrow (juce::KeyPress::rightKey), "a pad load finishing", [this] { padLoadFinishes(); },
                 [this] { return laneText (0); },
                 "Nudge notes|Nudge notes|Nudge notes|Load tone.wav|Nudge notes|Nudge notes|"
                 "Earlier step"});
}

TEST_F (HeldControls, AComputerKeyPressedAgainAfterAMissedReleaseTakesHoldAgain)
{
    // The release never came, but the machine saw the key up before it went down again.
    auto arrow = trimArrow();
    startingState();
    earlierStep();
    arrow.take();
    ctrl ('z');
    const auto after = model();
    machine.keysDown.erase (juce::KeyPress::rightKey);
    machine.tick();
    keyDown (juce::KeyPress::rightKey, 1);
    EXPECT_NE (model(), after) << "the new press writes";
    arrow.letGo();
    EXPECT_EQ (steps(), "Trim|Earlier step");
    EXPECT_EQ (redoSteps(), juce::String());
}

} // namespace
