#pragma once

#include <juce_core/juce_core.h>

namespace tsr::snapshot
{

/** The facts of the face that the user manual prints, taken from the tables the editor builds
    its keys from, as JSON: "pages" (number, key legend, screen title and tooltip of each page
    key, in page order), "softKeys" (legend and tooltip of each soft key) and "keyBlock" (the
    computer keyboard's four rows of four keys, top row first as they sit on the keyboard), with
    the running "version" and the "support" address the About overlay shows. */
juce::String manualFacts();

} // namespace tsr::snapshot
