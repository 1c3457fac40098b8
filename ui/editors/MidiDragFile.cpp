/*
 * Builds a path in the user's temporary folder for a MIDI file to be dragged out, and writes a
 * MIDI file to a path it is given.
 */
#include "MidiDragFile.h"

#include "platform/PlatformPaths.h"
#include "platform/PrivateFiles.h"
#include "processor/MidiFileWriter.h"

namespace tsr::ui
{

juce::File midiDragFile (const juce::String& fileName)
{
    const auto folder = platform::userTempFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile ("ovrix Tessara").getChildFile (fileName);
}

bool writeMidiDragFile (const juce::MidiFile& midi, const juce::File& file, juce::String& error)
{
    error = "Cannot write " + file.getFullPathName();
    // Evaluation stops at the first step that fails, so error keeps the text set above unless
    // writeMidiFile gets to run and replaces it.
    return file != juce::File() && platform::createPrivateFolder (file.getParentDirectory()) &&
           (!file.exists() || file.deleteFile()) && writeMidiFile (midi, file, error) && file.existsAsFile();
}

} // namespace tsr::ui
