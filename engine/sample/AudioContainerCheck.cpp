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
    bool aiff; // big-endian sizes, and the sound chunk is "SSND" rather than "data"
    ContainerLayout layout{};

    juce::int64 readSize()
    {
        return (juce::int64) (juce::uint32) (aiff ? in.readIntBigEndian() : in.readInt());
    }

    // Visits the chunks from the current position up to the container's end; dataSize, when
    // positive, stands in for the 32-bit size of the "data" chunk (RF64 keeps the real size in
    // its ds64 chunk).
    void walk (juce::int64 containerEnd, juce::int64 dataSize = -1)
    {
        const auto end = std::min (containerEnd, fileSize);
        auto position = in.getPosition();
        juce::int64 soundEnd = -1;

        while (position + 8 <= end)
        {
            char tag[4];
            if (in.read (tag, 4) != 4)
                return;
            auto size = readSize();
            const auto sound = tagIs (tag, aiff ? "SSND" : "data");
            if (sound && dataSize > 0)
                size = dataSize;

            const auto body = position + 8;
            if (sound)
                noteSound (body, size);

            if (size > fileSize - body)
            {
                // Cut short inside the sound data or after it, with the header of the whole
                // file; anything else claims more than the file could hold.
                if (size > containerEnd - body || !(sound || soundEnd >= 0))
                    layout.fits = false;
                else if (!sound)
                    layout.decodableBytes = soundEnd;
                return;
            }

            position = body + size + (size & 1);
            if (sound)
                soundEnd = std::min (position, fileSize);
            if (!in.setPosition (position))
                return;
        }
    }

    void noteSound (juce::int64 body, juce::int64 size)
    {
        auto start = body;
        if (aiff)
        {
            // An offset and a block size come first; the frames begin offset bytes after them.
            in.setPosition (body);
            start = body + 8 + (in.getNumBytesRemaining() >= 4 ? in.readIntBigEndian() : 0);
        }
        layout.soundBytesClaimed = std::max<juce::int64> (0, body + size - start);
        layout.soundBytesHeld = std::clamp<juce::int64> (fileSize - start, 0, layout.soundBytesClaimed);
    }
};

void walkRiff (ChunkWalk& walk, bool rf64)
{
    auto& in = walk.in;
    auto riffEnd = walk.readSize() + 8;
    char form[4];
    if (in.read (form, 4) != 4 || !tagIs (form, "WAVE"))
        return;
    if (!rf64)
        return walk.walk (riffEnd);

    char tag[4];
    if (in.read (tag, 4) != 4 || !tagIs (tag, "ds64"))
        return;
    const auto ds64Size = walk.readSize();
    if (ds64Size < 16 || ds64Size > walk.fileSize - in.getPosition())
    {
        walk.layout.fits = ds64Size < 16; // too short to hold sizes: the decoder refuses it
        return;
    }
    const auto ds64End = in.getPosition() + ds64Size + (ds64Size & 1);
    riffEnd = in.readInt64() + 8;
    const auto dataSize = in.readInt64();
    if (riffEnd < 8 || dataSize < 0 || !in.setPosition (ds64End))
    {
        walk.layout.fits = false;
        return;
    }
    walk.walk (riffEnd, dataSize);
}

void walkAiff (ChunkWalk& walk)
{
    const auto formEnd = walk.readSize() + 8;
    char form[4];
    if (walk.in.read (form, 4) != 4 || !(tagIs (form, "AIFF") || tagIs (form, "AIFC")))
        return;
    walk.walk (formEnd);
}
} // namespace

ContainerLayout inspectAudioContainer (juce::InputStream& stream)
{
    const auto fileSize = stream.getTotalLength();
    ChunkWalk walk{stream, fileSize, false};
    walk.layout.decodableBytes = fileSize;

    char tag[4];
    if (fileSize >= 12 && stream.setPosition (0) && stream.read (tag, 4) == 4)
    {
        if (tagIs (tag, "RIFF") || tagIs (tag, "RF64"))
        {
            walkRiff (walk, tagIs (tag, "RF64"));
        }
        else if (tagIs (tag, "FORM"))
        {
            walk.aiff = true;
            walkAiff (walk);
        }
    }
    stream.setPosition (0);
    return walk.layout;
}

} // namespace tsr
