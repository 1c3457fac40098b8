/*
 * Drives the update from check to verified installer as a status machine on the message thread.
 * check and download set the status, queue a job on the single pool thread and return at once; the
 * job posts its result back, and applyCheckResult or applyDownloadResult stores it and picks the
 * next status. Jobs get copies of what they need plus the shared UpdateJobState, and reach the
 * manager only through a weak reference on the message thread. The skipped version is kept apart
 * from this, in a small JSON file.
 */
#include "UpdateManager.h"

#include "InstallerDownload.h"
#include "UpdateCheck.h"
#include "UpdateFeedKey.h"
#include "platform/PlatformPaths.h"
#include "platform/TextNesting.h"

namespace tsr
{
namespace
{

Ed25519PublicKey builtInKey()
{
    Ed25519PublicKey key {}; // stays zero, and so verifies nothing, if the text were broken
    importEd25519PublicKey (updateFeedPublicKey, key);
    return key;
}

juce::SpinLock& instanceLock()
{
    static juce::SpinLock lock;
    return lock;
}
} // namespace

// Carries manualCheck along with the outcome, so the result is judged by the kind of check that
// produced it and not by the public manual field, which callers may change meanwhile.
struct UpdateManager::CheckResult
{
    CheckOutcome outcome;
    bool manualCheck = false;
};

struct UpdateManager::DownloadResult
{
    DownloadOutcome outcome;
};

std::weak_ptr<UpdateManager>& UpdateManager::instanceSlot()
{
    static std::weak_ptr<UpdateManager> instance;
    return instance;
}

std::shared_ptr<UpdateManager> UpdateManager::getInstance()
{
    // Held over both the lookup and the creation, so two threads asking at once cannot each make a
    // manager.
    const juce::SpinLock::ScopedLockType guard (instanceLock());
    auto& instance = instanceSlot();

    if (auto existing = instance.lock())
        return existing;

    auto created = std::make_shared<UpdateManager> (builtInKey());
    instance = created;
    return created;
}

void UpdateManager::adoptAsInstanceForTesting (const std::shared_ptr<UpdateManager>& manager)
{
    const juce::SpinLock::ScopedLockType guard (instanceLock());
    instanceSlot() = manager;
}

void UpdateManager::setInfoForTesting (const UpdateInfo& release, const juce::String& file)
{
    const juce::ScopedLock guard (lock);
    info = release;
    downloadedFile = file;
}

UpdateManager::UpdateManager (const Ed25519PublicKey& feedKey) : publicKey (feedKey) {}

UpdateManager::~UpdateManager()
{
    // Results still in flight find no manager; the running job stops at its next chunk or
    // block, and a blocking connect or read is broken at once. The pool then waits for it to
    // return, however long that takes: its thread is never killed.
    jobs->stop (true);
    // Cleared before the wait, because a job may still post its result while pool.stop() waits;
    // the weak reference in that message then gives null.
    masterReference.clear();
    pool.stop();
}

void UpdateManager::check (bool manualCheck)
{
    const auto now = getStatus();

    if (now == UpdateStatus::checking || now == UpdateStatus::downloading || now == UpdateStatus::downloaded)
        return;

    manual = manualCheck;
    offered = false;
    // Set before the job is queued, so a second call made before the job starts is already
    // ignored.
    setStatus (UpdateStatus::checking);

    pool.addJob ([weak = juce::WeakReference<UpdateManager> (this), state = jobs, key = publicKey,
                  manualCheck] (const std::atomic<bool>&) {
        auto result = std::make_shared<CheckResult>();
        result->outcome = checkUpdateFeed (key, *state);
        result->manualCheck = manualCheck;

        juce::MessageManager::callAsync ([weak, result] {
            if (auto* manager = weak.get())
                manager->applyCheckResult (*result);
        });
    });
}

void UpdateManager::applyCheckResult (const CheckResult& result)
{
    const auto& outcome = result.outcome;

    // A signed manifest of an older release (replayed, or left on a mirror) answers the check
    // but is never kept: info only ever holds something the updater may offer and download.
    const bool newer = outcome.release && isNewerVersion (outcome.release->version);

    {
        const juce::ScopedLock guard (lock);

        if (newer)
            info = *outcome.release;

        // Overwritten on success too, which clears the text of an earlier failure. info, in
        // contrast, keeps an earlier release when this check brought nothing newer.
        error = outcome.error;
    }

    if (newer)
    {
        setStatus (UpdateStatus::available);
        return;
    }

    const bool answered = outcome.release.has_value() || outcome.notFound;

    // An automatic check that finds nothing or fails ends quietly in idle, though its error text
    // stays readable through getError.
    if (result.manualCheck)
        setStatus (answered ? UpdateStatus::upToDate : UpdateStatus::failed);
    else
        setStatus (UpdateStatus::idle);
}

void UpdateManager::download()
{
    const auto now = getStatus();

    if (now != UpdateStatus::available && now != UpdateStatus::failed)
        return;

    const auto release = getInfo();

    // The status alone is not enough: failed may also come from a manual check, and then info can
    // still be empty.
    if (release.url.isEmpty() || ! isNewerVersion (release.version))
        return;

    // A previous cancelDownload left this flag raised; without lowering it the new download would
    // stop at once.
    jobs->cancel = false;
    jobs->progress = 0.0;
    setStatus (UpdateStatus::downloading);

    pool.addJob ([weak = juce::WeakReference<UpdateManager> (this), state = jobs,
                  release] (const std::atomic<bool>&) {
        auto result = std::make_shared<DownloadResult>();
        result->outcome = downloadInstaller (release, getDownloadFolder(), *state);

        juce::MessageManager::callAsync ([weak, result] {
            if (auto* manager = weak.get())
                manager->applyDownloadResult (*result);
        });
    });
}

void UpdateManager::cancelDownload()
{
    // Only asks for the stop. The status stays downloading until the job has returned and
    // applyDownloadResult has run.
    jobs->stop (false);
}

bool UpdateManager::checkInstaller (std::function<void (bool matches)> whenChecked)
{
    const auto file = getDownloadedFile();

    if (getStatus() != UpdateStatus::downloaded || checkingInstaller || ! juce::File::isAbsolutePath (file))
        return false;

    // Raised before queuing, so a second call is refused while the first is still waiting in the
    // pool.
    checkingInstaller = true;
    sendChangeMessage();

    const auto queued = pool.addJob ([weak = juce::WeakReference<UpdateManager> (this), state = jobs, release = getInfo(),
                                      installer = juce::File (file), answer = std::move (whenChecked)] (const std::atomic<bool>&)
    {
        const auto matches = isVerifiedInstaller (installer, release, *state);

        juce::MessageManager::callAsync ([weak, answer, matches]
        {
            if (auto* manager = weak.get())
            {
                // Lowered before the answer runs, so the answer may itself start another check.
                // The manager is not touched after the answer, which may let go of its last
                // holder.
                manager->checkingInstaller = false;
                manager->jobs->progress = 1.0;
                manager->sendChangeMessage();

                if (answer)
                    answer (matches);
            }
        });
    });

    // No job will lower the flag in this case; left raised, it would make every later call return
    // false.
    if (! queued)
    {
        checkingInstaller = false;
        sendChangeMessage();
    }

    return queued;
}

void UpdateManager::applyDownloadResult (const DownloadResult& result)
{
    const auto& outcome = result.outcome;
    const bool cancelled = outcome.cancelled;

    {
        const juce::ScopedLock guard (lock);
        downloadedFile = outcome.resultPath;
        error = cancelled ? juce::String() : outcome.error;
    }

    // The file on disk decides before the cancelled flag does: a cancel that comes too late, with
    // the installer already in place, still ends in downloaded. Without a file, a cancel goes back
    // to available with no error, and anything else becomes failed.
    const bool inPlace = outcome.resultPath.isNotEmpty() && juce::File (outcome.resultPath).existsAsFile();
    jobs->progress = inPlace ? 1.0 : 0.0;
    setStatus (inPlace ? UpdateStatus::downloaded : cancelled ? UpdateStatus::available : UpdateStatus::failed);
}

UpdateInfo UpdateManager::getInfo() const
{
    const juce::ScopedLock guard (lock);
    return info;
}

juce::String UpdateManager::getError() const
{
    const juce::ScopedLock guard (lock);
    return error;
}

void UpdateManager::setError (const juce::String& text)
{
    {
        const juce::ScopedLock guard (lock);
        error = text;
    }

    // Sent after the lock is released. The status is left as it was; only the text changes.
    sendChangeMessage();
}

juce::String UpdateManager::getDownloadedFile() const
{
    const juce::ScopedLock guard (lock);
    return downloadedFile;
}

void UpdateManager::setStatus (UpdateStatus newStatus)
{
    status = (int) newStatus;
    sendChangeMessage();
}

juce::File UpdateManager::getDownloadFolder()
{
    // An unknown temporary folder is passed on as an empty File, not turned into a child path of
    // nothing; getUpdatesFile does the same.
    const auto temp = platform::userTempFolder();
    return temp == juce::File() ? juce::File() : temp.getChildFile ("ovrix Tessara update");
}

juce::File UpdateManager::getUpdatesFile()
{
    const auto appData = platform::userAppDataFolder();
    return appData == juce::File() ? juce::File() : appData.getChildFile ("ovrix Tessara").getChildFile ("updates.json");
}

juce::String UpdateManager::getSkippedVersion()
{
    const auto file = getUpdatesFile();

    if (! file.existsAsFile())
        return {};

    // Read whenever the editor opens: a damaged or planted file nested deep enough to
    // overflow the parser's stack would end the host every time.
    const auto text = file.loadFileAsString();

    if (! platform::jsonNestingWithin (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return {};

    const auto parsed = juce::JSON::parse (text);

    if (auto* object = parsed.getDynamicObject())
        if (object->hasProperty ("skippedUpdate"))
            return object->getProperty ("skippedUpdate").toString();

    return {};
}

bool UpdateManager::writeSkippedVersion (const juce::String& version)
{
    const auto file = getUpdatesFile();

    if (file == juce::File() || ! file.getParentDirectory().createDirectory())
        return false;

    // JSON::toString adds the quotes and escapes the version, so a quote or backslash in it cannot
    // break the document.
    const auto text = "{\r\n  \"skippedUpdate\": " + juce::JSON::toString (version) + "\r\n}\r\n";

    // The old file is replaced only after the new text is completely written, so a failed write
    // leaves the earlier choice in place. The temporary file is deleted when this object goes.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    // The flags ask for UTF-8 without a byte order mark, and the null line ending keeps the CR LF
    // pairs as they stand in the text.
    if (! temporary.getFile().replaceWithText (text, false, false, nullptr))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace tsr
