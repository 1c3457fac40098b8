#include "OpusAudioFormat.h"

#include <opusfile.h>

#include <algorithm>
#include <cstdio>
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
    explicit OpusReader (juce::InputStream* in) : juce::AudioFormatReader (in, "Opus file")
    {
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

    bool isOpen() const noexcept { return sampleRate > 0.0; }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer,
                                           startSampleInFile, numSamples, lengthInSamples);
        if (numSamples <= 0)
            return true;

        if (startSampleInFile != position)
        {
            buffered = 0;
            if (op_pcm_seek (file, startSampleInFile) != 0)
                return fail (destSamples, numDestChannels, startOffsetInDestBuffer, numSamples);
            position = startSampleInFile;
        }

        while (numSamples > 0)
        {
            if (buffered == 0)
            {
                int link = 0;
                const auto frames = op_read_float (file, scratch.data(), scratchFloats, &link);
                if (frames == OP_HOLE)
                    continue; // a damaged page: the decoder has already skipped past it
                if (frames <= 0)
                    return fail (destSamples, numDestChannels, startOffsetInDestBuffer, numSamples);
                bufferedStart = 0;
                buffered = frames;
                bufferedChannels = std::max (1, op_channel_count (file, link));
            }

            const auto used = std::min (buffered, numSamples);
            for (int c = 0; c < numDestChannels; ++c)
            {
                if (destSamples[c] == nullptr)
                    continue;
                auto* out = reinterpret_cast<float*> (destSamples[c]) + startOffsetInDestBuffer;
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
    // The stream ran out or broke before the frames its pages promise.
    static bool fail (int* const* destSamples, int numDestChannels, int offset, int numSamples)
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (destSamples[c] != nullptr)
                std::fill_n (destSamples[c] + offset, numSamples, 0);
        return false;
    }

    static int readCallback (void* stream, unsigned char* data, int bytes)
    {
        return static_cast<juce::InputStream*> (stream)->read (data, bytes);
    }

    static int seekCallback (void* stream, opus_int64 offset, int whence)
    {
        auto* in = static_cast<juce::InputStream*> (stream);
        juce::int64 base = 0;
        if (whence == SEEK_CUR)
            base = in->getPosition();
        else if (whence == SEEK_END)
            base = in->getTotalLength();
        const auto target = base + offset;
        return target >= 0 && in->setPosition (target) ? 0 : -1;
    }

    static opus_int64 tellCallback (void* stream)
    {
        return static_cast<juce::InputStream*> (stream)->getPosition();
    }

    OggOpusFile* file = nullptr;
    juce::int64 position = 0;   // the next frame handed out
    std::vector<float> scratch; // interleaved frames of the last packet decoded
    int bufferedStart = 0, buffered = 0, bufferedChannels = 1;
};
} // namespace

OpusAudioFormat::OpusAudioFormat() : juce::AudioFormat ("Opus file", ".opus") {}

juce::Array<int> OpusAudioFormat::getPossibleSampleRates()
{
    return {48000};
}
juce::Array<int> OpusAudioFormat::getPossibleBitDepths()
{
    return {32};
}
bool OpusAudioFormat::canDoStereo()
{
    return true;
}
bool OpusAudioFormat::canDoMono()
{
    return true;
}
bool OpusAudioFormat::isCompressed()
{
    return true;
}

juce::AudioFormatReader* OpusAudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                           bool deleteStreamIfOpeningFails)
{
    auto reader = std::make_unique<OpusReader> (sourceStream);
    if (reader->isOpen())
        return reader.release();

    if (!deleteStreamIfOpeningFails)
        reader->input = nullptr;
    return nullptr;
}

juce::AudioFormatWriter* OpusAudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                           const juce::StringPairArray&, int)
{
    return nullptr;
}

} // namespace tsr
