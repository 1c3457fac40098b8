// A hand on a control, on the real processor inside the real editor (the situation is drawn in
// HeldControlsSupport.h).
#include "HeldControlsSupport.h"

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

} // namespace
