#pragma once

#include "snapshot/SnapshotSubject.h"

#include <vector>

namespace tsr::snapshot
{

/** "paper": the paper look's keys, texts and marks on a sheet. "update-<state>": the editor
    with the update dialog open in each of its states (available, downloading, downloaded,
    setup-open, install-failed, failed). "about-<page>": the editor with the About overlay on
    each of its pages (about, legal, licences). */
std::vector<SnapshotSubject> overlaySubjects();

} // namespace tsr::snapshot
