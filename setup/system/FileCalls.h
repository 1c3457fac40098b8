#pragma once

#include <juce_core/juce_core.h>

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

/** Copies a file over an absent destination. Windows: CopyFileW. */
bool copyFile (const juce::File& source, const juce::File& destination);

/** Last-modification time in milliseconds since 1970, 0 when it cannot be read. */
juce::int64 modificationTime (const juce::File& file);

/** Sets the last-modification time to the millisecond. */
bool setModificationTime (const juce::File& file, juce::int64 milliseconds);
} // namespace files

} // namespace ovrix::setup
