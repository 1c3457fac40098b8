#pragma once

#include "snapshot/SnapshotSubject.h"

namespace tsr::snapshot
{

/** The display twice: above on a pad with a synthetic sample (trimmed region, loop, markers,
    playhead and a status line), below on an empty pad. */
SnapshotSubject displaySubject();

/** "display-loading": the whole editor while a file dropped onto the selected pad A01, which
    still plays an earlier sample, is being read: the display's header and the pad say
    LOADING.... */
SnapshotSubject displayLoadingSubject();

} // namespace tsr::snapshot
