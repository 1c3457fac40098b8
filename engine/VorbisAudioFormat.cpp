/*
 * Decodes Ogg Vorbis through libvorbisfile behind JUCE's reader interface. The constructor opens
 * the stream with callbacks that forward to DecoderStream and fills in the format fields; each
 * read then seeks if it does not continue the last one and copies decoded floats until the request
 * is met or the decoder stops. The tracked position is what links one read to the next.
 */
#include "VorbisAudioFormat.h"

#include "DecoderStream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>

namespace tsr
{

namespace
{
class VorbisReader : public juce::AudioFormatReader
{
public:
    explicit VorbisReader (juce::InputStream* in) : juce::AudioFormatReader (in, "Ogg-Vorbis file")
    {
        // The close callback is null because the AudioFormatReader base owns the stream and
        // deletes it; ov_clear then frees only decoder state.
        const ov_callbacks callbacks{readCallback, seekCallback, nullptr, tellCallback};
        if (ov_open_callbacks (input, &file, nullptr, 0, callbacks) != 0)
            return;
        opened = true;

        // Returning early here leaves sampleRate at the base class's 0, while opened still makes
        // the destructor clear the decoder.
        const auto* info = ov_info (&file, -1);
        const auto total = ov_pcm_total (&file, -1);
        if (info == nullptr || info->channels <= 0 || info->rate <= 0 || total < 0)
            return;

        sampleRate = (double)info->rate;
        numChannels = (unsigned int)info->channels;
        lengthInSamples = total;
        bitsPerSample = 16;
        // Tells JUCE that the int buffers really carry floats, which is why readSamples casts
        // them.
        usesFloatingPointData = true;
    }

    ~VorbisReader() override
    {
        if (opened)
            ov_clear (&file);
    }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        // Zeroes the part of the request past the end and shortens numSamples to what remains.
        clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer,
                                           startSampleInFile, numSamples, lengthInSamples);
        if (numSamples <= 0)
            return true;

        if (startSampleInFile != position)
        {
            if (ov_pcm_seek (&file, startSampleInFile) != 0)
                return DecoderStream::stoppedShort (destSamples, numDestChannels, startOffsetInDestBuffer,
                                                    numSamples);
            position = startSampleInFile;
        }

        while (numSamples > 0)
        {
            float** pcm = nullptr;
            int link = 0;
            // One call may hand out fewer frames than asked for, hence the loop.
            const auto frames = (int)ov_read_float (&file, &pcm, numSamples, &link);
            if (frames == OV_HOLE)
                continue; // a damaged page: the decoder has already skipped past it
            if (frames <= 0)
                return DecoderStream::stoppedShort (destSamples, numDestChannels, startOffsetInDestBuffer,
                                                    numSamples);

            // Chained streams may change their channel count from link to link. Destinations
            // beyond the link's channels repeat its last one: a mono link feeds pcm[0] to both
            // sides of a stereo buffer.
            const auto* info = ov_info (&file, link);
            const auto linkChannels = info != nullptr ? std::max (1, info->channels) : 1;
            for (int c = 0; c < numDestChannels; ++c)
                if (destSamples[c] != nullptr)
                    std::copy_n (pcm[std::min (c, linkChannels - 1)], frames,
                                 reinterpret_cast<float*> (destSamples[c]) + startOffsetInDestBuffer);

            position += frames;
            startOffsetInDestBuffer += frames;
            numSamples -= frames;
        }
        return true;
    }

private:
    static size_t readCallback (void* data, size_t size, size_t count, void* stream)
    {
        // Follows the fread contract: the result counts whole items, not bytes, and an error reads
        // as 0.
        const auto bytes = DecoderStream::read (stream, data, size * count);
        return bytes > 0 ? (size_t)bytes / size : 0;
    }
    static int seekCallback (void* stream, ogg_int64_t offset, int whence)
    {
        return DecoderStream::seek (stream, offset, whence) ? 0 : -1;
    }
    static long tellCallback (void* stream) { return (long)DecoderStream::tell (stream); }

    OggVorbis_File file{};
    bool opened = false;
    juce::int64 position = 0; // the next frame handed out
};
} // namespace

VorbisAudioFormat::VorbisAudioFormat() : ReadOnlyAudioFormat ("Ogg-Vorbis file", ".ogg") {}

std::unique_ptr<juce::AudioFormatReader> VorbisAudioFormat::openReader (juce::InputStream* stream)
{
    return std::make_unique<VorbisReader> (stream);
}

} // namespace tsr
