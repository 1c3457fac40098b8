#pragma once

#include "snapshot/SnapshotSubject.h"

#include <vector>

namespace tsr::snapshot
{

/** "transport-lit" and "transport-dark": the lower left of the editor (region edit, the DATA
    wheel and CURSOR pad, the page block and the performance strip) with REC armed and the
    sequencer stopped, at the two moments of the lamp's blink on a clock held still; then
    "page-pad" to "page-help": the whole editor showing each page in turn. */
std::vector<SnapshotSubject> transportSubjects();

} // namespace tsr::snapshot
