#include "AssetPool.h"

#include "AudioContainerCheck.h"
#include "FlacAudioFormat.h"
#include "OpusAudioFormat.h"
#include "VorbisAudioFormat.h"
#include "platform/PlatformPaths.h"

#include <algorithm>
#include <cstring>

namespace tsr
{

namespace
{
constexpr int loaderThreads = 2;
constexpr int releaseTickMs = 1000;
constexpr int stopWaitMs = 4000;
constexpr double idleSecondsBeforeRelease = 3.0;

constexpr double longestSeconds = 1200.0;
constexpr int maxChannels = 2;
constexpr float loudestSample = 64.0f;

// Rates beyond any converter's only come from damaged or hostile headers.
constexpr double highestSampleRate = 768000.0;

// Uncompressed files have their chunks and frames checked against the file size before the
// buffer is allocated whole. For compressed files the buffer grows as frames arrive, and every
// compressed reader registered here fails a read that runs past the end of its stream, so a header
// that promises more than the file holds costs memory only up to where the stream breaks off.
constexpr int readChunkFrames = 65536;
constexpr int firstCompressedCapacityFrames = 1 << 20;

double highResolutionSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

// An uncompressed file holds at most its size in whole frames; an AIFF whose COMM chunk follows
// its sound data, or that has none, may claim more.
bool framesFitInFile (const juce::AudioFormatReader& reader, juce::AudioFormat& format, juce::int64 fileSize)
{
    const auto bytesPerFrame = (juce::int64)reader.numChannels * std::max (1u, reader.bitsPerSample / 8);
    return format.isCompressed() || reader.lengthInSamples <= fileSize / bytesPerFrame;
}

enum class ReadOutcome
{
    complete,
    failed,
    abandoned
};

// Reads the first two channels in chunks. The time and rate limits keep the length within 32 bits.
ReadOutcome readAudio (juce::AudioFormatReader& reader, bool lengthIsTrusted, juce::AudioBuffer<float>& audio,
                       const std::function<bool()>& shouldStop)
{
    const auto channels = std::min ((int)reader.numChannels, maxChannels);
    const auto total = (int)reader.lengthInSamples;
    audio.setSize (channels, lengthIsTrusted ? total : std::min (total, firstCompressedCapacityFrames));

    for (int done = 0; done < total;)
    {
        if (shouldStop && shouldStop())
            return ReadOutcome::abandoned;

        const auto count = std::min (readChunkFrames, total - done);
        if (done + count > audio.getNumSamples())
            audio.setSize (channels, std::min (total, std::max (done + count, audio.getNumSamples() * 2)),
                           true);

        if (!reader.read (&audio, done, count, done, true, channels > 1))
            return ReadOutcome::failed;
        done += count;
    }
    return ReadOutcome::complete;
}

// Values a decoder can produce from a damaged stream but no recording holds.
void silenceWildSamples (juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        auto* data = audio.getWritePointer (c);
        std::replace_if (
            data, data + audio.getNumSamples(),
            [] (float x) { return !(x > -loudestSample && x < loudestSample); }, 0.0f);
    }
}
} // namespace

bool AssetPool::Utf8Less::operator() (const juce::String& a, const juce::String& b) const noexcept
{
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
}

AssetPool::AssetPool()
    : loaderPool (loaderThreads), alive (std::make_shared<bool> (true)), clock (highResolutionSeconds)
{
    registerFormats (formatManager);
    startTimer (releaseTickMs);
}

AssetPool::~AssetPool()
{
    *alive = false;
    stopTimer();
    loaderPool.removeAllJobs (true, stopWaitMs);
    alive.reset();
    pending.clear();
    idleSince.clear();
    byPath.clear();
    assets.clear();
}

// JUCE's basic set, except that FLAC and Ogg Vorbis are read by our own readers on the same
// libraries: JUCE's pad a stream that ends early with silence and report success.
void AssetPool::registerFormats (juce::AudioFormatManager& manager)
{
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new FlacAudioFormat(), false);
    manager.registerFormat (new VorbisAudioFormat(), false);
    manager.registerFormat (new juce::MP3AudioFormat(), false);
#if JUCE_USE_WINDOWS_MEDIA_FORMAT
    manager.registerFormat (new juce::WindowsMediaAudioFormat(), false);
#endif
    manager.registerFormat (new OpusAudioFormat(), false);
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
    if (waiting.size() > 1)
        return;

    loaderPool.addJob (
        [this, file, key, weakAlive = std::weak_ptr<bool> (alive)]
        {
            juce::Thread::setCurrentThreadName ("TSR loader");
            auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
            auto result = loadJob (file, [job] { return job != nullptr && job->shouldExit(); });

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

void AssetPool::timerCallback()
{
    const auto now = clock();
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
            idleSince[asset] = now;
        }
        else if (now - idle->second > idleSecondsBeforeRelease)
        {
            idleSince.erase (idle);
            std::erase_if (byPath, [asset] (const auto& entry) { return entry.second == asset; });
            assets.remove (i);
        }
    }
}

void AssetPool::setClockForTesting (std::function<double()> secondsNow)
{
    clock = std::move (secondsNow);
}

AssetPool::LoadResult AssetPool::loadJob (const juce::File& file, const std::function<bool()>& shouldStop)
{
    juce::AudioFormatManager manager;
    registerFormats (manager);

    const auto fullPath = file.getFullPathName();
    if (fullPath.isEmpty() || !file.existsAsFile())
        return {nullptr, "File not found: " + fullPath};

    const auto extension = platform::fileExtensionOf (fullPath);
    auto* format = extension.isEmpty() ? nullptr : manager.findFormatForFileExtension (extension);
    if (format == nullptr)
        return {nullptr, "Unsupported format (" + extension + "). Use WAV, AIFF, FLAC, MP3 or OGG."};

    const auto name = file.getFileName();
    const auto couldNotDecode = "Could not decode " + name + " (damaged or unsupported encoding).";

    // Nothing may escape a loader thread: a failed allocation or a decoder's exception becomes a
    // read error like any other.
    try
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        if (auto stream = file.createInputStream(); stream != nullptr && containerChunksFit (*stream))
            reader.reset (format->createReaderFor (stream.release(), true));
        if (reader == nullptr)
            return {nullptr, couldNotDecode};

        if (reader->lengthInSamples <= 0 || reader->numChannels == 0)
            return {nullptr, name + " contains no audio."};

        const auto rate = reader->sampleRate;
        if (!(rate > 0.0) || (double)reader->lengthInSamples / rate > longestSeconds)
            return {nullptr, name + " is longer than 20 minutes."};

        if (rate > highestSampleRate || !framesFitInFile (*reader, *format, file.getSize()))
            return {nullptr, couldNotDecode};

        juce::AudioBuffer<float> audio;
        const auto outcome = readAudio (*reader, !format->isCompressed(), audio, shouldStop);
        if (outcome == ReadOutcome::failed)
            return {nullptr, "Read error in " + name};
        if (outcome == ReadOutcome::abandoned)
            return {};
        silenceWildSamples (audio);

        SampleAsset::Ptr asset = new SampleAsset (audio, rate, file.getFileNameWithoutExtension(), file);
        asset->bitsPerSample = (int)reader->bitsPerSample;
        audio = {};
        reader.reset();
        if (shouldStop && shouldStop())
            return {};
        asset->analyse();
        return {asset, {}};
    }
    catch (const std::exception&)
    {
        return {nullptr, "Read error in " + name};
    }
}

} // namespace tsr
