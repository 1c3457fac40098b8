#pragma once

#include <juce_core/juce_core.h>

// What the installer asks of the desktop shell: the folders the system names, and links.
// On Windows these are the shell's own calls; elsewhere small substitutes with the same
// behaviour, so the engine and its tests run the same way on both.

namespace ovrix::setup::shell
{

enum class KnownFolder
{
    programFiles,  // CSIDL_PROGRAM_FILES
    appData,       // CSIDL_APPDATA, the user's roaming application data
    commonAppData, // CSIDL_COMMON_APPDATA
};

/** The folder's full path, or the empty text when the system cannot name it. Substitutes
    outside Windows: ~/.local/opt, the XDG configuration folder and the XDG data folder. */
juce::String knownFolder (KnownFolder which);

/** The all-users profile folder used when the environment does not name it
    (Windows: C:\Users\Public; elsewhere ~/Public; empty without a home folder). */
juce::String defaultPublicFolder();

/** Writes a link file that points at the target, with a description and nothing else.
    Windows: a shell link through IShellLinkW; elsewhere an XML file holding both texts. */
bool createShortcut (const juce::File& link, const juce::String& target, const juce::String& description);

struct Shortcut
{
    bool valid = false;
    juce::String target;
    juce::String description;
};

/** Reads back a link written by createShortcut. */
Shortcut readShortcut (const juce::File& link);

} // namespace ovrix::setup::shell
