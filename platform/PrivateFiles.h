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
    with privateDescriptorText's descriptor; an existing one must be no reparse point and pass
    isPrivateDescriptor. */
bool createPrivateFolder (const juce::File& folder);

/** Writes a new file that only its user may read or write, in the call that creates it; a
    file or link of that name already there is never opened or replaced. On failure nothing
    of the file is left behind. Linux: open with O_EXCL, O_NOFOLLOW and mode 0600. Windows:
    CreateFileW with CREATE_NEW and the same access list as createPrivateFolder's. */
bool writeNewPrivateFile (const juce::File& file, const juce::String& text);
bool writeNewPrivateFile (const juce::File& file, const void* data, size_t size);

/** Puts a private file with these bytes in the target's place, without ever writing through
    what is there: the bytes go into a new private file beside it (writeNewPrivateFile, named
    after the target with ".new" appended; whatever had that name, a link included, is removed
    first, never followed), which then replaces the target (replaceFile). A link at the
    target is replaced as the link it is; a folder there is not replaced. On failure the
    target stays as it was and nothing else is left behind. */
bool putPrivateFile (const juce::File& target, const void* data, size_t size);

#if JUCE_WINDOWS
/** The descriptor, as Windows writes one in text (SDDL), of what createPrivateFolder and
    writeNewPrivateFile make for the user of that SID: owned by the user, and a protected
    access list (nothing inherited from the parent) granting the user alone, passed on to
    everything made inside. The owner is named because Windows otherwise gives a new object
    the token's default owner, which in an elevated administrator's token is the
    Administrators group. Empty for an empty SID. */
juce::String privateDescriptorText (const juce::String& userSid);

/** True when a folder with this descriptor (SDDL) may be taken as the user's private folder:
    owned by the user, or by the token's default owner (only the user or an administrator can
    make an object owned so; a folder made before its owner was named has that one), with an
    access list that grants nobody but the user, SYSTEM and the Administrators. */
bool isPrivateDescriptor (const juce::String& descriptor, const juce::String& userSid,
                          const juce::String& defaultOwnerSid);
#endif

} // namespace tsr::platform
