#pragma once

#include <juce_core/juce_core.h>

namespace tsr::snapshot
{

/** The facts of the instrument that the user manual prints, taken from the tables the editor
    builds its keys from and from the sample loader, as JSON: "pages" (number, key legend,
    screen title and tooltip of each page key, in page order), "softKeys" (legend and tooltip of
    each soft key, top to bottom as they stand beside the display), "keyBlock" (the computer
    keyboard's four rows of four keys, top row first as they sit on the keyboard) and "formats"
    (the name and file extensions of each audio format the sample loader reads, in the order it
    registers them), with the running "version" and the "support" address the About overlay
    shows. */
juce::String manualFacts();

} // namespace tsr::snapshot
