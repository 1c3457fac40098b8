#pragma once

#include "snapshot/SnapshotSubject.h"

#include <vector>

namespace tsr::snapshot
{

/** The keys and strips of the skin: "keys" (every cap style in every state, every glyph, cap
    LEDs in the corner and beside the text, legends above and below with and without LEDs) and
    "jobstrip" (job strips running at several stages, with a name too long for the strip). */
std::vector<SnapshotSubject> keyGallery();

} // namespace tsr::snapshot
