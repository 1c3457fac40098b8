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

    Each folder is held while its entries go, and every entry is reached through the handle of
    the folder it lies in (HeldFolder): opened, listed and removed as itself, never by a path
    looked up anew, so a folder emptied and turned into a link meanwhile still has its own
    entries removed, and nothing of the folder the link names. On Windows a held folder is
    open without delete sharing, so no one may rename or replace it meanwhile. A parent of the
    installer's own is opened as itself, and refused as a link.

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

    Each folder is made inside the one above it, held, through that folder's handle
    (HeldFolder::makeFolder: NtCreateFile relative to it on Windows, mkdirat elsewhere), by the
    call that opens it, as itself; a link or anything but a folder at its name is refused.

    files::beforeChange runs right before each folder below the root is made. True when the
    folder is there at the end, a real folder all the way from the root, and its path names the
    very folder made: one made inside a folder moved away meanwhile is not where it was asked
    for. */
bool makeFolderTree (const juce::File& root, const juce::File& folder);

} // namespace ovrix::setup
