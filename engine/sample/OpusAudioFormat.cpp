/*
 * Reads Ogg Opus from a JUCE stream through libopusfile and hands it out as interleaved float
 * blocks. The constructor opens the file and takes its length and channel count; decode then pulls
 * a packet into scratch whenever the previous one is used up and returns it in pieces. A seek
 * discards those leftovers, since they belong to the old position.
 */
#include "OpusAudioFormat.h"

#include "DecodedBlockReader.h"
#include "DecoderStream.h"

#include <opusfile.h>

#include <algorithm>
#include <vector>

namespace tsr
{

namespace
{
// The longest Opus packet (120 ms at 48 kHz) for eight channels: one call never needs more.
constexpr int scratchFloats = 5760 * 8;

class OpusReader : public DecodedBlockReader
{
public:
    explicit OpusReader (juce::InputStream* in) : DecodedBlockReader (in, "Opus file")
    {
        // The null entry is the close callback: op_free leaves the stream alone, because the base
        // class deletes it. input is handed over as a juce::InputStream pointer, the type
        // DecoderStream casts it back to.
        const OpusFileCallbacks callbacks{readCallback, seekCallback, tellCallback, nullptr};
        int error = 0;
        file = op_open_callbacks (input, &callbacks, nullptr, 0, &error);
        if (file == nullptr)
            return;

        const auto total = op_pcm_total (file, -1);
        const auto channels = op_channel_count (file, -1);
        // Returning here leaves sampleRate at 0, so the opening counts as failed; the destructor
        // still frees the file.
        if (total < 0 || channels <= 0)
            return;

        numChannels = (unsigned int)channels;
        lengthInSamples = total;
        bitsPerSample = 32;
        scratch.resize ((size_t)scratchFloats);
        sampleRate = 48000.0; // what every Opus stream decodes at
    }

    ~OpusReader() override
    {
        if (file != nullptr)
            op_free (file);
    }

private:
    bool seekTo (juce::int64 frame) override
    {
        buffered = 0;
        return op_pcm_seek (file, frame) == 0;
    }

    Block decode (int maxFrames) override
    {
        while (buffered == 0)
        {
            int link = 0;
            const auto frames = op_read_float (file, scratch.data(), scratchFloats, &link);
            if (frames == OP_HOLE)
                continue; // a damaged page: the decoder has already skipped past it
            // 0 is the end of the stream and other negative values are errors; both give an empty
            // block.
            if (frames <= 0)
                return {};
            bufferedStart = 0;
            buffered = frames;
            // Taken from the link the packet came from, as chained links may differ. At least 1,
            // so that the subtraction in the pointer loop cannot wrap.
            bufferedChannels = std::max (1, op_channel_count (file, link));
        }

        // The packet's frames are interleaved; what the caller does not take waits for the next call.
        Block block;
        block.channels = bufferedChannels;
        block.stride = bufferedChannels;
        block.frames = std::min (buffered, maxFrames);
        // In stereo with bufferedStart at 100, channel 0 starts at scratch[200] and channel 1 at
        // scratch[201], each advancing by the stride of 2.
        for (size_t c = 0; c < block.channel.size(); ++c)
            block.channel[c] = scratch.data() + (size_t)bufferedStart * (size_t)bufferedChannels +
                               std::min (c, (size_t)bufferedChannels - 1);
        bufferedStart += block.frames;
        buffered -= block.frames;
        return block;
    }

    static int readCallback (void* stream, unsigned char* data, int bytes)
    {
        return DecoderStream::read (stream, data, (size_t)bytes);
    }
    static int seekCallback (void* stream, opus_int64 offset, int whence)
    {
        return DecoderStream::seek (stream, offset, whence) ? 0 : -1;
    }
    static opus_int64 tellCallback (void* stream) { return DecoderStream::tell (stream); }

    OggOpusFile* file = nullptr;
    std::vector<float> scratch; // interleaved frames of the last packet decoded
    int bufferedStart = 0, buffered = 0, bufferedChannels = 1;
};
} // namespace

OpusAudioFormat::OpusAudioFormat() : ReadOnlyAudioFormat ("Opus file", ".opus") {}

std::unique_ptr<juce::AudioFormatReader> OpusAudioFormat::openReader (juce::InputStream* stream)
{
    return std::make_unique<OpusReader> (stream);
}

} // namespace tsr
