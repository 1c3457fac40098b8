#pragma once

#include "snapshot/SnapshotSubject.h"

#include <vector>

namespace tsr::snapshot
{

/** The gallery of the controls under the instrument's look and feel: "knobs" (every property
    combination: plain, bipolar, no arc, arc colour, white cap, disabled, learn pulse, compact),
    "controls" (faders, value fields, steppers, the CURSOR pad and meters) and "menus" (a popup
    menu as shown, with ticks, colour swatches, a submenu, a shortcut and a section header, a
    tooltip, a combo box, a scrollbar and text editors). */
std::vector<SnapshotSubject> widgetGallery();

} // namespace tsr::snapshot
