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

} // namespace
