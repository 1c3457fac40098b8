/*
 * Carries a file from request to shared asset: loadFile queues the callback and starts a job,
 * loadJob decodes and analyses on a loader thread, and completeLoad, back on the message thread,
 * caches the result and answers the callbacks waiting for that path. The assets array owns one
 * reference per asset, while byPath and idleSince hold raw pointers, so an asset must leave them
 * before it leaves the array. A reference count above one means an outside holder, which isHeld
 * and the release timer rely on.
 */
#include "AssetPool.h"

#include "SampleFileDecoder.h"
#include "platform/PlatformPaths.h"

#include <algorithm>
#include <cstring>

namespace tsr
{

namespace
{
constexpr int loaderThreads = 2;
constexpr int releaseTickMs = 1000;
constexpr double idleSecondsBeforeRelease = 3.0;

double highResolutionSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}
} // namespace

bool AssetPool::Utf8Less::operator() (const juce::String& a, const juce::String& b) const noexcept
{
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
}

AssetPool::AssetPool()
    : loaderPool (loaderThreads, "TSR loader"), alive (std::make_shared<bool> (true)),
      clock (highResolutionSeconds)
{
    registerSampleFormats (formatManager);
    startTimer (releaseTickMs);
}

// The loader threads are stopped before the containers are cleared. Resetting alive, the only
// strong reference, then expires the tokens of results already posted, so their messages do
// nothing when they run later. The raw-pointer maps go before assets, which may free what they
// point to.
AssetPool::~AssetPool()
{
    *alive = false;
    stopTimer();
    loaderPool.stop();
    alive.reset();
    pending.clear();
    idleSince.clear();
    byPath.clear();
    assets.clear();
}

void AssetPool::loadFile (const juce::File& file, LoadCallback callback)
{
    if (auto cached = findCached (file))
    {
        if (callback)
            callback (cached, {});
        return;
    }

    const auto key = file.getFullPathName();
    auto& waiting = pending[key];
    waiting.push_back (std::move (callback));
    // The queue's length tells whether a job is under way, so empty callbacks are queued too.
    // Three requests for one uncached path start one job and get three answers.
    if (waiting.size() > 1)
        return;

    loaderPool.addJob (
        [this, file, key, weakAlive = std::weak_ptr<bool> (alive)] (const std::atomic<bool>& poolStopping)
        {
            auto result = loadJob (file, [&poolStopping] { return poolStopping.load(); });

            juce::MessageManager::callAsync (
                [this, key, weakAlive, result = std::move (result)]
                {
                    if (!weakAlive.expired())
                        completeLoad (key, result.asset, result.error);
                });
        });
}

void AssetPool::completeLoad (const juce::String& key, SampleAsset::Ptr asset, const juce::String& error)
{
    // Cached before the callbacks run, so one that looks up the file finds the asset. A failed
    // load caches nothing, and the next request decodes again.
    if (asset != nullptr)
        addAsset (asset);

    // Taken out first: a callback may ask for the same file again, which must start afresh.
    auto waiting = pending.extract (key);
    if (waiting.empty())
        return;
    for (auto& callback : waiting.mapped())
        if (callback)
            callback (asset, error);
}

SampleAsset::Ptr AssetPool::findCached (const juce::File& file) const
{
    const auto entry = byPath.find (file.getFullPathName());
    return entry != byPath.end() ? entry->second : nullptr;
}

bool AssetPool::isHeld (const juce::File& file) const
{
    const auto entry = byPath.find (file.getFullPathName());
    // Reads the map entry directly: the counted pointer returned by findCached would itself add a
    // reference and make the asset look held.
    return entry != byPath.end() && entry->second != nullptr && entry->second->getReferenceCount() > 1;
}

void AssetPool::addAsset (SampleAsset::Ptr asset)
{
    if (asset == nullptr || assets.contains (asset.get()))
        return;
    assets.add (asset);
    if (const auto path = asset->file.getFullPathName(); path.isNotEmpty())
        byPath[path] = asset.get();
}

SampleAsset*& AssetPool::pathMapEntry (const juce::String& fullPath)
{
    return byPath[fullPath];
}

juce::String AssetPool::supportedWildcards() const
{
    juce::StringArray patterns;
    for (int i = 0; i < formatManager.getNumKnownFormats(); ++i)
    {
        for (auto extension : formatManager.getKnownFormat (i)->getFileExtensions())
        {
            extension = extension.toLowerCase();
            if (extension.isNotEmpty())
                patterns.addIfNotAlreadyThere ((extension.startsWithChar ('.') ? "*" : "*.") + extension);
        }
    }
    return patterns.joinIntoString (";");
}

bool AssetPool::isSupportedFile (const juce::File& file) const
{
    const auto extension = platform::fileExtensionOf (file.getFullPathName());
    return extension.isNotEmpty() && formatManager.findFormatForFileExtension (extension) != nullptr;
}

void AssetPool::releaseAsset (const SampleAsset* asset)
{
    if (const int index = assets.indexOf (asset); index >= 0)
        drop (index);
}

void AssetPool::drop (int index)
{
    auto* asset = assets.getObjectPointerUnchecked (index);
    idleSince.erase (asset);
    // Matches by pointer, not path: when a second asset with the same path has taken over the
    // entry, that entry survives the first one's release.
    std::erase_if (byPath, [asset] (const auto& entry) { return entry.second == asset; });
    assets.remove (index);
}

void AssetPool::timerCallback()
{
    const auto now = clock();
    // Counts down because drop shifts the later elements, which have already been visited.
    for (int i = assets.size(); --i >= 0;)
    {
        auto* asset = assets.getObjectPointerUnchecked (i);
        if (asset->getReferenceCount() > 1)
        {
            idleSince.erase (asset);
            continue;
        }

        const auto idle = idleSince.find (asset);
        if (idle == idleSince.end())
        {
            // The first idle tick only notes the time. With ticks at 0, 1, 2, 3 and 4 seconds the
            // asset goes at 4, as a difference of exactly 3 is not enough.
            idleSince[asset] = now;
        }
        else if (now - idle->second > idleSecondsBeforeRelease)
        {
            drop (i);
        }
    }
}

void AssetPool::setClockForTesting (std::function<double()> secondsNow)
{
    clock = std::move (secondsNow);
}

AssetPool::LoadResult AssetPool::loadJob (const juce::File& file, const std::function<bool()>& shouldStop)
{
    auto decoded = decodeSampleFile (file, shouldStop);
    if (decoded.abandoned)
        return {};
    if (!decoded.succeeded())
        return {nullptr, decoded.error};

    try
    {
        SampleAsset::Ptr asset = new SampleAsset (decoded.audio, decoded.sampleRate,
                                                  file.getFileNameWithoutExtension(), file);
        asset->bitsPerSample = decoded.bitsPerSample;
        decoded.audio = {};
        if (shouldStop && shouldStop())
            return {};
        // Done before the asset is handed over, so the message thread receives it already
        // analysed.
        asset->analyse();
        return {asset, {}};
    }
    catch (const std::exception&)
    {
        // Nothing may escape a loader thread: a failed allocation is a read error like any other.
        return {nullptr, "Read error in " + file.getFileName()};
    }
}

} // namespace tsr
