#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

// What an internal drag carries, as the text of its description: a prefix and a decimal index.
// Drags start where a pad, a sample-bank slot or a slice is shown and end on the pad grid or a
// bank key. Message thread only.

/** "tsr-pad:" and a pad 0..415. */
inline constexpr const char* padDragPrefix = "tsr-pad:";
/** "tsr-sample:" and a sample-bank slot 0..127. */
inline constexpr const char* sampleDragPrefix = "tsr-sample:";
/** "tsr-slice:" and a slice of the sample editor's current slice set, from 0. */
inline constexpr const char* sliceDragPrefix = "tsr-slice:";

/** The index a description carries, clamped to the range of its kind (pads 0..415, slots
    0..127, slices 0 or more), or -1 when the description is not of that kind (the prefix is
    case-sensitive). The number is an optional sign and the leading digits after the colon;
    anything after them is ignored, and no digits read as 0. Clamping here means a receiver
    that checks the pad it was given acts on that same pad. */
int parsePadDragId (const juce::var& description);

/** The description a drag of this pad carries, as startPadDrag writes it. */
juce::String padDragDescription (int pad);
int parseSampleDragId (const juce::var& description);
int parseSliceDragId (const juce::var& description);

/** The card a dragged pad sound shows under the pointer: 150 x 44 px at pixel scale 2, in the
    current screen colours. */
juce::Image makePadDragImage (const juce::String& padName);

/** Starts dragging a pad's sound from source, in the drag-and-drop container above it, within
    this window only. Does nothing without a source or a container, or while the container
    already drags something. */
void startPadDrag (juce::Component* source, int pad, const juce::String& padName);

/** Starts dragging the description with that card from source, as startPadDrag does. */
void startDragFrom (juce::Component* source, const juce::String& description, const juce::ScaledImage& card);

} // namespace tsr::ui
