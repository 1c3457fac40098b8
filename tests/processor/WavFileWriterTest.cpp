// writeWavFile judged from outside: the RIFF chunks walked by hand, soxi and sndfile-info for
// rate, channels, bits and encoding, dither statistics known from the triangular law, and
// failed writes that must leave an existing file as it was.

#include "FileJudges.h"
#include "processor/WavFileWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace tsr
{
namespace
{
using test::RiffWave;
using test::TempFolder;
using test::ToolRun;

// Gives each channel its own pitch, 440 Hz for channel 0 and 660 Hz for channel 1, so swapped or
// merged channels would not match the source. The amplitude of 0.5 stays clear of full scale, so
// neither rounding nor dither can clip.
juce::AudioBuffer<float> tones (int channels, int frames, double rate)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * (440.0 + 220.0 * c) * i / rate));
    return audio;
}

struct FormatCase
{
    // The two bit counts differ where the writer has no format of the asked depth: the 20-bit row
    // expects a 24-bit file.
    int bits;           // asked for
    int writtenBits;    // in the file
    int formatTag;      // 1 PCM, 3 IEEE float
    const char* soxEncoding;
    const char* sndfileFormat;
    double rate;
    int channels;
};

// The 32-bit row is the one that must come out as float. The last row covers mono at a low rate,
// and its file name differs from the other 24-bit row by the channel count.
constexpr std::array<FormatCase, 5> formatCases{{
    {16, 16, 1, "Signed Integer PCM", "WAVE_FORMAT_PCM", 44100.0, 2},
    {24, 24, 1, "Signed Integer PCM", "WAVE_FORMAT_PCM", 48000.0, 2},
    {32, 32, 3, "Floating Point PCM", "WAVE_FORMAT_IEEE_FLOAT", 96000.0, 2},
    {20, 24, 1, "Signed Integer PCM", "WAVE_FORMAT_PCM", 44100.0, 2},
    {24, 24, 1, "Signed Integer PCM", "WAVE_FORMAT_PCM", 22050.0, 1},
}};

#if ! JUCE_WINDOWS // sndfile-info runs on Linux only
/** The chunk names sndfile-info lists (its unindented "name : size" lines), and one field. */
juce::StringArray sndfileChunks (const juce::String& info)
{
    // Collecting starts after the line "WAVE" and stops at "End", which keeps the report's
    // preamble and summary out of the list. Indented lines are fields of a chunk and are skipped.
    // Without a "WAVE" line the list stays empty, and the caller's check for fmt and data then
    // fails.
    juce::StringArray tags;
    bool inside = false;
    for (const auto& line : juce::StringArray::fromLines (info))
    {
        if (line == "WAVE")
            inside = true;
        else if (line == "End")
            break;
        else if (inside && line.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (line[0]))
            tags.add (line.upToFirstOccurrenceOf (":", false, false).trim());
    }
    return tags;
}

// The name must be followed by a space or a colon, so a longer word that merely begins with it
// does not match. The first matching line wins, and a missing field gives an empty string, which
// fails the caller's comparison.
juce::String sndfileField (const juce::String& info, const juce::String& name)
{
    for (const auto& line : juce::StringArray::fromLines (info))
        if (line.trim().startsWith (name + " ") || line.trim().startsWith (name + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim();
    return {};
}
#endif

TEST (WavFileWriter, FormatsAsReadByOutsideTools)
{
    TempFolder folder;
    for (const auto& c : formatCases)
    {
        SCOPED_TRACE (juce::String (c.bits) + " bits, " + juce::String (c.channels) + " channels");
        // Bits and channels together keep the names of all five cases apart within the one folder.
        const auto file = folder.file ("f" + juce::String (c.bits) + "_" + juce::String (c.channels) + ".wav");
        juce::String error;
        ASSERT_TRUE (writeWavFile (file, tones (c.channels, 4410, c.rate), c.rate, c.bits, error)) << error;

        const auto wave = RiffWave::read (file);
        ASSERT_TRUE (wave.valid);
        EXPECT_EQ (wave.formatTag, c.formatTag);
        EXPECT_EQ (wave.bitsPerSample, c.writtenBits);
        EXPECT_EQ (wave.channels, c.channels);
        EXPECT_EQ (wave.sampleRate, (int)c.rate);
        // The sound data must be exactly frames times channels times bytes: 4410 * 2 * 16 / 8 =
        // 17640 for the first row, 4410 * 1 * 24 / 8 = 13230 for the last.
        EXPECT_EQ (wave.data.size(), (size_t)(4410 * c.channels * c.writtenBits / 8));
        EXPECT_TRUE (wave.metadataChunks().isEmpty()) << wave.metadataChunks().joinIntoString (",");

#if ! JUCE_WINDOWS
        const auto path = file.getFullPathName();
        EXPECT_EQ (ToolRun::of ({"soxi", "-r", path}, true).output.trim(), juce::String ((int)c.rate));
        EXPECT_EQ (ToolRun::of ({"soxi", "-c", path}, true).output.trim(), juce::String (c.channels));
        EXPECT_EQ (ToolRun::of ({"soxi", "-b", path}, true).output.trim(), juce::String (c.writtenBits));
        EXPECT_EQ (ToolRun::of ({"soxi", "-e", path}, true).output.trim(), c.soxEncoding);

        const auto info = ToolRun::of ({"sndfile-info", path});
        ASSERT_EQ (info.exitCode, 0) << info.output;
        const auto chunks = sndfileChunks (info.output);
        EXPECT_TRUE (chunks.contains ("fmt") && chunks.contains ("data")) << info.output;
        // JUNK is allowed because it is RIFF's filler chunk and carries no metadata.
        for (const auto& tag : chunks)
            EXPECT_TRUE (tag == "fmt" || tag == "data" || tag == "JUNK") << "metadata chunk " << tag;
        EXPECT_EQ (sndfileField (info.output, "Sample Rate"), juce::String ((int)c.rate));
        EXPECT_EQ (sndfileField (info.output, "Bit Width"), juce::String (c.writtenBits));
        // The field is compared by its ending, since the tool may print other text, such as the
        // numeric tag, before the format's name.
        EXPECT_TRUE (sndfileField (info.output, "Format").endsWith (c.sndfileFormat)) << info.output;
#endif
    }
}

TEST (WavFileWriter, FloatSamplesAreWrittenBitForBit)
{
    TempFolder folder;
    auto audio = tones (2, 3000, 48000.0);
    audio.setSample (0, 7, 1.0e-30f); // values a conversion would round away
    audio.setSample (1, 9, -0.123456789f);
    const auto file = folder.file ("float.wav");
    juce::String error;
    ASSERT_TRUE (writeWavFile (file, audio, 48000.0, 32, error)) << error;

    const auto wave = RiffWave::read (file);
    ASSERT_EQ (wave.data.size(), (size_t)3000 * 2 * 4);
    for (int i = 0; i < 3000; ++i)
        for (int c = 0; c < 2; ++c)
        {
            float stored = 0.0f;
            // Samples are interleaved with four bytes each, so channel 1 of frame 9 starts at byte
            // (9 * 2 + 1) * 4 = 76. The copy avoids reading a float through a byte pointer that
            // may not be aligned for it.
            std::memcpy (&stored, wave.data.data() + ((size_t)i * 2 + (size_t)c) * 4, 4);
            // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 are equal as numbers
            // but differ here.
            ASSERT_EQ (std::memcmp (&stored, audio.getReadPointer (c) + i, 4), 0) << "frame " << i;
        }

#if ! JUCE_WINDOWS
    // sox reads it back: the peak of the float file is the buffer's.
    const auto stat = ToolRun::of ({"sox", file.getFullPathName(), "-n", "stat"});
    ASSERT_EQ (stat.exitCode, 0) << stat.output;
    // Cuts the number out of the report: the text after the label, up to the end of that line.
    const auto maxLine = juce::StringArray::fromLines (stat.output).joinIntoString ("\n")
                             .fromFirstOccurrenceOf ("Maximum amplitude:", false, false).trim()
                             .upToFirstOccurrenceOf ("\n", false, false);
    // sox reports the largest positive sample, getMagnitude the largest absolute one. They agree
    // here because the 440 Hz tone reaches its positive peak exactly on a sample: at frame 900 it
    // is 440 * 900 / 48000 = 8.25 cycles in. The tolerance covers the rounding of the printed
    // decimals.
    EXPECT_NEAR (maxLine.getDoubleValue(), audio.getMagnitude (0, 3000), 1.0e-5) << stat.output;
#endif
}

// Each written sample is the nearest step to x + d, d the triangular dither on (-1, 1) steps.
// Silence (x = 0) shows the triangle's shape centred on zero: -1 and +1 an eighth of the time
// each, 0 three quarters of it; half a step (x = 0.5) gives 0 and +1 half of the time each.
struct DitherCase
{
    // Counted in steps of the bit depth under test, so one table serves both 16 and 24 bits.
    double offsetSteps;
    std::array<double, 3> expected; // shares of -1, 0, +1
};

// For silence, the sample becomes +1 when d exceeds half a step. That tail of the triangle has
// width 0.5 and height 0.5, so its area is 0.5 * 0.5 / 2 = 0.125, and the same holds for -1. At
// half a step the sum runs from -0.5 to 1.5, so the sign of d decides between 0 and +1.
constexpr std::array<DitherCase, 2> ditherCases{{
    {0.0, {0.125, 0.75, 0.125}},
    {0.5, {0.0, 0.5, 0.5}},
}};

TEST (WavFileWriter, DitherIsTriangularOfOneStep)
{
    TempFolder folder;
    for (const int bits : {16, 24})
        for (const auto& c : ditherCases)
        {
            SCOPED_TRACE (juce::String (bits) + " bits, offset " + juce::String (c.offsetSteps));
            juce::AudioBuffer<float> audio (2, 48000);
            // One step is 1 / 2^(bits - 1) of full scale, so half a step at 16 bits is 0.5 /
            // 32768. Being a power of two, it is held exactly by a float.
            const auto level = (float)(c.offsetSteps / (double)(1 << (bits - 1)));
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (audio.getWritePointer (ch), level, 48000);

            const auto file = folder.file ("dither.wav");
            juce::String error;
            ASSERT_TRUE (writeWavFile (file, audio, 48000.0, bits, error)) << error;
            const auto wave = RiffWave::read (file);
            ASSERT_EQ (wave.numSamples(), (size_t)96000);

            std::array<int, 3> counts{};
            for (size_t i = 0; i < wave.numSamples(); ++i)
            {
                const int v = wave.intSample (i);
                // Has to be an ASSERT, because v + 1 is the index into the three counters below
                // and a larger value would write outside them.
                ASSERT_LE (std::abs (v), 1) << "sample " << i;
                ++counts[(size_t)(v + 1)];
            }
            // With 96000 independent samples the standard error of a share is at most about
            // 0.0016, so 0.01 leaves roughly six of them as margin.
            for (size_t k = 0; k < 3; ++k)
                EXPECT_NEAR (counts[k] / 96000.0, c.expected[k], 0.01) << "value " << (int)k - 1;
        }
}

TEST (WavFileWriter, SameBufferWritesTheSameDitheredFile)
{
    TempFolder folder;
    const auto audio = tones (2, 10000, 44100.0);
    juce::String error;
    ASSERT_TRUE (writeWavFile (folder.file ("a.wav"), audio, 44100.0, 16, error));
    ASSERT_TRUE (writeWavFile (folder.file ("b.wav"), audio, 44100.0, 16, error));
    juce::MemoryBlock a, b;
    folder.file ("a.wav").loadFileAsData (a);
    folder.file ("b.wav").loadFileAsData (b);
    EXPECT_TRUE (a == b);

    // The dither is there: a 16-bit file of the tones differs from plain rounding somewhere.
    const auto wave = RiffWave::read (folder.file ("a.wav"));
    int differing = 0;
    // Frames are interleaved in stereo, so sample i * 2 is channel 0 of frame i. The comparison
    // counts as 0 or 1.
    for (int i = 0; i < 10000; ++i)
        differing += wave.intSample ((size_t)i * 2) != (int)std::lround (audio.getSample (0, i) * 32767.0f);
    EXPECT_GT (differing, 1000);
}

TEST (WavFileWriter, ReplacesAnExistingFileAndCreatesFolders)
{
    TempFolder folder;
    const auto file = folder.file ("new/deeper/take.wav");
    juce::String error;
    // The larger file goes first, with 8000 * 2 * 3 = 48000 bytes of sound. If the second write
    // reused the old file without replacing it, its header or length would show in the checks
    // below.
    ASSERT_TRUE (writeWavFile (file, tones (2, 8000, 44100.0), 44100.0, 24, error)) << error;
    ASSERT_TRUE (writeWavFile (file, tones (1, 100, 44100.0), 44100.0, 16, error)) << error;
    const auto wave = RiffWave::read (file);
    EXPECT_EQ (wave.channels, 1);
    EXPECT_EQ (wave.bitsPerSample, 16);
    EXPECT_EQ (wave.data.size(), (size_t)200);
    // take.wav itself is there, so the expected count of zero is about other files, such as a
    // temporary one left by the writer.
    EXPECT_EQ (test::filesBeside (file.getParentDirectory(), "take.wav").size(), 0);
}

TEST (WavFileWriter, FolderThatCannotBeMadeIsReported)
{
    TempFolder folder;
    // A plain file as a path component stops the folder from being made whatever rights the user
    // has, root included. The error must name the target's direct parent, not the blocker.
    folder.file ("blocker").replaceWithText ("a file where a folder should go");
    const auto file = folder.file ("blocker/sub/take.wav");
    juce::String error;
    EXPECT_FALSE (writeWavFile (file, tones (2, 100, 44100.0), 44100.0, 24, error));
    EXPECT_EQ (error, "Cannot create folder " + folder.file ("blocker/sub").getFullPathName());
}

// The user's old file survives a write that fails half-way or a replace that is refused, and
// no temporary file is left beside it.
TEST (WavFileWriter, FailedWriteLeavesTheOldFileIntact)
{
    TempFolder folder;
    const auto file = folder.file ("keep.wav");
    juce::String error;
    ASSERT_TRUE (writeWavFile (file, tones (2, 1000, 44100.0), 44100.0, 16, error));
    juce::MemoryBlock before;
    file.loadFileAsData (before);

    {
        // The object lives for this one call, so the reads and comparisons below run after it is
        // gone. The new sound would take 200000 * 2 * 4 = 1,600,000 bytes, far beyond the 64 KiB
        // given here.
        test::WriteFailure failure (file, 64 * 1024);
        EXPECT_FALSE (writeWavFile (file, tones (2, 200000, 44100.0), 44100.0, 32, error));
    }
#if JUCE_WINDOWS
    EXPECT_EQ (error, "Cannot write " + file.getFullPathName());
#else
    EXPECT_EQ (error, "Write failed.");
#endif
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_TRUE (before == after);
    // Joining the names makes a failure print which files were left over.
    EXPECT_EQ (test::filesBeside (folder.folder(), "keep.wav").joinIntoString (","), "");
}

TEST (WavFileWriter, FolderInTheTargetsPlaceIsNotReplaced)
{
    TempFolder folder;
    const auto target = folder.file ("taken.wav");
    target.createDirectory();
    // The file inside shows whether the folder survived: removing or replacing the folder would
    // take this text with it.
    target.getChildFile ("inside.txt").replaceWithText ("kept");
    juce::String error;
    EXPECT_FALSE (writeWavFile (target, tones (2, 100, 44100.0), 44100.0, 24, error));
    EXPECT_EQ (error, "Cannot write " + target.getFullPathName());
    EXPECT_EQ (target.getChildFile ("inside.txt").loadFileAsString(), "kept");
    EXPECT_EQ (test::filesBeside (folder.folder(), "taken.wav").size(), 0);
}

} // namespace
} // namespace tsr
