#pragma once

#include "snapshot/SnapshotSubject.h"

namespace tsr::snapshot
{

/** The display twice: above on a pad with a synthetic sample (trimmed region, loop, markers,
    playhead and a status line), below on an empty pad. */
SnapshotSubject displaySubject();

} // namespace tsr::snapshot
