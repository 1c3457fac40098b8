#include "AudioContainerCheck.h"

#include <algorithm>
#include <cstring>

namespace tsr
{

namespace
{
bool tagIs (const char* tag, const char* expected)
{
    return std::memcmp (tag, expected, 4) == 0;
}

struct ChunkWalk
{
    juce::InputStream& in;
    juce::int64 fileSize;
    bool bigEndian;

    juce::int64 readSize()
    {
        return (juce::int64) (juce::uint32) (bigEndian ? in.readIntBigEndian() : in.readInt());
    }

    // Visits the chunks from the current position up to end; dataSize, when positive, stands in
    // for the 32-bit size of the "data" chunk (RF64 keeps the real size in its ds64 chunk).
    bool chunksFit (juce::int64 end, juce::int64 dataSize = -1)
    {
        end = std::min (end, fileSize);
        auto position = in.getPosition();
        while (position + 8 <= end)
        {
            char tag[4];
            if (in.read (tag, 4) != 4)
                return true;
            auto size = readSize();
            if (dataSize > 0 && tagIs (tag, "data"))
                size = dataSize;

            const auto body = position + 8;
            if (size > fileSize - body)
                return false;

            position = body + size + (size & 1);
            if (!in.setPosition (position))
                return true;
        }
        return true;
    }
};

bool riffChunksFit (juce::InputStream& in, juce::int64 fileSize, bool rf64)
{
    ChunkWalk walk{in, fileSize, false};
    auto riffEnd = walk.readSize() + 8;
    char form[4];
    if (in.read (form, 4) != 4 || !tagIs (form, "WAVE"))
        return true;
    if (!rf64)
        return walk.chunksFit (riffEnd);

    char tag[4];
    if (in.read (tag, 4) != 4 || !tagIs (tag, "ds64"))
        return true;
    const auto ds64Size = walk.readSize();
    if (ds64Size < 16 || ds64Size > fileSize - in.getPosition())
        return ds64Size < 16; // too short to hold sizes: the decoder refuses it
    const auto ds64End = in.getPosition() + ds64Size + (ds64Size & 1);
    riffEnd = in.readInt64() + 8;
    const auto dataSize = in.readInt64();
    if (riffEnd < 8 || dataSize < 0 || !in.setPosition (ds64End))
        return false;
    return walk.chunksFit (riffEnd, dataSize);
}

bool aiffChunksFit (juce::InputStream& in, juce::int64 fileSize)
{
    ChunkWalk walk{in, fileSize, true};
    const auto formEnd = walk.readSize() + 8;
    char form[4];
    if (in.read (form, 4) != 4 || !(tagIs (form, "AIFF") || tagIs (form, "AIFC")))
        return true;
    return walk.chunksFit (formEnd);
}
} // namespace

bool containerChunksFit (juce::InputStream& stream)
{
    const auto fileSize = stream.getTotalLength();
    bool fits = true;
    char tag[4];
    if (fileSize >= 12 && stream.setPosition (0) && stream.read (tag, 4) == 4)
    {
        if (tagIs (tag, "RIFF") || tagIs (tag, "RF64"))
            fits = riffChunksFit (stream, fileSize, tagIs (tag, "RF64"));
        else if (tagIs (tag, "FORM"))
            fits = aiffChunksFit (stream, fileSize);
    }
    stream.setPosition (0);
    return fits;
}

} // namespace tsr
