#pragma once

#include "Ed25519.h"
#include "UpdateInfo.h"
#include "UpdateJobState.h"
#include "platform/WorkerPool.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tsr
{

/** Where the update manager stands; the values are stored and compared as plain ints. */
enum class UpdateStatus : int
{
    idle = 0,        // nothing to report
    checking = 1,    // a check job is queued or running
    upToDate = 2,    // a manual check found nothing newer, or no release
    available = 3,   // info holds a newer release; also after a cancelled download
    downloading = 4, // a download job is queued or running
    downloaded = 5,  // the verified installer is in place; final for this instance
    failed = 6,      // a manual check or a download failed; getError says why
};

/** Finds, downloads and verifies a newer release of the instrument. One instance per
    process, shared by every processor and editor (getInstance).

    Threads: every operation runs on the message thread unless it says otherwise. Network
    and disk work runs on the one pool thread "ovrix updates", one job at a time; results
    return through MessageManager::callAsync with a weak reference, so a result whose
    manager is gone is dropped. A job holds the shared UpdateJobState, never the manager:
    cancel, progress and the request in flight live there. The lock guards info, error and
    downloadedFile only, and is never held across network or disk work.

    Change messages (asynchronous, coalesced) follow every status change and every job
    result; progress moves without them. */
class UpdateManager : public juce::ChangeBroadcaster
{
public:
    /** The process's instance, made on first use and kept while some caller holds it; the
        next call after the last holder let go makes a new one. Any thread. */
    static std::shared_ptr<UpdateManager> getInstance();

    /** Tests and the render tool only: makes this instance the one getInstance hands out for as
        long as some caller holds it, so an editor can be driven against a feed signed with a
        key of the test's own. */
    static void adoptAsInstanceForTesting (const std::shared_ptr<UpdateManager>& manager);

    /** An instance checking releases against this key instead of the built-in one. */
    explicit UpdateManager (const Ed25519PublicKey& feedKey);
    ~UpdateManager() override;

    /** Starts a check; ignored (no change message) while checking, downloading or
        downloaded. A manual check ends in upToDate, available or failed; an automatic one
        in available or idle. Only a release newer than the running version replaces info. */
    void check (bool manualCheck);

    /** Starts downloading info's installer from available or failed, when info has a url and
        a version newer than the running one. */
    void download();

    /** Asks the running download to stop; the job ends as "cancelled" and the status
        returns to available. Any thread. */
    void cancelDownload();

    /** Hashes the downloaded installer again on the pool thread, since it may have lain in
        its folder for days since its download was verified, so the window that asked does
        not stall. While it runs isCheckingInstaller holds and the progress climbs from 0 as a
        download's does; a change message marks its start and its end, when the progress is
        1 again. whenChecked then runs on the message thread with true only for a file that
        still matches the release's size and SHA-256; never once the manager is gone.
        Ignored (false, whenChecked never runs) unless downloaded, or while a check runs. */
    bool checkInstaller (std::function<void (bool matches)> whenChecked);

    /** True from checkInstaller until its answer. Any thread. */
    bool isCheckingInstaller() const noexcept { return checkingInstaller.load(); }

    UpdateInfo getInfo() const;
    juce::String getError() const;
    void setError (const juce::String& text); // a failed start of the installer, for example
    juce::String getDownloadedFile() const;

    UpdateStatus getStatus() const noexcept { return (UpdateStatus) status.load(); }
    void setStatus (UpdateStatus newStatus);

    /** Download progress from 0 to 1; at most 0.99 until the verified file is in place. Any
        thread. */
    double getProgress() const noexcept { return jobs->progress.load(); }

    /** "ovrix Tessara update" in the user's own temporary folder. */
    static juce::File getDownloadFolder();

    /** "updates.json" in the user-data folder "ovrix Tessara". */
    static juce::File getUpdatesFile();

    /** The version the user chose to skip; empty when the file is missing, is not a JSON
        object or lacks "skippedUpdate". Reads the file on every call. */
    static juce::String getSkippedVersion();

    /** Writes "updates.json" anew with the single member "skippedUpdate", CR LF line ends,
        through a hidden temporary file in the same folder that then replaces it. */
    static bool writeSkippedVersion (const juce::String& version);

    // Touched on the message thread only; set by the callers, never by the manager except
    // where check() says so.
    bool checkStarted = false; // some check was started for this instance
    bool offered = false;      // the editor opened the update dialog for the current result
    bool manual = false;       // the last check came from the About overlay

    /** Tests only: the record the jobs share. */
    UpdateJobState& jobStateForTesting() noexcept { return *jobs; }

    /** Tests and the render tool only: puts a release and a downloaded file in place as a
        check and a download would, without a change message. */
    void setInfoForTesting (const UpdateInfo& release, const juce::String& file = {});

private:
    struct CheckResult;
    struct DownloadResult;

    void applyCheckResult (const CheckResult& result);
    void applyDownloadResult (const DownloadResult& result);

    juce::CriticalSection lock;
    UpdateInfo info;
    juce::String error;
    juce::String downloadedFile;
    std::atomic<int> status { (int) UpdateStatus::idle };
    std::atomic<bool> checkingInstaller { false };
    Ed25519PublicKey publicKey {};
    std::shared_ptr<UpdateJobState> jobs = std::make_shared<UpdateJobState>();
    platform::WorkerPool pool { 1, "ovrix updates" };

    static std::weak_ptr<UpdateManager>& instanceSlot();

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateManager)
    JUCE_DECLARE_NON_COPYABLE (UpdateManager)
};

} // namespace tsr
