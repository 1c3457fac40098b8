/*
 * Turns FLAC data from a JUCE stream into blocks of float audio through libFLAC's callbacks. The
 * constructor opens the decoder and publishes the format once the stream's header has been
 * accepted. From then on decode asks libFLAC for one step at a time; libFLAC pulls bytes through
 * the stream callbacks and pushes each decoded frame into takeFrame, and decode hands that frame
 * out in pieces. The two sides meet in frameAudio, bufferedStart and buffered, so a seek has to
 * drop what is buffered before it moves.
 */
#include "FlacAudioFormat.h"

#include "DecodedBlockReader.h"
#include "DecoderStream.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tsr
{

namespace
{
class FlacReader : public DecodedBlockReader
{
public:
    // Each early return leaves sampleRate at 0, which ReadOnlyAudioFormat::createReaderFor takes
    // as a failed opening.
    explicit FlacReader (juce::InputStream* in) : DecodedBlockReader (in, "FLAC file")
    {
        decoder = FLAC__stream_decoder_new();
        // The metadata pass can succeed by reaching the end of the data without meeting a
        // STREAMINFO block, so the rate and channel count are tested too: they are still 0 in that
        // case.
        if (decoder == nullptr ||
            FLAC__stream_decoder_init_stream (decoder, readCallback, seekCallback, tellCallback,
                                              lengthCallback, eofCallback, writeCallback, metadataCallback,
                                              errorCallback, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
            !FLAC__stream_decoder_process_until_end_of_metadata (decoder) || streamRate == 0 ||
            streamChannels == 0)
            return;

        if (streamLength == 0)
        {
            counting = true;
            FLAC__stream_decoder_process_until_end_of_stream (decoder);
            counting = false;
            if (!FLAC__stream_decoder_reset (decoder) ||
                !FLAC__stream_decoder_process_until_end_of_metadata (decoder))
                return;
        }

        numChannels = streamChannels;
        bitsPerSample = streamBits;
        lengthInSamples = (juce::int64)streamLength;
        sampleRate = streamRate;
    }

    ~FlacReader() override
    {
        // The decoder is null if it could not be created. The stream is not deleted here:
        // juce::AudioFormatReader deletes input after this destructor has run, so the decoder goes
        // before the stream it reads.
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

private:
    bool seekTo (juce::int64 frame) override
    {
        // The decoder hands the frame holding the target to the write callback, from the target on.
        buffered = 0;
        // The write callback runs inside this call and sets buffered again, so clearing it
        // afterwards would throw away the audio at the target.
        return FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64)frame);
    }

    // Returns at most maxFrames of the last decoded frame and keeps the rest. With 4096 frames
    // buffered and maxFrames 1000, the first call gives frames 0 to 999 and leaves bufferedStart
    // at 1000 and buffered at 3096. The pointers refer to frameAudio and hold only until the next
    // frame is decoded. An empty block means the end or a failure.
    Block decode (int maxFrames) override
    {
        // One step may consume metadata or a damaged frame without delivering audio, hence the
        // loop.
        while (buffered == 0)
        {
            // At the end of the stream libFLAC's single step still reports success, so without
            // this test the loop would never finish.
            const auto state = FLAC__stream_decoder_get_state (decoder);
            if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED ||
                !FLAC__stream_decoder_process_single (decoder))
                return {};
        }

        Block block;
        block.channels = (int)numChannels;
        block.frames = std::min (buffered, maxFrames);
        // Pointers past the last channel repeat it, so for a mono stream they all lead to channel
        // 0.
        for (size_t c = 0; c < block.channel.size(); ++c)
            block.channel[c] = frameAudio.data() + std::min (c, (size_t)numChannels - 1) * frameCapacity +
                               (size_t)bufferedStart;
        bufferedStart += block.frames;
        buffered -= block.frames;
        return block;
    }

    // Called by libFLAC from within decode's step or a seek. It replaces the buffered frame, so it
    // relies on decode asking for more only when buffered is 0.
    void takeFrame (const FLAC__Frame& frame, const FLAC__int32* const channels[])
    {
        const auto frames = (int)frame.header.blocksize;
        if (counting)
        {
            streamLength += (FLAC__uint64)frames;
            return;
        }

        // The capacity only grows, and it is the distance between channels: after a 4096-frame
        // block, a block of 1000 still has its channel 1 at index 4096. decode uses the same
        // spacing.
        frameCapacity = std::max (frameCapacity, (size_t)frames);
        frameAudio.resize (frameCapacity * numChannels);
        const auto bits = frame.header.bits_per_sample > 0 ? frame.header.bits_per_sample : streamBits;
        // Maps full scale to 1.0: 16 bits give a scale of 2^-15, so -32768 becomes -1.0. The clamp
        // keeps the exponent between 0 and -31.
        const auto scale = (float)std::ldexp (1.0, -(int)std::clamp (bits, 1u, 32u) + 1);
        for (unsigned int c = 0; c < numChannels; ++c)
        {
            // A damaged frame may carry fewer channels than the stream: repeat its last one.
            const auto* in = channels[std::min (c, frame.header.channels - 1)];
            auto* out = frameAudio.data() + c * frameCapacity;
            for (int i = 0; i < frames; ++i)
                out[i] = (float)in[i] * scale;
        }
        bufferedStart = 0;
        buffered = frames;
    }

    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                       size_t* bytes, void* client)
    {
        // A read error (negative) is reported like the end of the data, with a byte count of 0, so
        // decoding stops there.
        const auto got = DecoderStream::read (static_cast<FlacReader*> (client)->input, buffer, *bytes);
        *bytes = got > 0 ? (size_t)got : 0;
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
                       : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderSeekStatus seekCallback (const FLAC__StreamDecoder*, FLAC__uint64 offset,
                                                       void* client)
    {
        return DecoderStream::seek (static_cast<FlacReader*> (client)->input, (juce::int64)offset, SEEK_SET)
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tellCallback (const FLAC__StreamDecoder*, FLAC__uint64* offset,
                                                       void* client)
    {
        *offset = (FLAC__uint64)DecoderStream::tell (static_cast<FlacReader*> (client)->input);
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus lengthCallback (const FLAC__StreamDecoder*, FLAC__uint64* length,
                                                           void* client)
    {
        *length = (FLAC__uint64) static_cast<FlacReader*> (client)->input->getTotalLength();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* client)
    {
        return static_cast<FlacReader*> (client)->input->isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* client)
    {
        static_cast<FlacReader*> (client)->takeFrame (*frame, buffer);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // Stores the header's values in the reader's own stream fields; the base class fields stay
    // untouched until the constructor has checked them.
    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                                  void* client)
    {
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        auto& reader = *static_cast<FlacReader*> (client);
        const auto& info = metadata->data.stream_info;
        reader.streamRate = info.sample_rate;
        reader.streamChannels = info.channels;
        reader.streamBits = info.bits_per_sample;
        reader.streamLength = info.total_samples;
    }

    // Damaged frames are skipped by the decoder; what they lose shows as a stream that ends early.
    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    FLAC__StreamDecoder* decoder = nullptr;
    // streamBits also serves takeFrame when a frame's header gives no bit depth.
    unsigned int streamRate = 0, streamChannels = 0, streamBits = 16;
    FLAC__uint64 streamLength = 0;
    bool counting = false;

    std::vector<float> frameAudio; // the last decoded frame, channel after channel
    size_t frameCapacity = 0;
    // The next frame to hand out, as an offset into each channel, and how many remain; at 0 decode
    // has to fetch more.
    int bufferedStart = 0, buffered = 0;
};
} // namespace

FlacAudioFormat::FlacAudioFormat() : ReadOnlyAudioFormat ("FLAC file", ".flac") {}

std::unique_ptr<juce::AudioFormatReader> FlacAudioFormat::openReader (juce::InputStream* stream)
{
    return std::make_unique<FlacReader> (stream);
}

} // namespace tsr
