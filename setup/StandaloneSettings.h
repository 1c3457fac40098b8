#pragma once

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
    byte for byte. A file that cannot be read as settings (no complete XML properties, or a link)
    goes whole, a link as itself; a file without device entries is left untouched. The folder is
    held from the read to the change, so it cannot be swapped for a link meanwhile.
    True when no device settings are left in the file's place afterwards. */
bool removeAudioDeviceSettings (const juce::File& folder, const juce::File& settings);

} // namespace ovrix::setup
