#pragma once

#include "snapshot/SnapshotSubject.h"

#include "ui/look/MouldFeature.h"

#include <vector>

namespace tsr::snapshot
{

/** The gallery of the skin: "specimen" (the eleven typefaces), "painters" (key wells, LEDs,
    screws, inset fields, chamfers, arrows, printed text, textures and wear), "relief" (a
    1400 x 900 panel relief with a screen under glass and the film grain) and "faces" (switch,
    stepper and readout faces and section titles). */
std::vector<SnapshotSubject> lookGallery();

/** The relief features of the gallery's 1400 x 900 panel: a groove, a screen window, a raised
    card, a recessed well, a plate and screws. */
std::vector<ui::MouldFeature> galleryRelief();

} // namespace tsr::snapshot
