#include "SampleFileDecoder.h"

#include "AudioContainerCheck.h"
#include "FlacAudioFormat.h"
#include "OpusAudioFormat.h"
#include "VorbisAudioFormat.h"
#include "platform/PlatformPaths.h"

#include <algorithm>

namespace tsr
{

namespace
{
constexpr double longestSeconds = 1200.0;
constexpr int maxChannels = 2;
constexpr float loudestSample = 64.0f;

// Rates beyond any converter's only come from damaged or hostile headers.
constexpr double highestSampleRate = 768000.0;

// Uncompressed files have their chunks and frames checked against the file before the buffer
// is allocated whole, and only the frames the file holds are read. For compressed files the
// buffer grows as frames arrive, and every compressed reader registered here fails a read that
// runs past the end of its stream, so a header that promises more than the file holds costs
// memory only up to where the stream breaks off.
constexpr int readChunkFrames = 65536;
constexpr int firstCompressedCapacityFrames = 1 << 20;

// The frames an uncompressed file lets us read: no more than its header claims, no more than
// its sound chunk holds; -1 when the header claims more frames than its sound chunk could hold
// (or than the file, when no sound chunk was found), which no writer does.
juce::int64 framesToRead (const juce::AudioFormatReader& reader, const ContainerLayout& layout,
                          juce::int64 fileSize)
{
    const auto bytesPerFrame = (juce::int64)reader.numChannels * reader.bitsPerSample / 8;
    if (bytesPerFrame <= 0)
        return -1;

    const auto claimed = reader.lengthInSamples;
    if (layout.soundBytesClaimed < 0)
        return claimed <= fileSize / bytesPerFrame ? claimed : -1;
    if (claimed > layout.soundBytesClaimed / bytesPerFrame)
        return -1;
    return std::min (claimed, layout.soundBytesHeld / bytesPerFrame);
}

enum class ReadOutcome
{
    complete,
    failed,
    abandoned
};

// Reads the first two channels in chunks. The time and rate limits keep the length within 32 bits.
ReadOutcome readAudio (juce::AudioFormatReader& reader, int total, bool lengthIsTrusted,
                       juce::AudioBuffer<float>& audio, const std::function<bool()>& shouldStop)
{
    const auto channels = std::min ((int)reader.numChannels, maxChannels);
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

DecodedSampleFile failure (const juce::String& error)
{
    DecodedSampleFile result;
    result.error = error;
    return result;
}

DecodedSampleFile abandonedDecode()
{
    DecodedSampleFile result;
    result.abandoned = true;
    return result;
}
} // namespace

// JUCE's own FLAC and Ogg Vorbis readers pad a stream that ends early with silence and report
// success.
void registerSampleFormats (juce::AudioFormatManager& manager)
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

DecodedSampleFile decodeSampleFile (const juce::File& file, const std::function<bool()>& shouldStop)
{
    juce::AudioFormatManager manager;
    registerSampleFormats (manager);

    const auto fullPath = file.getFullPathName();
    if (fullPath.isEmpty() || !file.existsAsFile())
        return failure ("File not found: " + fullPath);

    const auto extension = platform::fileExtensionOf (fullPath);
    auto* format = extension.isEmpty() ? nullptr : manager.findFormatForFileExtension (extension);
    if (format == nullptr)
        return failure ("Unsupported format (" + extension + "). Use WAV, AIFF, FLAC, MP3 or OGG.");

    const auto name = file.getFileName();
    const auto couldNotDecode = "Could not decode " + name + " (damaged or unsupported encoding).";

    // Nothing may escape: a failed allocation or a decoder's exception becomes a read error like
    // any other.
    try
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        ContainerLayout layout;
        if (std::unique_ptr<juce::InputStream> stream (file.createInputStream()); stream != nullptr)
        {
            layout = inspectAudioContainer (*stream);
            if (layout.fits)
            {
                // A file cut short after its sound data is shown to the decoder without the
                // broken chunk, whose claimed size it would otherwise trust.
                if (layout.decodableBytes < stream->getTotalLength())
                    stream = std::make_unique<juce::SubregionStream> (stream.release(), 0, layout.decodableBytes,
                                                                      true);
                reader.reset (format->createReaderFor (stream.release(), true));
            }
        }
        if (reader == nullptr)
            return failure (couldNotDecode);

        auto frames = reader->lengthInSamples;
        if (!format->isCompressed())
        {
            frames = framesToRead (*reader, layout, file.getSize());
            if (frames < 0)
                return failure (couldNotDecode);
        }

        if (frames <= 0 || reader->numChannels == 0)
            return failure (name + " contains no audio.");

        const auto rate = reader->sampleRate;
        if (!(rate > 0.0) || (double)frames / rate > longestSeconds)
            return failure (name + " is longer than 20 minutes.");

        if (rate > highestSampleRate)
            return failure (couldNotDecode);

        DecodedSampleFile result;
        const auto outcome = readAudio (*reader, (int)frames, !format->isCompressed(), result.audio, shouldStop);
        if (outcome == ReadOutcome::failed)
            return failure ("Read error in " + name);
        if (outcome == ReadOutcome::abandoned)
            return abandonedDecode();

        silenceWildSamples (result.audio);
        result.sampleRate = rate;
        result.bitsPerSample = (int)reader->bitsPerSample;
        return result;
    }
    catch (const std::exception&)
    {
        return failure ("Read error in " + name);
    }
}

} // namespace tsr
