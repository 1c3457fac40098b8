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
constexpr const char* poolThreadName = "ovrix updates";
constexpr int destructorWaitMs = 4000;

Ed25519PublicKey builtInKey()
{
    Ed25519PublicKey key {}; // stays zero, and so verifies nothing, if the text were broken
    importEd25519PublicKey (updateFeedPublicKey, key);
    return key;
}
} // namespace

struct UpdateManager::CheckResult
{
    CheckOutcome outcome;
    bool manualCheck = false;
};

struct UpdateManager::DownloadResult
{
    DownloadOutcome outcome;
};

std::shared_ptr<UpdateManager> UpdateManager::getInstance()
{
    static juce::SpinLock instanceLock;
    static std::weak_ptr<UpdateManager> instance;

    const juce::SpinLock::ScopedLockType guard (instanceLock);

    if (auto existing = instance.lock())
        return existing;

    auto created = std::make_shared<UpdateManager> (builtInKey());
    instance = created;
    return created;
}

UpdateManager::UpdateManager (const Ed25519PublicKey& feedKey) : publicKey (feedKey) {}

UpdateManager::~UpdateManager()
{
    // Results still in flight find no manager; the running job stops at its next chunk or
    // block, and a blocking connect or read is broken at once.
    jobs->stop (true);
    masterReference.clear();
    pool.removeAllJobs (true, destructorWaitMs);
}

void UpdateManager::check (bool manualCheck)
{
    const auto now = getStatus();

    if (now == UpdateStatus::checking || now == UpdateStatus::downloading || now == UpdateStatus::downloaded)
        return;

    manual = manualCheck;
    offered = false;
    setStatus (UpdateStatus::checking);

    pool.addJob ([weak = juce::WeakReference<UpdateManager> (this), state = jobs, key = publicKey, manualCheck] {
        juce::Thread::setCurrentThreadName (poolThreadName);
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

        error = outcome.error;
    }

    if (newer)
    {
        setStatus (UpdateStatus::available);
        return;
    }

    const bool answered = outcome.release.has_value() || outcome.notFound;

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

    if (release.url.isEmpty() || ! isNewerVersion (release.version))
        return;

    jobs->cancel = false;
    jobs->progress = 0.0;
    setStatus (UpdateStatus::downloading);

    pool.addJob ([weak = juce::WeakReference<UpdateManager> (this), state = jobs, release] {
        juce::Thread::setCurrentThreadName (poolThreadName);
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
    jobs->stop (false);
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

    const auto text = "{\r\n  \"skippedUpdate\": " + juce::JSON::toString (version) + "\r\n}\r\n";

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    if (! temporary.getFile().replaceWithText (text, false, false, nullptr))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace tsr
