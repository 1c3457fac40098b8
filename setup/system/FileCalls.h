#pragma once

#include "HeldFolder.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// The file operations whose Windows behaviour the installer relies on, with substitutes of
// the same meaning elsewhere.

namespace ovrix::setup
{

/** True when the file exists as a file and cannot be opened for writing in place (no
    truncation, sharing read access only). A running program or a loaded plug-in module
    cannot be opened that way (Linux reports ETXTBSY for a running executable). */
bool isFileLocked (const juce::File& file);

namespace files
{
/** Copies a file to a destination made new by the one call that opens it, as writeNewFile
    makes its file: a name that is taken, by a file or by a link, is refused and left as it
    is. Of the source's attributes only what an installed file needs goes with it, set through
    the same handle (Windows: its modification time; elsewhere a program's execute
    permission): a read-only, system, temporary or offline mark would keep a later update from
    replacing the copy and the uninstall from deleting it. False when any byte could not be
    written. */
bool copyFile (const juce::File& source, const juce::File& destination);

/** A finished file this run wrote under a scratch name in a held folder, and which file it is:
    what later stands at that name may be another. */
struct WrittenFile
{
    juce::String name;
    FileIdentity identity;
};

/** copyFile from a file open for reading into a new file at the name in the held folder. */
std::optional<WrittenFile> copyFile (OpenFile& source, const HeldFolder& folder, const juce::String& name);

/** Writes the whole stream into a new file, made by the one call that opens it: a name that
    is taken, by a file or by a link, is refused and left as it is, never opened. Windows:
    NtCreateFile with FILE_CREATE and FILE_OPEN_REPARSE_POINT inside the held folder; elsewhere
    openat() with O_CREAT, O_EXCL and O_NOFOLLOW. True only when the file on disk then holds the expected
    number of bytes (a full disk shows as a short file, not always as an error); a file it
    made but could not finish is deleted again. */
bool writeNewFile (juce::InputStream& in, const juce::File& destination, juce::int64 expectedSize);

/** writeNewFile into a new file at the name in the held folder; the file written, or nothing.
    The path forms hold the destination's folder as its path names it. */
std::optional<WrittenFile> writeNewFile (juce::InputStream& in, const HeldFolder& folder,
                                         const juce::String& name, juce::int64 expectedSize);

/** The first name in the held folder at which nothing stands, made of the name and the
    ending: "<name><ending>", or while that is taken "<name>.2<ending>", "<name>.3<ending>" and
    so on. */
juce::String freeNameIn (const HeldFolder& folder, const juce::String& name, const juce::String& ending);

/** The name a file is written under beside its target before it takes the target's place: the
    first free name ending in ".ovrix-new" (freeNameIn). A name that is taken is never freed
    for it: what stands there is no file of this run's, and may be one a run kept. */
juce::String temporaryIn (const HeldFolder& folder, const juce::String& name);

/** Deletes the plain files at the scratch names of the named file in the held folder
    ("<name>.ovrix-new", "<name>.2.ovrix-new" and on), each as the very file looked at: for a
    file of the installation, in its program folder or its bundle, where an earlier run left one
    that another program held. A file kept under ".ovrix-kept" stays. */
void removeLeftOverScratch (const HeldFolder& folder, const juce::String& name);

/** What stands at a target's name after putInPlace. */
enum class Placed
{
    newFile,  // the finished file; the temporary name is gone
    oldFile,  // the target as it was (or nothing, where nothing was); the temporary name is gone
    setAside, // nothing: the target went and its name could not be given to the finished
              // file, which is kept beside it (Placement::kept)
};

/** What putInPlace did, and with setAside where the finished file is kept: a name ending in
    ".ovrix-kept" that no later write uses (freeNameIn), or the temporary name when it
    could not be moved from there. Empty when no file is kept. */
struct Placement
{
    Placed placed;
    juce::File kept;

    bool operator== (Placed other) const { return placed == other; }
};

/** Puts a finished temporary file, written in the held folder, in the target's place there:
    renamed to the target's name while it is free, otherwise replacing the file there (a rename
    set on the finished file's own handle). A replace that failed after it took the target away
    gives the name to the finished file, renamed or, while another program holds it open,
    copied there from the very file written (opened as itself, and checked to be that file);
    only when the name takes neither is the finished file kept beside it, under a name of its
    own, renamed or copied there the same way. A scratch file that another program holds is
    noted, and removeLeftBehind tries it again. */
Placement putInPlace (const HeldFolder& folder, const juce::String& target, const WrittenFile& temporary);

/** Deletes the scratch files this run wrote and could not delete while another program held
    them, each only when it is still that very file; those still held stay noted. */
void removeLeftBehind();

/** The words for a target that putInPlace set aside: "the file that was there is gone, and
    the new one is kept as " + the kept file's path, or, where no file is kept, "… and the new
    one could not be kept". */
juce::String setAsideWords (const Placement& placement);

/** Called right before each write or delete of a listed file, after the folders on its way
    were checked, and by writeNewFile right before it makes its file: the moment someone who
    can write to those folders would swap one for a link, or put one at the file's name. A
    seam for tests, which do exactly that; empty otherwise. */
void setBeforeChangeHook (std::function<void (const juce::File&)> hook);
void beforeChange (const juce::File& file);

/** The whole of a plain file of at most maxBytes, read without following a link
    (tsr::platform::readPlainFile): nothing when it is a link or anything but a plain file,
    larger, or cannot be read. */
std::optional<juce::MemoryBlock> readPlainFile (const juce::File& file, size_t maxBytes);

/** The same, of the file at the name in the held folder, opened as itself. */
std::optional<juce::MemoryBlock> readPlainFile (const HeldFolder& folder, const juce::String& name,
                                                size_t maxBytes);

/** Makes readPlainFile give nothing for the files the test's function picks, as a denied
    read or an I/O error would, until it is set back to an empty function. A seam for tests:
    run as root, as they may be, no permission stops a read. */
void setReadFailureHook (std::function<bool (const juce::File&)> fails);

/** Copies the source beside the destination and then into its place (putInPlace), so a
    copy that fails leaves the destination as it was. */
Placement copyOver (const juce::File& source, const juce::File& destination);

/** copyOver from a file open for reading to the name in the held folder. */
Placement copyOver (OpenFile& source, const HeldFolder& folder, const juce::String& name);

/** Makes each replace of a target the test's function returns true for fail, after the
    function left the files as a failed Windows replace may leave them (the target kept,
    deleted or renamed, the replacement under its own name), until it is set back to an empty
    function. A seam for tests: a Windows replace fails only when another program holds one
    of the files at the wrong moment. */
void setReplaceFailureHook (std::function<bool (const juce::File&)> fails);

/** Marks a folder so that Explorer shows the icon its desktop.ini names: Explorer reads that
    file only in a folder with the system (or read-only) attribute, and the file itself stays
    out of sight as a hidden system file. Windows: the system attribute on the folder, hidden
    and system on the file, their other attributes kept. Elsewhere folders carry no such
    marks: nothing changes, and the answer says whether both are there. The folder is opened
    inside its held parent, and both are marked through their folders' handles. True when
    done. */
bool markFolderIcon (const HeldFolder& parent, const juce::String& folder, const juce::String& desktopIni);

/** Last-modification time in milliseconds since 1970, 0 when it cannot be read. */
juce::int64 modificationTime (const juce::File& file);

/** Sets the last-modification time to the millisecond. */
bool setModificationTime (const juce::File& file, juce::int64 milliseconds);

/** The same, of the plain file at the name in the held folder, opened as itself. */
bool setModificationTime (const HeldFolder& folder, const juce::String& name, juce::int64 milliseconds);
} // namespace files

} // namespace ovrix::setup
