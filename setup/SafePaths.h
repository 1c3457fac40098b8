#pragma once

#include "system/FolderGuard.h"

#include <juce_core/juce_core.h>

// Every path the installer writes or deletes is a relative path joined to one of its own
// folders. Those relative paths come from the payload and from install.xml, which lives in
// a folder a user may be able to write to, and the installer runs with administrator
// rights: a path that could reach outside its folder is never used.

namespace ovrix::setup
{

/** The path with backslashes read as forward slashes. */
juce::String withForwardSlashes (const juce::String& path);

/** True for a relative path (either slash) whose every segment is a plain name: not empty,
    not "." or "..", no leading separator, no colon, no control character, not ending in a
    dot or a space, and not a Windows device name such as CON, NUL, COM1 or LPT1. */
bool isSafeRelativePath (const juce::String& relative);

/** True for a safe relative path whose first segment names the given folder (compared as
    Windows compares names, without regard to case) and which goes on below it: a path
    inside that folder of its root. */
bool isSafePathInsideFolder (const juce::String& relative, const juce::String& folderName);

/** True for a complete absolute path: a drive letter with a separator, a UNC path or, outside
    Windows, a path from "/". An empty path or one relative to a drive's root is not. */
bool isFullPath (const juce::String& path);

/** The file at the relative path inside the root, or an empty File when the path is unsafe,
    the root is not a full path, or a link lies on the way (the root itself excepted). */
juce::File fileInside (const juce::String& root, const juce::String& relative);

/** True when nothing is at the path (not even a dangling link), or a real folder that is no
    link (on Windows no reparse point, so no junction either). */
bool isFolderOrNothing (const juce::File& folder);

/** Paths compared as Windows compares them: without regard to case, either slash. */
bool samePath (const juce::String& a, const juce::String& b);

/** True when the folder is the root or lies below it (without regard to case). */
bool isSameOrInside (const juce::String& folder, const juce::String& root);

/** Deletes a folder with everything in it, never through a link at any level (a link goes as
    itself), only when it is a full path whose own name is the expected one. The folder's
    parent is taken as deleteFolderTree takes it. True when nothing is left of it. */
bool deleteNamedFolder (const juce::File& folder, const juce::String& expectedName,
                        FolderGuard::Root parent = FolderGuard::Root::mayBeALink);

/** Deletes the folders that hold the file, from the innermost outwards, while they are
    empty and lie inside the stop folder (the stop folder itself included). */
void removeEmptyFolders (const juce::File& file, const juce::File& stopFolder);

/** What deleting one listed file did. */
enum class Removal
{
    removed, // gone now (or never there)
    unsafe,  // the path could leave its folder: nothing was touched
    remains, // the file could not be deleted
};

/** Deletes the file at a relative path inside the root, never through a link and never
    outside the stop folder (the folder the listed files belong to), and prunes the folders it
    leaves empty up to the stop folder. A root that is the stop folder itself is the program
    folder, and is refused as well when it is a link. */
Removal deleteInside (const juce::String& root, const juce::String& relative, const juce::File& stopFolder);

/** Removes the program folder when it is empty, then its parent when that is empty too and
    carries the maker's folder name. The installer made those two; a folder of the user's own
    around the program folder stays. */
void removeEmptyProgramFolder (const juce::String& appDir, const juce::String& makerFolder);

/** Full paths of the files left below a folder (links not followed), or of the folder
    itself when it still exists but holds no file. */
juce::StringArray filesLeftIn (const juce::File& folder);

/** The sentence for paths that could not be deleted. */
juce::String couldNotRemove (const juce::StringArray& paths);

} // namespace ovrix::setup
