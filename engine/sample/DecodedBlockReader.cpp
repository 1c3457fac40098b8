/*
 * Serves reads of any length from whatever block sizes the decoder yields: readSamples trims the
 * request, seeks if needed, then copies blocks until the request is met or decode yields nothing.
 * position must match the decoder's place, so it advances with each block.
 */
#include "DecodedBlockReader.h"

#include <algorithm>

namespace tsr
{

DecodedBlockReader::DecodedBlockReader (juce::InputStream* stream, const juce::String& formatName)
    : juce::AudioFormatReader (stream, formatName)
{
    usesFloatingPointData = true;
}

bool DecodedBlockReader::readSamples (int* const* destSamples, int numDestChannels,
                                      int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                                      int numSamples)
{
    // Shortens numSamples to what the stream's length allows and clears the rest, so a read wholly
    // past the end succeeds with silence.
    clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    bool complete = startSampleInFile == position || seekTo (startSampleInFile);
    if (complete)
        position = startSampleInFile;

    while (complete && numSamples > 0)
    {
        const auto block = decode (numSamples);
        if (block.frames <= 0 || block.channels <= 0)
        {
            complete = false;
            break;
        }

        for (int c = 0; c < numDestChannels; ++c)
        {
            if (destSamples[c] == nullptr)
                continue;
            const auto shown = std::min (block.channels, (int)block.channel.size());
            // A mono block fills both channels of a stereo destination, since c is capped at the
            // last shown channel.
            const auto* in = block.channel[(size_t)std::min (c, shown - 1)];
            auto* out = reinterpret_cast<float*> (destSamples[c]) + startOffsetInDestBuffer;
            for (int i = 0; i < block.frames; ++i)
                out[i] = in[(size_t)i * (size_t)block.stride];
        }

        position += block.frames;
        startOffsetInDestBuffer += block.frames;
        numSamples -= block.frames;
    }

    // When 512 frames are asked for and 300 arrive, the last 212 are zeroed; integer zero has the
    // same bits as 0.0f.
    if (!complete)
        for (int c = 0; c < numDestChannels; ++c)
            if (destSamples[c] != nullptr)
                std::fill_n (destSamples[c] + startOffsetInDestBuffer, std::max (0, numSamples), 0);
    return complete;
}

} // namespace tsr
