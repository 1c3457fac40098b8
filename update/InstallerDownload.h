#pragma once

#include "UpdateInfo.h"
#include "UpdateJobState.h"

namespace tsr
{

/** The error text a job reports when the user stopped it; never shown. */
constexpr const char* cancelledText = "cancelled";

struct DownloadOutcome
{
    juce::String error;      // empty on success, cancelledText, or a sentence for the user
    bool cancelled = false;  // the user stopped it (error is then cancelledText)
    juce::String resultPath; // full path of the verified installer on success
};

/** Downloads and verifies one release's installer on the calling (pool) thread.

    The folder is deleted with everything in it and made again (private to the user), so it
    holds at most one installer. The body streams into file + ".part" in chunks through a
    16 KiB buffer and stops after the chunk that passes the size, or at the deadline of an
    hour per request however slowly the bytes come; progress stays at or below 0.99. The
    finished file is hashed in a second pass in 1 MiB blocks and must match the release's
    size and SHA-256 exactly before it is moved to its own name. Any failure or cancel
    deletes the part file. */
DownloadOutcome downloadInstaller (const UpdateInfo& release, const juce::File& folder, UpdateJobState& state);

/** Hashes a downloaded installer again and compares size and SHA-256 with the release: to
    be called right before the file is started, since it may have changed since the
    download was verified. On the calling (pool) thread: the state's progress climbs from 0
    with every hashed block (at most 0.99), and a closing manager stops it (false). */
bool isVerifiedInstaller (const juce::File& installer, const UpdateInfo& release, UpdateJobState& state);

} // namespace tsr
