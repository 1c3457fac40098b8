#pragma once

#include "snapshot/SnapshotSubject.h"

namespace tsr::snapshot
{

/** The sequencer editor with a drum pattern: "seqpage" (the SEQ page with two notes selected)
    and "seqlayer" (the whole editor with its large edit layer open, as the editor opens it, with
    a muted note, a selection and a rubber band being drawn; UNDO and REDO dark, as the history
    offers neither) and "seqlayer-undo" (the layer after a note was dragged, UNDO lit). */
std::vector<SnapshotSubject> seqSubjects();

} // namespace tsr::snapshot
