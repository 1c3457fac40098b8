#pragma once

#include <juce_core/juce_core.h>

// Folders and files only their user may read or change: the folder the downloaded installer
// waits in before it is started, and the update feed's private signing key. Each is closed to
// everyone else in the very call that creates it, so there is no moment in which another
// user could open it or put something inside.

namespace tsr::platform
{

/** Creates the folder (and its parents) closed to everyone but its user; an existing folder
    is taken only when it is a real folder (no link), owned by the user and closed to others,
    and is otherwise refused as it is, with nothing changed. Linux: mkdir with mode 0700; an
    existing one must have the user's id and no group or other bits. Windows: CreateDirectoryW
    with a protected access list that grants the user alone (inherited by what is put inside);
    an existing one must be no reparse point, owned by the user and grant nobody but the user,
    SYSTEM and the Administrators. */
bool createPrivateFolder (const juce::File& folder);

/** Writes a new file that only its user may read or write, in the call that creates it; a
    file or link of that name already there is never opened or replaced. On failure nothing
    of the file is left behind. Linux: open with O_EXCL, O_NOFOLLOW and mode 0600. Windows:
    CreateFileW with CREATE_NEW and the same access list as createPrivateFolder's. */
bool writeNewPrivateFile (const juce::File& file, const juce::String& text);

} // namespace tsr::platform
