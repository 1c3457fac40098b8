#pragma once

#include "snapshot/SnapshotSubject.h"

namespace tsr::snapshot
{

/** "editor": the instrument's whole editor, 1400 x 900, opened on a fresh processor in the
    screen theme being drawn. */
SnapshotSubject editorSubject();

/** "question": the editor asking a four-choice question on its question overlay. */
SnapshotSubject questionSubject();

/** "sample-chop", "sample-trim", "sample-empty": the editor with its sample editor open on a
    made-up drum loop in CHOP and in TRIM, and on an empty pad. */
std::vector<SnapshotSubject> sampleEditorSubjects();

} // namespace tsr::snapshot
