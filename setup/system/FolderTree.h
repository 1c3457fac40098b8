#pragma once

#include "FolderGuard.h"

#include <juce_core/juce_core.h>

namespace ovrix::setup
{

/** Deletes a folder with everything in it, never through a link, at any level.

    The installer runs with administrator rights, and the folders it deletes whole (the saved
    controller profiles, the user data, an old bundle in a plug-in folder the user chose) may
    be writable by the user. A delete that checked each folder for a link and then listed it
    by its path could be carried elsewhere by a folder swapped for a link (on Windows a
    junction) in between. So each folder is walked through a handle opened on the folder
    itself, and a link met anywhere, the named folder included, is removed as the link it is:
    what it points at stays untouched. The folder's parent is taken as it is when it may be a
    link the user chose (a plug-in folder on another drive); a parent of the installer's own
    (the user-data folder) is opened as itself, and when it is a link nothing is removed.
    - Windows: each folder, the parent included, stays open without delete sharing while its
      entries go, so no one may rename or replace it meanwhile; every entry is opened on
      itself (FILE_FLAG_OPEN_REPARSE_POINT), and listed and deleted through that handle. A
      parent of the installer's own is opened that way too, and refused as a reparse point.
    - Elsewhere: each folder is opened inside the one above it (openat with O_NOFOLLOW) and its
      entries are removed relative to it (unlinkat): a folder swapped after it was opened is
      still the folder that was opened, and a link swapped in before is only unlinked. A
      parent of the installer's own is opened with O_NOFOLLOW.

    files::beforeChange runs for each entry right before it is opened, the folder itself first
    and before its parent is opened. True when nothing is left at the folder's path. */
bool deleteFolderTree (const juce::File& folder, FolderGuard::Root parent = FolderGuard::Root::mayBeALink);

/** Makes a folder inside the root, with every missing folder between them, each by the one
    call that makes it and never through a link: a folder there already, or put there
    meanwhile, must be a real folder and no link, or nothing more is made. The installer makes
    the user's profiles folder with administrator rights, and a user who may write beside the
    settings folder could put a link in its place after the look that found it missing; a
    folder made through it would land in the folder it points at. The root is taken as it is
    (the user's application-data folder, which may lie anywhere), and made with its parents
    when missing.
    - Windows: each folder is made by CreateDirectoryW, which refuses a name that is taken,
      while the folder above it is held open without delete sharing, then opened on itself
      (FILE_FLAG_OPEN_REPARSE_POINT) and refused as a reparse point.
    - Elsewhere: each folder is made by mkdirat inside the folder above it, opened before, and
      then opened inside it with O_NOFOLLOW.

    files::beforeChange runs right before each folder below the root is made. True when the
    folder is there at the end, a real folder all the way from the root. */
bool makeFolderTree (const juce::File& root, const juce::File& folder);

} // namespace ovrix::setup
