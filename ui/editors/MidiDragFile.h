#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tsr::ui
{

/** Where a MIDI file of this name waits before it is dragged out to the host: the instrument's
    own folder inside the user's temporary folder; none when the machine has no such folder. */
juce::File midiDragFile (const juce::String& fileName);

/** Writes the file there for a drag: the folder is made closed to other users and an older
    file of that name goes first, so a failed write can never hand the host a stale file.
    False with "Cannot write " and the path (or the writer's own message) in error. */
bool writeMidiDragFile (const juce::MidiFile& midi, const juce::File& file, juce::String& error);

} // namespace tsr::ui
