#pragma once

#include <juce_core/juce_core.h>

// The user-data folder the unelevated setup hands its elevated copy (--user-data-folder). The
// option is taken from any caller, and the elevated copy clears what it names with an
// administrator's rights: only a folder that can be nothing but a user's own settings folder
// of this product is cleared. Any other is left alone; only the operations that clear it
// refuse to run, since a settings folder that is a junction or on another drive must not
// keep a user from installing, repairing or moving the program.

namespace ovrix::setup
{

/** Where a handed user-data folder may lie, and which folders it must keep clear of. */
struct UserDataPlaces
{
    /** The folders it may lie directly in: the user accounts' roaming application data. */
    juce::StringArray roamingFolders;
    /** It is none of these, lies in none and holds none. */
    juce::StringArray programFolders;
    /** It lies in none of these and holds none. */
    juce::StringArray vst3Folders;
};

/** Why the text names no user-data folder at all, as the rest of a sentence that begins with
    the folder: empty when it is a complete path of plain names (no "." or "..") whose last is
    the product's name. Looks at nothing on disk. */
juce::String userDataPathProblem (const juce::String& folder);

/** The sentence that refuses a handed user-data folder, naming it and saying why, or the
    empty text when it may be cleared: a complete path named after the product, directly in
    one of the roaming folders, itself a real folder or nothing at all (never a link, nor in
    a roaming folder that is a link), and clear of the program and VST3 folders. */
juce::String refuseHandedUserData (const juce::String& folder, const UserDataPlaces& places);

/** The action-log line of an operation that does not clear user data, saying that a handed
    folder refuseHandedUserData would refuse was left alone, and why; the empty text when the
    folder may be cleared. */
juce::String leaveHandedUserData (const juce::String& folder, const UserDataPlaces& places);

} // namespace ovrix::setup
