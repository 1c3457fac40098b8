#include "UpdateOverlay.h"

namespace tsr::ui
{

UpdateOverlay::UpdateOverlay (UpdateManager& m) : manager (m)
{
    setWantsKeyboardFocus (true);
}

void UpdateOverlay::open()
{
    setupOpen = false;
    setVisible (true);
    toFront (true);
    if (isShowing())
        grabKeyboardFocus();
}

} // namespace tsr::ui
