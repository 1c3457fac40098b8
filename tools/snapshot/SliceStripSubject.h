#pragma once

#include "snapshot/SnapshotSubject.h"

#include <vector>

namespace tsr::snapshot
{

/** "sample-strip": the editor with its sample editor in CHOP on a made-up loop cut into
    twelve slices, more than the strip shows at once: a tile selected, two slices on pads
    ("ON ..."), the rest planned onto pads ("> ..."), the pads showing their "#n" badges and the
    strip scrolled part of the way. */
std::vector<SnapshotSubject> sliceStripSubjects();

} // namespace tsr::snapshot
