#pragma once

#include <juce_core/juce_core.h>

// The one place where the instrument asks the operating system for folders, and the
// path helpers that read stored paths. Stored paths may come from Windows
// ("C:\Samples\kick.wav") or from Linux ("/home/me/kick.wav"), so the helpers accept
// both separators on every platform.

namespace tsr::platform
{

/** The user's roaming application-data folder (Windows: the shell's CSIDL_APPDATA, not
    created; elsewhere $XDG_CONFIG_HOME or ~/.config). Empty when the system has none. */
juce::File userAppDataFolder();

/** The roaming application-data folders of the machine's user accounts, where a program keeps
    one account's settings: on Windows each account profile's AppData\Roaming (the profiles
    the system lists, services' own left out) and this account's own (CSIDL_APPDATA);
    elsewhere this user's config folder. With a test root set, the root's AppData alone. */
juce::Array<juce::File> roamingAppDataFolders();

/** The user's Documents folder (Windows: CSIDL_PERSONAL, not created; elsewhere the XDG
    documents folder, falling back to ~/Documents). Empty when the system has none. */
juce::File userDocumentsFolder();

/** The user's own folder for temporary files (Windows: GetTempPathW, not created; elsewhere
    $XDG_CACHE_HOME or ~/.cache). Not the shared /tmp: a program later started from below
    this folder must not be one another user could have put there. */
juce::File userTempFolder();

/** Points the user folders below a root of the caller's (root/AppData, root/Documents and
    root/Temp) so tests never touch the real user folders. An empty File restores the
    system folders. */
void setFolderRootForTesting (const juce::File& root);

/** Text after the last separator ('\' or '/'); the whole path when there is none. */
juce::String fileNameOf (const juce::String& path);

/** Text from the last dot on, when that dot lies in the file name; otherwise empty. */
juce::String fileExtensionOf (const juce::String& path);

/** The file name without its extension. */
juce::String fileStemOf (const juce::String& path);

/** Text before the last separator: a lone separator when the path starts with its only
    one, the whole path when it has none. */
juce::String parentPathOf (const juce::String& path);

/** True when the path begins with a separator or its second character is ':' (a drive). */
bool isAbsolutePath (const juce::String& path);

/** Whether Windows reads the name as a device (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9,
    LPT0-9), whatever follows a dot: "nul.txt" is NUL. */
bool isWindowsDeviceName (const juce::String& name);

/** A name that is one ordinary file on every platform: not empty, "." or "..", no separator,
    drive colon, wildcard, quote or control character, no trailing dot or space, and no
    device name. */
bool isPortableFileName (const juce::String& name);

} // namespace tsr::platform
