#pragma once

#include "snapshot/SnapshotSubject.h"

namespace tsr::snapshot
{

/** The MIDI, PROJECT and HELP pages at the page block's size: "midipage" (a learn in progress,
    two bindings, one edited pad note), "projectpage" (two banks, a missing file, an assigned
    macro) and "helppage". Their controller profiles go to a folder of the tool's own. */
std::vector<SnapshotSubject> midiProjectGallery();

} // namespace tsr::snapshot
