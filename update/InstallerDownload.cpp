/*
 * Downloads an installer into an emptied folder, checks it, and can check it again later. The
 * bytes go to a part file as they arrive, and only a file whose size and digest match is moved to
 * its final name. An error recorded during the transfer is kept, because the later verdicts are
 * made only while the error text is empty. The same state object carries progress out and stop
 * requests in.
 */
#include "InstallerDownload.h"

#include "FeedFetch.h"
#include "Sha256File.h"
#include "UpdateManifest.h"
#include "platform/PrivateFiles.h"

#include <memory>

namespace tsr
{
namespace
{
constexpr int timeoutMs = 15000;
constexpr int deadlineMs = 60 * 60 * 1000; // the whole installer, however slowly it trickles in
constexpr size_t fileBufferSize = 16384;

juce::String cannotSaveIn (const juce::File& folder)
{
    return "The installer could not be saved in " + folder.getFullPathName() + ".";
}

bool emptyFolder (const juce::File& folder)
{
    // An unset path and a root, which is its own parent, are refused before the recursive delete
    // can reach them.
    if (folder == juce::File() || folder.getParentDirectory() == folder)
        return false;

    if (folder.exists() && ! folder.deleteRecursively())
        return false;

    return platform::createPrivateFolder (folder);
}
} // namespace

DownloadOutcome downloadInstaller (const UpdateInfo& release, const juce::File& folder, UpdateJobState& state)
{
    DownloadOutcome outcome;

    if (! emptyFolder (folder) || ! isSafeInstallerFileName (release.file))
    {
        outcome.error = cannotSaveIn (folder);
        return outcome;
    }

    const auto target = folder.getChildFile (release.file);
    const auto part = folder.getChildFile (release.file + ".part");

    // Declared before the request and kept to the end of the function, since the request holds a
    // pointer to its abort flag.
    UpdateJobState::ActiveRequest active (state, true);
    platform::HttpRequest request;
    request.url = release.url;
    request.connectTimeoutMs = timeoutMs;
    request.stallTimeoutMs = timeoutMs;
    request.deadlineMs = state.requestDeadlineMs (deadlineMs);
    request.abort = &active.abort();

    std::unique_ptr<juce::FileOutputStream> out;
    juce::int64 total = 0;

    // Called by the first body chunk, so a request that fails before any body arrives creates no
    // file.
    const auto openPart = [&] {
        out = std::make_unique<juce::FileOutputStream> (part, fileBufferSize);

        if (! out->openedOk())
            outcome.error = cannotSaveIn (folder);

        return out->openedOk();
    };

    const auto response = fetchFollowingRedirects (request, [&] (const void* data, size_t size) {
        // Returning false ends the transfer. A stop leaves the error empty here; it gets its text
        // after the request.
        if (state.shouldStopDownload())
            return false;

        if (out == nullptr && ! openPart())
            return false;

        if (! out->write (data, size))
        {
            outcome.error = "The disk is full or the file could not be written.";
            return false;
        }

        total += (juce::int64) size;
        // The size is raised to at least 1 for the division; 50 of 200 bytes give 0.25. A chunk
        // that passes the size is already written when it stops the transfer, and the total then
        // fails the comparison below.
        state.progress = juce::jmin (0.99, (double) total / (double) juce::jmax<juce::int64> (release.size, 1));
        return total <= release.size;
    });

    if (response.statusCode == 200 && out == nullptr && outcome.error.isEmpty())
        openPart(); // an empty body still needs its file, and may fail to get one

    if (out != nullptr)
    {
        // Up to a buffer of bytes may still be waiting, so a full disk can show only now. The
        // stream is closed after this, before the file is hashed, moved or deleted.
        out->flush();

        if (out->getStatus().failed() && outcome.error.isEmpty())
            outcome.error = "The disk is full or the file could not be written.";

        out.reset();
    }

    if (outcome.error.isEmpty())
    {
        // Asked before the status and the total, because a stopped transfer can also look like a
        // failed or short one.
        if (state.shouldStopDownload())
        {
            outcome.error = cancelledText;
            outcome.cancelled = true;
        }
        else if (response.statusCode == 200)
            outcome.error = total != release.size ? "The download was incomplete. Try again." : juce::String();
        else if (response.statusCode != 0)
            outcome.error = "The download failed (the server answered " + juce::String (response.statusCode) + ").";
        else
            outcome.error = "The download could not start. Check the internet connection and try again.";
    }

    if (outcome.error.isEmpty())
    {
        const auto digest = sha256OfFile (part, state.cancel, state.afterHashBlock);

        if (! digest || *digest != release.sha256)
        {
            // An empty digest stands for an unreadable file as well as for a stop, so the state is
            // asked which it was.
            outcome.cancelled = state.shouldStopDownload();
            outcome.error = outcome.cancelled ? juce::String (cancelledText)
                                              : "The downloaded installer does not match the published one. Try again.";
        }
        else if ((target.exists() && ! target.deleteRecursively()) || ! part.moveFileTo (target))
        {
            outcome.error = cannotSaveIn (folder);
        }
        else
        {
            outcome.resultPath = target.getFullPathName();
        }
    }

    if (outcome.error.isNotEmpty())
        part.deleteFile();

    return outcome;
}

bool isVerifiedInstaller (const juce::File& installer, const UpdateInfo& release, UpdateJobState& state)
{
    // Must equal the block size of sha256OfFile, which calls back once per block: after 3 blocks
    // of a 12 MiB installer progress is 3 / 12 = 0.25. A last, shorter block counts as a whole
    // one, which the cap absorbs.
    constexpr double blockBytes = 1048576.0;

    // The size is compared first, which spares reading a whole file that cannot match.
    if (! installer.existsAsFile() || installer.getSize() != release.size)
        return false;

    state.progress = 0.0;
    int blocks = 0;
    // This pass watches closing, not cancel as the hash after a download does. The lambda wraps
    // afterHashBlock so that progress is updated before it runs.
    const auto digest = sha256OfFile (installer, state.closing, [&state, &blocks, &release]
    {
        state.progress = juce::jmin (0.99, ++blocks * blockBytes / (double) juce::jmax<juce::int64> (release.size, 1));

        if (state.afterHashBlock)
            state.afterHashBlock();
    });
    return digest.has_value() && *digest == release.sha256;
}

} // namespace tsr
