#pragma once

#include "snapshot/SnapshotSubject.h"

#include <vector>

namespace tsr::snapshot
{
/** "pads": the pad grid with every face state (empty, loading, loaded, missing, error,
    selected, pressed, lit, flagged, badged, drop target); "pads-slots": the sample-bank view;
    "pads-instrument": INSTRUMENT mode's key faces. Each on a fresh processor. */
std::vector<SnapshotSubject> padGridGallery();
} // namespace tsr::snapshot
