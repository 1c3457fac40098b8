#pragma once

#include "SampleAsset.h"
#include "platform/WorkerPool.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tsr
{

/** Turns audio files into shared SampleAssets on two "TSR loader" threads and caches them by
    full path, so that a file used by many pads, pool slots or a restored project is decoded and
    analysed once.

    Threads: every public operation, the load completions and the release timer run on the
    message thread, which alone touches the cache, the waiting callbacks and the idle times, so
    they need no lock. A loader job reads only what it captured, decodes with its own format
    manager and posts its result back with MessageManager::callAsync. Each job holds a weak
    reference to the pool's alive token: once the pool is gone its results are dropped and no
    callback runs. Destroying the pool asks the running decodes to stop and waits for them to
    return, however long that takes: a loader thread is never killed.

    Release: the pool keeps one counted reference to every asset. An asset that nothing else
    has held for more than 3 seconds is dropped on the next tick of the 1000 ms timer. */
class AssetPool : public juce::Timer
{
public:
    /** On the message thread: the asset and an empty error, or null and one of the error
        sentences of loadJob. */
    using LoadCallback = std::function<void (SampleAsset::Ptr asset, const juce::String& error)>;

    /** What a loader job produced. A job abandoned because its pool is going away has neither
        an asset nor an error. */
    struct LoadResult
    {
        SampleAsset::Ptr asset;
        juce::String error;
    };

    AssetPool();
    ~AssetPool() override;

    /** Answers from the cache before returning, or queues the callback behind the one job that
        decodes the file's path (starting that job when none runs). */
    void loadFile (const juce::File& file, LoadCallback callback);

    /** The cached asset of the file's full path, or null. */
    SampleAsset::Ptr findCached (const juce::File& file) const;

    /** Whether anything besides the pool holds the cached asset of the file's full path: a
        pad, a pool slot, the undo history or an editor still has that sample. */
    bool isHeld (const juce::File& file) const;

    /** Holds, caches (under its file's full path, when it has one) and later releases an asset
        made elsewhere. Null and assets already held are ignored. */
    void addAsset (SampleAsset::Ptr asset);

    /** Lets go of the pool's reference to the asset (and of its cache entry) at once: for a
        sample lent to the pool for a while by its owner. Unknown assets are ignored. */
    void releaseAsset (const SampleAsset* asset);

    /** Whether the pool holds a reference to the asset (it lets go of one nothing else holds). */
    bool holds (const SampleAsset* asset) const noexcept { return assets.contains (asset); }

    /** The cache entry of a path, inserted empty when missing. The entry does not hold the
        asset: only assets held through addAsset may be stored in it. */
    SampleAsset*& pathMapEntry (const juce::String& fullPath);

    /** Every readable extension as a wildcard, lower case, joined by semicolons. */
    juce::String supportedWildcards() const;

    /** Whether a format reads the file's extension (the text from the last dot of its name). */
    bool isSupportedFile (const juce::File& file) const;

    /** Releases the assets that only the pool has held for more than 3 seconds. */
    void timerCallback() override;

    /** Decodes (decodeSampleFile, whose error sentences it passes on) and analyses one file;
        the loader threads run it, and it may run on any thread. shouldStop is asked between
        steps; when it answers true the load is abandoned. */
    static LoadResult loadJob (const juce::File& file, const std::function<bool()>& shouldStop = {});

    /** Replaces the clock (seconds) that the release timer reads. */
    void setClockForTesting (std::function<double()> secondsNow);

private:
    struct Utf8Less
    {
        bool operator() (const juce::String& a, const juce::String& b) const noexcept;
    };

    void completeLoad (const juce::String& key, SampleAsset::Ptr asset, const juce::String& error);
    /** Lets go of the held asset at index, with its cache entries and idle time. */
    void drop (int index);

    juce::AudioFormatManager formatManager;
    platform::WorkerPool loaderPool;
    juce::ReferenceCountedArray<SampleAsset> assets;
    std::map<juce::String, SampleAsset*, Utf8Less> byPath;
    std::map<SampleAsset*, double> idleSince;
    std::map<juce::String, std::vector<LoadCallback>, Utf8Less> pending;
    std::shared_ptr<bool> alive;
    std::function<double()> clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetPool)
};

} // namespace tsr
