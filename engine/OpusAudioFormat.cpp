/*
 * Plays Ogg Opus data through juce: libopusfile pulls bytes from the juce stream by way of three
 * callbacks, and each decoded packet waits in a scratch buffer until it is copied out. The format
 * object makes one reader per stream; the reader opens the file in its constructor and then serves
 * blocks from readSamples. Between calls it remembers the next frame and what is left of the last
 * packet, so consecutive reads need no seek.
 */
#include "OpusAudioFormat.h"

#include "DecoderStream.h"

#include <opusfile.h>

#include <algorithm>
#include <vector>

namespace tsr
{

namespace
{
constexpr double opusRate = 48000.0;

// The longest Opus packet (120 ms at 48 kHz) for eight channels: one call never needs more.
constexpr int scratchFloats = 5760 * 8;

class OpusReader : public juce::AudioFormatReader
{
public:
    // An early return leaves lengthInSamples at 0, so readSamples clears its output and returns
    // before it could touch the null file or the empty scratch.
    explicit OpusReader (juce::InputStream* in) : juce::AudioFormatReader (in, "Opus file")
    {
        // The null close callback keeps op_free from closing the stream, which the base class owns
        // and deletes after this destructor has run.
        const OpusFileCallbacks callbacks{readCallback, seekCallback, tellCallback, nullptr};
        int error = 0;
        file = op_open_callbacks (input, &callbacks, nullptr, 0, &error);
        if (file == nullptr)
            return;

        const auto total = op_pcm_total (file, -1);
        const auto channels = op_channel_count (file, -1);
        if (total < 0 || channels <= 0)
            return;

        sampleRate = opusRate;
        numChannels = (unsigned int)channels;
        lengthInSamples = total;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        scratch.resize ((size_t)scratchFloats);
    }

    ~OpusReader() override
    {
        if (file != nullptr)
            op_free (file);
    }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer,
                                           startSampleInFile, numSamples, lengthInSamples);
        if (numSamples <= 0)
            return true;

        if (startSampleInFile != position)
        {
            // What is left of the old packet belongs to another place in the file and must not be
            // handed out after the seek.
            buffered = 0;
            if (op_pcm_seek (file, startSampleInFile) != 0)
                return DecoderStream::stoppedShort (destSamples, numDestChannels, startOffsetInDestBuffer,
                                                    numSamples);
            position = startSampleInFile;
        }

        while (numSamples > 0)
        {
            if (buffered == 0)
            {
                int link = 0;
                // The capacity is given in floats over all channels, but the result counts frames
                // per channel; 0 is the end of the stream and other negatives are errors.
                const auto frames = op_read_float (file, scratch.data(), scratchFloats, &link);
                if (frames == OP_HOLE)
                    continue; // a damaged page: the decoder has already skipped past it
                if (frames <= 0)
                    return DecoderStream::stoppedShort (destSamples, numDestChannels, startOffsetInDestBuffer,
                                                        numSamples);
                bufferedStart = 0;
                buffered = frames;
                bufferedChannels = std::max (1, op_channel_count (file, link));
            }

            // A packet can outlast a call: with 960 frames decoded and 512 wanted, 448 stay
            // buffered for the next read.
            const auto used = std::min (buffered, numSamples);
            for (int c = 0; c < numDestChannels; ++c)
            {
                if (destSamples[c] == nullptr)
                    continue;
                // The int pointers really hold floats, because usesFloatingPointData is set.
                auto* out = reinterpret_cast<float*> (destSamples[c]) + startOffsetInDestBuffer;
                // Destination channels beyond the link's own repeat its last one, so a mono link
                // fills both sides of a stereo destination.
                const auto* in = scratch.data() + (size_t)bufferedStart * (size_t)bufferedChannels +
                                 (size_t)std::min (c, bufferedChannels - 1);
                for (int i = 0; i < used; ++i)
                    out[i] = in[(size_t)i * (size_t)bufferedChannels];
            }

            bufferedStart += used;
            buffered -= used;
            position += used;
            startOffsetInDestBuffer += used;
            numSamples -= used;
        }
        return true;
    }

private:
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
    juce::int64 position = 0;   // the next frame handed out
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
