/*
 * Decodes Ogg Vorbis by letting libvorbisfile pull bytes through callbacks that forward to
 * DecoderStream. The constructor opens the stream and fills in the format fields; after that,
 * seekTo moves the decoder to a frame and decode hands out the next block from there.
 */
#include "VorbisAudioFormat.h"

#include "DecodedBlockReader.h"
#include "DecoderStream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>

namespace tsr
{

namespace
{
class VorbisReader : public DecodedBlockReader
{
public:
    explicit VorbisReader (juce::InputStream* in) : DecodedBlockReader (in, "Ogg-Vorbis file")
    {
        // With no close callback, ov_clear leaves the input stream open.
        const ov_callbacks callbacks{readCallback, seekCallback, nullptr, tellCallback};
        if (ov_open_callbacks (input, &file, nullptr, 0, callbacks) != 0)
            return;
        // Set only after a successful open, since the destructor may call ov_clear only on an
        // opened file.
        opened = true;

        const auto* info = ov_info (&file, -1);
        const auto total = ov_pcm_total (&file, -1);
        if (info == nullptr || info->channels <= 0 || info->rate <= 0 || total < 0)
            return;

        numChannels = (unsigned int)info->channels;
        lengthInSamples = total;
        // Vorbis decodes to floats and has no bit depth of its own, so this is a nominal figure.
        bitsPerSample = 16;
        sampleRate = (double)info->rate;
    }

    ~VorbisReader() override
    {
        if (opened)
            ov_clear (&file);
    }

private:
    bool seekTo (juce::int64 frame) override { return ov_pcm_seek (&file, frame) == 0; }

    Block decode (int maxFrames) override
    {
        for (;;)
        {
            float** pcm = nullptr;
            int link = 0;
            const auto frames = (int)ov_read_float (&file, &pcm, maxFrames, &link);
            if (frames == OV_HOLE)
                continue; // a damaged page: the decoder has already skipped past it
            // End of stream and decoder errors both give an empty block.
            if (frames <= 0)
                return {};

            // Chained streams can change their channel count from link to link, so it is asked for
            // the link just decoded.
            const auto* info = ov_info (&file, link);
            Block block;
            block.channels = info != nullptr ? std::max (1, info->channels) : 1;
            block.frames = frames;
            // Slots beyond the last channel repeat it, so mono fills them all. The pointers refer
            // to the decoder's own buffer, which the next read may overwrite.
            for (size_t c = 0; c < block.channel.size(); ++c)
                block.channel[c] = pcm[std::min (c, (size_t)block.channels - 1)];
            return block;
        }
    }

    static size_t readCallback (void* data, size_t size, size_t count, void* stream)
    {
        const auto bytes = DecoderStream::read (stream, data, size * count);
        // Counts whole items as fread does, and turns a failed read into 0.
        return bytes > 0 ? (size_t)bytes / size : 0;
    }
    static int seekCallback (void* stream, ogg_int64_t offset, int whence)
    {
        return DecoderStream::seek (stream, offset, whence) ? 0 : -1;
    }
    static long tellCallback (void* stream) { return (long)DecoderStream::tell (stream); }

    OggVorbis_File file{};
    bool opened = false;
};
} // namespace

VorbisAudioFormat::VorbisAudioFormat() : ReadOnlyAudioFormat ("Ogg-Vorbis file", ".ogg") {}

std::unique_ptr<juce::AudioFormatReader> VorbisAudioFormat::openReader (juce::InputStream* stream)
{
    return std::make_unique<VorbisReader> (stream);
}

} // namespace tsr
