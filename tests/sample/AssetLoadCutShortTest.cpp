#include "AudioFileFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using tsr::AssetPool;
using tsr::test::AudioFileFixtures;
using Bytes = std::vector<juce::uint8>;

// Files cut short, as an interrupted recording or a partial copy leaves them: the header still
// describes the whole file, the sound data stops early.
//
//   | header ... "data" size=N·B | frame 0 | frame 1 | ... | frame k | part of k+1 ·· (cut)
//
// The loader keeps frames 0 … k-1 and invents none. The frames present are counted from the
// file's own layout (header bytes H, B bytes per frame) and, on Linux, by sox reading the same
// file; the values must be the tones that were written.
constexpr int frames = 2000;
constexpr double rate = 8000.0;

struct Source
{
    const char* fileName;
    int channels;
    int bits;
    float tolerance;
};

constexpr std::array sources{
    Source{"tone16.wav", 2, 16, 1.0f / 32768.0f}, Source{"tone24.wav", 1, 24, 1.0e-6f},
    Source{"float.wav", 2, 32, 0.0f},             Source{"tone16.aiff", 2, 16, 1.0f / 32768.0f},
    Source{"tone24.aiff", 1, 24, 1.0e-6f},
};

// Where a cut falls: after k whole frames and some bytes of the next one.
struct Cut
{
    int wholeFrames;
    int extraBytes; // fewer than a frame's bytes
};

constexpr std::array cuts{Cut{1, 0}, Cut{1, 1}, Cut{7, 2}, Cut{frames / 2, 1}, Cut{frames - 1, 0},
                          Cut{frames - 1, 1}};

Bytes prefix (const Bytes& bytes, size_t size)
{
    return {bytes.begin(), bytes.begin() + (std::ptrdiff_t)size};
}

struct Judged
{
    int frames = -1;
    std::vector<float> interleaved;
};

// sox, reading the cut file on its own, writes the frames it finds as 32-bit floats.
Judged soxJudges (const juce::File& file, int channels)
{
    const auto raw = file.withFileExtension (".raw");
    const auto error =
        AudioFileFixtures::run ({"sox", "-V1", file.getFullPathName(), "-t", "f32", raw.getFullPathName()});
    if (error.isNotEmpty())
        return {};
    juce::MemoryBlock block;
    raw.loadFileAsData (block);
    Judged judged;
    const auto* values = static_cast<const float*> (block.getData());
    judged.interleaved.assign (values, values + block.getSize() / sizeof (float));
    judged.frames = (int)judged.interleaved.size() / channels;
    return judged;
}

class AssetLoadCutShort : public ::testing::Test
{
protected:
    tsr::test::TempFolder folder;
    const juce::AudioBuffer<float> tones = AudioFileFixtures::tones (2, frames, rate);

    juce::AudioBuffer<float> written (int channels) const
    {
        juce::AudioBuffer<float> audio (channels, frames);
        for (int c = 0; c < channels; ++c)
            audio.copyFrom (c, 0, tones, c, 0, frames);
        return audio;
    }

    Bytes writeSource (const Source& source)
    {
        const auto file = folder.file (source.fileName);
        AudioFileFixtures::write (file, written (source.channels), rate, source.bits);
        return AudioFileFixtures::readBytes (file);
    }

    // Loads the bytes as the named file and checks that exactly the first `expected` frames of
    // the tones came back.
    void expectFrames (const Bytes& bytes, const Source& source, int expected)
    {
        const auto file = folder.file (juce::String ("cut ") + source.fileName);
        AudioFileFixtures::writeBytes (file, bytes);
        const auto result = AssetPool::loadJob (file);

        if (expected == 0)
        {
            EXPECT_EQ (result.error, file.getFileName() + " contains no audio.");
            return;
        }
        ASSERT_EQ (result.error, "");
        ASSERT_EQ (result.asset->length, expected);
        EXPECT_EQ (result.asset->numChannels, source.channels);
        for (int c = 0; c < source.channels; ++c)
            for (int i = 0; i < expected; ++i)
                ASSERT_NEAR (result.asset->channelData (c)[i], tones.getSample (c, i), source.tolerance)
                    << "channel " << c << ", frame " << i;

#if JUCE_WINDOWS
        // sox is a Debian program: under wine the frames are counted from the layout alone.
#else
        const auto judged = soxJudges (file, source.channels);
        ASSERT_EQ (judged.frames, expected) << "sox counts otherwise";
        for (int i = 0; i < expected * source.channels; ++i)
            ASSERT_NEAR (result.asset->channelData (i % source.channels)[i / source.channels],
                         judged.interleaved[(size_t)i], 1.0e-6f)
                << "sample " << i;
#endif
    }
};

TEST_F (AssetLoadCutShort, AFileCutInsideItsSoundDataGivesTheWholeFramesItHolds)
{
    for (const auto& source : sources)
    {
        SCOPED_TRACE (source.fileName);
        const auto whole = writeSource (source);
        const auto bytesPerFrame = source.channels * source.bits / 8;
        // The writer puts the sound data last, so the header is what the frames leave over.
        const auto header = whole.size() - (size_t)(frames * bytesPerFrame);

        expectFrames (whole, source, frames);
        for (const auto& cut : cuts)
        {
            SCOPED_TRACE (testing::Message() << cut.wholeFrames << " frames and " << cut.extraBytes << " bytes");
            expectFrames (prefix (whole, header + (size_t)(cut.wholeFrames * bytesPerFrame + cut.extraBytes)),
                          source, cut.wholeFrames);
        }

        // Cut at the sound data or before a whole frame of it: nothing to play.
        expectFrames (prefix (whole, header), source, 0);
        expectFrames (prefix (whole, header + (size_t)bytesPerFrame - 1), source, 0);
    }
}

// A chunk after the sound data (notes, markers) cut short: every frame is there.
TEST_F (AssetLoadCutShort, AFileCutInsideAChunkAfterItsSoundDataGivesEveryFrame)
{
    const auto& source = sources[0];
    auto bytes = writeSource (source);
    constexpr juce::uint32 notesBytes = 256;
    const juce::String tag = "LIST";
    bytes.insert (bytes.end(), tag.toRawUTF8(), tag.toRawUTF8() + 4);
    for (int i = 0; i < 4; ++i)
        bytes.push_back ((juce::uint8) (notesBytes >> (8 * i)));
    bytes.insert (bytes.end(), notesBytes, 'n');
    const auto riffSize = (juce::uint32) (bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + (size_t)i] = (juce::uint8) (riffSize >> (8 * i));

    expectFrames (bytes, source, frames);
    for (const auto missing : {1, 100, (int)notesBytes, (int)notesBytes + 5})
    {
        SCOPED_TRACE (testing::Message() << missing << " bytes missing");
        expectFrames (prefix (bytes, bytes.size() - (size_t)missing), source, frames);
    }
}

// A recording whose header was written for nearly 4 GB and which stopped after a moment:
// the loader takes what is there and allocates by that, not by the claim.
TEST_F (AssetLoadCutShort, AHugeClaimInACutFileCostsOnlyWhatTheFileHolds)
{
    const auto& source = sources[0];
    auto bytes = writeSource (source);
    const auto header = bytes.size() - (size_t)(frames * 4);
    constexpr juce::uint32 claimed = 0xffff0000u; // the RIFF size still fits in 32 bits
    const auto patch = [&bytes] (size_t at, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + (size_t)i] = (juce::uint8) (value >> (8 * i));
    };
    patch (4, claimed + (juce::uint32)header - 8);
    patch (header - 4, claimed);

    expectFrames (bytes, source, frames);
}

} // namespace
