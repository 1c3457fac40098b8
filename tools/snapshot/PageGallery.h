#pragma once

#include "snapshot/SnapshotSubject.h"

namespace tsr::snapshot
{

/** The PAD and FX pages at the page block's size on a fresh processor: "padpage", "fxdrag"
    (a reorder mid-drag), "fxcolor", "fxcoloradv", "fxdelay" and "fxcomp" (with a
    gain-reduction reading). */
std::vector<SnapshotSubject> pageGallery();

} // namespace tsr::snapshot
