#pragma once

#include "snapshot/SnapshotSubject.h"

#include <vector>

namespace tsr::snapshot
{
/** "bankrow-pads" and "bankrow-slots": the editor's bank row in the pad-bank view (bank C
    active, eight banks) and in the sample-bank view (sample bank F current); "padmenu": the
    pad menu of a loaded pad with its "Pad colour" sub-menu beside it; "slotmenu": the menu of
    a loaded sample slot with a detected tempo. The menus are drawn as the look draws a shown
    menu, item by item, from the menus the editor builds. */
std::vector<SnapshotSubject> menuSubjects();
} // namespace tsr::snapshot
