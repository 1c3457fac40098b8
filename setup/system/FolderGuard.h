#pragma once

#include "HeldFolder.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace ovrix::setup
{

/** Holds the folders from a root down to a file's folder, each opened inside the one above it,
    so that the file is written or deleted through its folder's handle (folder()), never by a
    path looked up anew.

    The installer runs with administrator rights, and someone who may write to one of those
    folders could otherwise replace it with a link (on Windows a junction) between the check
    of the path and the change, and so redirect the change into a folder of the system's.

    Each folder below the root is opened without following a link, and a link or anything but
    a folder is refused. The root itself may be a link the user chose (a shared plug-in folder
    on another drive); a root of the installer's own, the program folder, is guarded the same
    way as the folders below it, since a user who may write beside it could otherwise swap
    the whole folder between two guarded changes.
    - Windows: every folder, the root included, stays open without delete sharing for the
      guard's life, so Windows refuses to rename, delete or replace any of them meanwhile. A
      folder held may still be emptied and made a mount point in place; what is done through
      its handle stays in it all the same.
    - Elsewhere: the folders stay open, and `holds` checks, when it is called, that each path
      still names the very folder that was opened; what is done through the handle stays in
      the folder that was opened. */
class FolderGuard
{
public:
    /** What the root may be. */
    enum class Root
    {
        mayBeALink, // a folder the user chose, followed when it is a link
        ours,       // the program folder: refused when it is a link
    };

    /** Guards the folders of `file`, which must lie inside `root`; missing folders fail. */
    FolderGuard (const juce::File& root, const juce::File& file, Root rootKind = Root::mayBeALink);
    ~FolderGuard();

    FolderGuard (const FolderGuard&) = delete;
    FolderGuard& operator= (const FolderGuard&) = delete;

    /** True when every folder was opened as a real folder and is still in place. Asked right
        before each write or delete. */
    bool holds() const;

    /** The file's own folder, held; one that holds nothing when the guard does not hold. */
    const HeldFolder& folder() const;

private:
    std::vector<HeldFolder> folders;
    bool opened = false;
    bool rootIsOurs = false;
};

} // namespace ovrix::setup
