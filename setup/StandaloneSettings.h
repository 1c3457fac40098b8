#pragma once

#include "system/FileCalls.h"

#include <juce_core/juce_core.h>

// The standalone program keeps one settings file: its audio device beside the session it
// reopens at start and the place of its window. Resetting the audio settings must not cost the
// user that session.

namespace ovrix::setup
{

/** The largest settings file that is read and rewritten: the session inside it grows with the
    project, far beyond the installer's own records. A larger file is left as it is. */
inline constexpr juce::int64 maxSettingsBytes = juce::int64{256} << 20;

/** Whether a settings entry describes the audio device: the device, its sample rate and buffer
    and the MIDI inputs ("audioSetup") and the input mute of the same dialog ("shouldMuteInput"),
    which JUCE's standalone wrapper saves together. */
bool isAudioDeviceEntry (const juce::String& name);

/** Removes the audio device entries from the settings file in the folder and writes every
    other entry back as JUCE's properties file writes it, so a session the program saved stays
    byte for byte. A file read in full that is no settings (no complete XML properties) goes
    whole, and so does a link, as itself; a file that cannot be read, or is too large, stays;
    a file without device entries is left untouched. The file is read without following a
    link, and the folder, the program's own, is held as no link from the read to the change.
    Nothing when no device settings are left in the file's place afterwards; otherwise the
    sentence that says where the settings are (audioSettingsLeftIn, or audioSettingsSetAside
    when the file went and the new one could not take its place). */
juce::String removeAudioDeviceSettings (const juce::File& folder, const juce::File& settings);

/** The sentence for a settings file whose device settings could not be taken out. Whatever
    stopped it (a file that could not be read or written, or one too large to read), the file
    is as it was, and the program's own audio dialog can still choose another device. */
juce::String audioSettingsLeftIn (const juce::String& settingsPath);

/** The sentence for a settings file that went while it was replaced, when the new file, which
    holds the session without the device, could not take its name: where it is kept, and how
    to keep it, or, where no file is kept, only that. */
juce::String audioSettingsSetAside (const juce::File& settings, const files::Placement& placement);

} // namespace ovrix::setup
