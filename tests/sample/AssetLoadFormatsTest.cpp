/*
 * Synthesises files of known tones, decodes them and compares the audio that comes back with what
 * went in. The format test loads through an AssetPool and waits for its callback, the channel test
 * calls the load job directly, and the seek test drives the format readers without a pool.
 * Lossless decodes are compared with the source frame by frame, while lossy ones are judged by
 * frequency, level and alignment.
 */
#include "AudioFileFixtures.h"
#include "engine/sample/FlacAudioFormat.h"
#include "engine/sample/OpusAudioFormat.h"
#include "engine/sample/VorbisAudioFormat.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using tsr::AssetPool;
using tsr::test::AudioFileFixtures;

// One second of 440 Hz left and 660 Hz right, written in every format the pool reads and
// decoded through the pool's loader threads.
struct FormatCase
{
    const char* fileName;
    double rate;
    int bits; // for JUCE's writers; 0 for the outside encoders
    bool lossless;
    int extraFrames; // frames a lossy encoder may add (MP3 keeps its encoder delay and padding)
};

// The upper-case name checks that the extension is matched whatever its case. Opus is written at
// 48 kHz, the codec's own full rate, so the decoded rate can equal the written one.
constexpr std::array formatCases{
    FormatCase{"tone16.wav", 44100.0, 16, true, 0}, FormatCase{"tone24.wav", 44100.0, 24, true, 0},
    FormatCase{"tone32.wav", 44100.0, 32, true, 0}, FormatCase{"tone.aiff", 44100.0, 16, true, 0},
    FormatCase{"tone.aif", 22050.0, 24, true, 0},   FormatCase{"tone.flac", 44100.0, 24, true, 0},
    FormatCase{"tone.ogg", 44100.0, 16, false, 0},  FormatCase{"tone.mp3", 44100.0, 0, false, 4 * 1152},
    FormatCase{"tone.opus", 48000.0, 0, false, 0},  FormatCase{"TONE.WAV", 44100.0, 16, true, 0},
};

// Zero crossings per second over the middle half of a channel: twice the tone's frequency.
double measuredFrequency (const tsr::SampleAsset& asset, int channel)
{
    const auto* data = asset.channelData (channel);
    // The outer quarters are left out so that padding at the ends does not count: 4608 extra MP3
    // frames are well under a quarter of the file.
    const int from = asset.length / 4, to = 3 * asset.length / 4;
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        if ((data[i - 1] < 0.0f) != (data[i] < 0.0f))
            ++crossings;
    // Two crossings make one cycle. For 44100 frames the span is 22050, half a second, in which
    // 440 Hz crosses about 440 times: 440 * 44100 / (2 * 22050) = 440.
    return crossings * asset.sampleRate / (2.0 * (to - from));
}

// Root mean square over the same middle half as measuredFrequency, summed in double so that
// thousands of small squares keep their precision.
double rms (const tsr::SampleAsset& asset, int channel)
{
    const auto* data = asset.channelData (channel);
    double sum = 0.0;
    for (int i = asset.length / 4; i < 3 * asset.length / 4; ++i)
        sum += (double)data[i] * data[i];
    return std::sqrt (sum / (asset.length / 2));
}

TEST (AssetLoadFormats, EveryFormatDecodesToTheToneItWasMadeOf)
{
    tsr::test::TempFolder folder;
    AssetPool pool;

    for (const auto& format : formatCases)
    {
        SCOPED_TRACE (format.fileName);
        const auto file = folder.file (format.fileName);
        const auto frames = (int)format.rate;
        const auto source = AudioFileFixtures::tones (2, frames, format.rate);
        if (format.bits > 0)
        {
            AudioFileFixtures::write (file, source, format.rate, format.bits);
        }
        else
        {
#if JUCE_WINDOWS
            continue; // lame and opusenc are Debian packages; the Linux build covers these formats
#else
            // encode returns the reason for a failure, so a missing encoder fails the test with
            // that text instead of a puzzling decode error later.
            ASSERT_EQ (AudioFileFixtures::encode (file, source, format.rate), "");
#endif
        }

        // load gives up after 30 seconds and then returns a result nobody filled in, whose error
        // is empty. The null check below is what catches a timeout.
        const auto result = AudioFileFixtures::load (pool, file);
        ASSERT_EQ (result.error, "");
        ASSERT_NE (result.asset, nullptr);
        const auto& asset = *result.asset;
        EXPECT_EQ (asset.numChannels, 2);
        EXPECT_EQ (asset.sampleRate, format.rate);
        EXPECT_EQ (asset.name, file.getFileNameWithoutExtension());
        EXPECT_EQ (asset.file, file);
        EXPECT_GE (asset.length, frames);
        EXPECT_LE (asset.length, frames + format.extraFrames);
        // The cache must hand out the very object the callback received, not an equal copy.
        EXPECT_EQ (pool.findCached (file), result.asset);

        for (int c = 0; c < 2; ++c)
        {
            // Over half a second one crossing is worth 1 Hz, so 2 Hz forgives a miscount of two at
            // the edges. Swapped channels would be 220 Hz off.
            EXPECT_NEAR (measuredFrequency (asset, c), AudioFileFixtures::toneHz (c), 2.0) << "channel " << c;
            EXPECT_NEAR (rms (asset, c), 0.5 / std::sqrt (2.0), 0.03) << "channel " << c;
        }

        if (format.lossless)
        {
            EXPECT_EQ (asset.bitsPerSample, format.bits);
            // One quantisation step with a little room: 1.01 / 32768 at 16 bits. 32 bits needs its
            // own value because 1 << 31 does not fit a positive int.
            const auto step = format.bits == 32 ? 1.0e-6f : 1.01f / (float)(1 << (format.bits - 1));
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < frames; i += 37)
                    ASSERT_NEAR (asset.channelData (c)[i], source.getSample (c, i), step) << "channel " << c;
        }
    }
}

// A three-channel file keeps its first two channels; a mono file stays mono.
TEST (AssetLoadFormats, KeepsAtMostTheFirstTwoChannels)
{
    tsr::test::TempFolder folder;
    // Pairs of channels written and channels expected back.
    constexpr std::array channelCases{std::pair{3, 2}, std::pair{1, 1}};

    for (const auto& [written, kept] : channelCases)
    {
        const auto file = folder.file ("channels" + juce::String (written) + ".wav");
        const auto source = AudioFileFixtures::tones (written, 8000, 8000.0);
        AudioFileFixtures::write (file, source, 8000.0, 32);

        // Runs the decode on the test's own thread, so neither a pool nor a message loop is
        // needed.
        const auto result = AssetPool::loadJob (file);
        ASSERT_EQ (result.error, "");
        EXPECT_EQ (result.asset->numChannels, kept);
        for (int c = 0; c < kept; ++c)
            for (int i = 0; i < 8000; i += 101)
                ASSERT_EQ (result.asset->channelData (c)[i], source.getSample (c, i));
    }
}

// Out-of-order reads seek; what they return must be what a read from the start finds there.
// Lossy decoders restart from a seek point with a fresh state, so for them the frames need only
// line up: the read matches the continuous decode best without a shift.
TEST (AssetLoadFormats, CompressedReadersSeekToTheFrameAsked)
{
    tsr::test::TempFolder folder;
    const auto source = AudioFileFixtures::tones (2, 48000, 48000.0);
    // Filled with emplace_back because an initializer list would have to copy the unique_ptrs.
    std::vector<std::pair<const char*, std::unique_ptr<juce::AudioFormat>>> cases;
    cases.emplace_back ("seek.flac", std::make_unique<tsr::FlacAudioFormat>());
    cases.emplace_back ("seek.ogg", std::make_unique<tsr::VorbisAudioFormat>());
#if !JUCE_WINDOWS
    cases.emplace_back ("seek.opus", std::make_unique<tsr::OpusAudioFormat>());
#endif

    for (const auto& [fileName, format] : cases)
    {
        SCOPED_TRACE (fileName);
        const auto file = folder.file (fileName);
        if (file.hasFileExtension ("opus"))
        {
            ASSERT_EQ (AudioFileFixtures::encode (file, source, 48000.0), "");
        }
        else
        {
            AudioFileFixtures::write (file, source, 48000.0);
        }

        // The raw stream passes to createReaderFor; true makes it delete the stream if opening
        // fails.
        std::unique_ptr<juce::AudioFormatReader> reader (
            format->createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        const auto length = (int)reader->lengthInSamples;
        constexpr int partLength = 1000, widestShift = 3;
        juce::AudioBuffer<float> whole (2, length), part (2, partLength);
        ASSERT_TRUE (reader->read (&whole, 0, length, 0, true, true));

        // The starts jump to the middle, back, then near the end, so reads go both ways. The last
        // one leaves room for the widest shift: with 48000 frames it is 46997, and 46997 + 999 + 3
        // is frame 47999.
        for (const auto start : {length / 2, 1000, length - partLength - widestShift})
        {
            ASSERT_TRUE (reader->read (&part, 0, partLength, start, true, true));
            // Squared difference between the part and the continuous decode moved by shift frames;
            // zero means identical.
            auto error = [&] (int shift)
            {
                double sum = 0.0;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < partLength; ++i)
                        sum += std::pow (part.getSample (c, i) - whole.getSample (c, start + i + shift), 2.0);
                return sum;
            };
            if (file.hasFileExtension ("flac"))
            {
                EXPECT_EQ (error (0), 0.0) << "from frame " << start;
            }
            // The tones' periods are about 109 and 73 frames, so within three frames either way
            // there is a single best alignment and an off-by-one seek shows up as a smaller error
            // at another shift.
            for (int shift = -widestShift; shift <= widestShift; ++shift)
            {
                if (shift != 0)
                {
                    EXPECT_LT (error (0), error (shift)) << "from frame " << start << ", shift " << shift;
                }
            }
        }
    }
}

} // namespace
