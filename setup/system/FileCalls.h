#pragma once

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
/** Puts the replacement in the target's place; the replacement's name is gone afterwards
    on success. Windows: ReplaceFileW ignoring merge and ACL errors; elsewhere rename(). */
bool replaceFile (const juce::File& target, const juce::File& replacement);

/** Copies a file over an absent destination; false when any byte could not be written.
    Windows: CopyFileW. */
bool copyFile (const juce::File& source, const juce::File& destination);

/** Writes the whole stream into a new file, made by the one call that opens it: a name that
    is taken, by a file or by a link, is refused and left as it is, never opened. Windows:
    CreateFileW with CREATE_NEW and FILE_FLAG_OPEN_REPARSE_POINT; elsewhere open() with
    O_CREAT, O_EXCL and O_NOFOLLOW. True only when the file on disk then holds the expected
    number of bytes (a full disk shows as a short file, not always as an error). */
bool writeNewFile (juce::InputStream& in, const juce::File& destination, juce::int64 expectedSize);

/** The name a file is written under beside its target before it takes the target's place:
    the target's name followed by ".ovrix-new". */
juce::File temporaryBeside (const juce::File& target);

/** Puts a finished temporary file in the target's place: moved there when the target is
    absent, otherwise replacing it. The temporary name is gone afterwards either way. */
bool putInPlace (const juce::File& target, const juce::File& temporary);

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

/** Makes readPlainFile give nothing for the files the test's function picks, as a denied
    read or an I/O error would, until it is set back to an empty function. A seam for tests:
    run as root, as they may be, no permission stops a read. */
void setReadFailureHook (std::function<bool (const juce::File&)> fails);

/** Copies the source beside the destination and then into its place, so a copy that fails
    leaves the destination as it was. */
bool copyOver (const juce::File& source, const juce::File& destination);

/** Marks a folder so that Explorer shows the icon its desktop.ini names: Explorer reads that
    file only in a folder with the system (or read-only) attribute, and the file itself stays
    out of sight as a hidden system file. Windows: the system attribute on the folder, hidden
    and system on the file, their other attributes kept. Elsewhere folders carry no such
    marks: nothing changes, and the answer says whether both are there. True when done. */
bool markFolderIcon (const juce::File& folder, const juce::File& desktopIni);

/** Last-modification time in milliseconds since 1970, 0 when it cannot be read. */
juce::int64 modificationTime (const juce::File& file);

/** Sets the last-modification time to the millisecond. */
bool setModificationTime (const juce::File& file, juce::int64 milliseconds);
} // namespace files

} // namespace ovrix::setup
