#pragma once

#include "snapshot/SnapshotSubject.h"

namespace tsr::snapshot
{

/** "editor": the instrument's whole editor, 1400 x 900, opened on a fresh processor in the
    screen theme being drawn. */
SnapshotSubject editorSubject();

/** "question": the editor asking a four-choice question on its question overlay. */
SnapshotSubject questionSubject();

} // namespace tsr::snapshot
