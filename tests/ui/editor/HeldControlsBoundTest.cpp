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

} // namespace
