/*
 * Feeds broken, extreme and mislabelled files to AssetPool::loadJob and checks that the result is
 * the exact error sentence or a plausible asset. Some files are assembled by small builder
 * functions, which a table pairs with a Sentence value; sentence() turns that value into the full
 * text for the file at hand. Others are real files written by AudioFileFixtures, then patched or
 * cut. The bytes go to disk in a temporary folder first, because the loader takes a path and its
 * extension matters.
 */
#include "AudioFileFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#if JUCE_LINUX
#include <sys/resource.h>
#endif

namespace
{
using tsr::AssetPool;
using tsr::test::AudioFileFixtures;
using Bytes = std::vector<juce::uint8>;

// Builds RIFF and AIFF files byte by byte, so headers can say what real writers never would.
struct ByteWriter
{
    // Grows in call order. The methods return the writer itself, so a chain reads in the same
    // order as the fields lie in the file.
    Bytes bytes;

    // Copies exactly four characters without the terminating null, so a shorter tag must be padded
    // by the caller, as "fmt " is.
    ByteWriter& tag (const char* t)
    {
        bytes.insert (bytes.end(), t, t + 4);
        return *this;
    }
    // Lowest byte first, as RIFF stores numbers: 400 in four bytes becomes 90 01 00 00 in hex.
    // Bytes of the value beyond size are dropped.
    ByteWriter& le (juce::uint64 value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.push_back ((juce::uint8) (value >> (8 * i)));
        return *this;
    }
    // Highest byte first, as AIFF stores numbers: 400 in four bytes becomes 00 00 01 90 in hex.
    ByteWriter& be (juce::uint64 value, int size)
    {
        for (int i = size; --i >= 0;)
            bytes.push_back ((juce::uint8) (value >> (8 * i)));
        return *this;
    }
    ByteWriter& fill (size_t count, juce::uint8 value = 0)
    {
        bytes.insert (bytes.end(), count, value);
        return *this;
    }
};

// A 16-bit mono PCM format chunk.
ByteWriter& fmtChunk (ByteWriter& w, juce::uint32 rate)
{
    // The fields after the chunk size are format tag 1, one channel, rate, bytes per second, bytes
    // per frame and bits. Bytes per second is rate * 2, which still fits in 32 bits at the highest
    // rate used here, 0x7fffffff.
    return w.tag ("fmt ").le (16, 4).le (1, 2).le (1, 2).le (rate, 4).le (rate * 2, 4).le (2, 2).le (16, 2);
}

// The RIFF size follows the bytes really present, while the data chunk's size is whatever the
// caller claims, so the two can contradict each other. The 36 is 4 for "WAVE", 24 for the format
// chunk and 8 for the data chunk's header.
Bytes wav (juce::uint32 rate, juce::uint32 claimedDataBytes, size_t presentDataBytes)
{
    ByteWriter w;
    w.tag ("RIFF").le (36 + presentDataBytes, 4).tag ("WAVE");
    fmtChunk (w, rate).tag ("data").le (claimedDataBytes, 4).fill (presentDataBytes);
    return w.bytes;
}

Bytes wavClaimingBillionsOfFrames()
{
    // Claims 2,147,483,640 frames of two bytes where 400 bytes, or 200 frames, follow.
    return wav (44100, 0xfffffff0u, 400);
}
Bytes wavAtAbsurdRate()
{
    return wav (0x7fffffffu, 400, 400);
}
Bytes wavAtOneHertz()
{
    // 4000 bytes are 2000 frames, which at one frame per second last 2000 seconds. The file is
    // well formed, so it is refused for passing 1200 seconds and not as damaged.
    return wav (1, 4000, 4000);
}
Bytes wavAtRateZero()
{
    // Dividing a length by this rate to get seconds would divide by zero.
    return wav (0, 400, 400);
}
Bytes wavWithoutFrames()
{
    return wav (44100, 0, 0);
}
// The data chunk claims more than the RIFF size says the whole file holds: no file cut short
// looks like that.
Bytes wavDataPastItsRiff()
{
    // The RIFF size comes to 1036 while the data chunk alone claims 4000. A file of that length
    // that was cut would still have 4036 as its RIFF size.
    return wav (44100, 4000, 1000);
}

Bytes rf64ClaimingATerabyte()
{
    ByteWriter w;
    w.tag ("RF64").le (0xffffffffu, 4).tag ("WAVE");
    // In RF64 the 32-bit sizes are set to 0xffffffff and the real ones stand in this chunk: the
    // RIFF size, the data size and the frame count, eight bytes each, then an empty table. At two
    // bytes per frame, 2^40 bytes are 2^39 frames.
    w.tag ("ds64").le (28, 4).le (1ull << 40, 8).le (1ull << 40, 8).le (1ull << 39, 8).le (0, 4);
    fmtChunk (w, 44100).tag ("data").le (0xffffffffu, 4).fill (400);
    return w.bytes;
}

// Decoders allocate a metadata chunk's claimed size before reading it.
Bytes wavWithHugeMetadataChunk()
{
    ByteWriter w;
    // The RIFF size is kept above the metadata chunk's claim of nearly 2 GiB, so the two sizes do
    // not contradict each other; just 64 bytes of the chunk follow.
    w.tag ("RIFF").le (0x7ffffff0u, 4).tag ("WAVE").tag ("bext").le (0x7fffff00u, 4).fill (64);
    fmtChunk (w, 44100).tag ("data").le (400, 4).fill (400);
    return w.bytes;
}

// The FORM size is built from the sound bytes present, and the COMM and SSND chunks from those
// claimed. The 46 is 4 for "AIFF", 26 for COMM and 16 for the SSND header with its offset and
// block size. An instrument chunk is added when its claimed size is above zero, with 20 bytes
// behind it.
Bytes aiff (juce::uint32 claimedSoundBytes, size_t presentSoundBytes, juce::uint32 instrumentBytes = 0)
{
    ByteWriter w;
    w.tag ("FORM").be (46 + presentSoundBytes, 4).tag ("AIFF");
    // COMM: mono, frames, 16 bits, 44100 Hz as an 80-bit extended float.
    w.tag ("COMM").be (18, 4).be (1, 2).be (claimedSoundBytes / 2, 4).be (16, 2);
    // The exponent is stored with 16383 added, so 0x400e means 2^15. The mantissa's top 16 bits
    // are 0xac44, which is 44100, and its highest bit is set as the format requires.
    w.be (0x400e, 2).be (0xac44000000000000ull, 8);
    if (instrumentBytes > 0)
        w.tag ("INST").be (instrumentBytes, 4).fill (20);
    // The chunk size counts the two four-byte fields before the sound, hence the 8.
    w.tag ("SSND").be (claimedSoundBytes + 8, 4).be (0, 4).be (0, 4).fill (presentSoundBytes);
    return w.bytes;
}

Bytes aiffSoundPastItsForm()
{
    return aiff (4000, 1000);
}

// The sound data first, then a COMM chunk claiming 20 minutes at 768 kHz.
Bytes aiffClaimingMoreFramesThanItHolds()
{
    ByteWriter w;
    w.tag ("FORM").be (4 + 16 + 400 + 26, 4).tag ("AIFF");
    w.tag ("SSND").be (408, 4).be (0, 4).be (0, 4).fill (400);
    // 921,600,000 frames at 768 kHz last exactly 1200 seconds, so the claim breaks neither the
    // length nor the rate limit. What remains wrong is the sound: 400 bytes at four per stereo
    // frame are 100 frames.
    w.tag ("COMM").be (18, 4).be (2, 2).be (921'600'000, 4).be (16, 2);
    // Exponent 0x4012 stands for 2^19, four powers above the one where the top 16 bits read as a
    // whole number. So 0xbb80, or 48000, times 16 gives 768000.
    w.be (0x4012, 2).be (0xbb80000000000000ull, 8);
    return w.bytes;
}
Bytes aiffWithHugeInstrumentChunk()
{
    return aiff (400, 400, 0x7fffff00u);
}
Bytes noBytes()
{
    return {};
}
Bytes plainText()
{
    const juce::String text = "These are the liner notes, not a recording.";
    return {text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8()};
}

// The outcomes a load can fail with. The extension is judged apart from the content: the same text
// gives couldNotDecode as notes.wav and unsupported as notes.txt.
enum class Sentence
{
    notFound,
    unsupported,
    couldNotDecode,
    noAudio,
    tooLong,
    readError
};

// The error sentences, word for word, for a file at a path with a name and an extension.
juce::String sentence (Sentence kind, const juce::File& file)
{
    const auto name = file.getFileName();
    switch (kind)
    {
        case Sentence::notFound:
            return "File not found: " + file.getFullPathName();
        case Sentence::unsupported:
            // Without a dot, fromLastOccurrenceOf would return the whole name, so that case is
            // caught first: notes.txt gives "(.txt)" and notes gives "()".
            return "Unsupported format (" +
                   (name.containsChar ('.') ? name.fromLastOccurrenceOf (".", true, false) : "") +
                   "). Use WAV, AIFF, FLAC, MP3 or OGG.";
        case Sentence::couldNotDecode:
            return "Could not decode " + name + " (damaged or unsupported encoding).";
        case Sentence::noAudio:
            return name + " contains no audio.";
        case Sentence::tooLong:
            return name + " is longer than 20 minutes.";
        case Sentence::readError:
            return "Read error in " + name;
    }
    // Reached by no value of the enum. The switch has no default, so a compiler can warn when a
    // new value lacks its sentence.
    return {};
}

struct ByteCase
{
    const char* fileName;
    // A pointer to the builder keeps the table constexpr; the bytes are made when the case runs.
    Bytes (*build)();
    Sentence expected;
};

// The notes rows share one text and differ by extension alone, which shows which extensions reach
// a decoder. Opus is among them although the unsupported sentence does not list it.
constexpr std::array byteCases{
    ByteCase{"billions.wav", wavClaimingBillionsOfFrames, Sentence::couldNotDecode},
    ByteCase{"terabyte.wav", rf64ClaimingATerabyte, Sentence::couldNotDecode},
    ByteCase{"metadata.wav", wavWithHugeMetadataChunk, Sentence::couldNotDecode},
    ByteCase{"instrument.aiff", aiffWithHugeInstrumentChunk, Sentence::couldNotDecode},
    ByteCase{"absurd rate.wav", wavAtAbsurdRate, Sentence::couldNotDecode},
    ByteCase{"rate zero.wav", wavAtRateZero, Sentence::couldNotDecode},
    ByteCase{"one hertz.wav", wavAtOneHertz, Sentence::tooLong},
    ByteCase{"no frames.wav", wavWithoutFrames, Sentence::noAudio},
    ByteCase{"data past riff.wav", wavDataPastItsRiff, Sentence::couldNotDecode},
    ByteCase{"sound past form.aiff", aiffSoundPastItsForm, Sentence::couldNotDecode},
    ByteCase{"sound first.aiff", aiffClaimingMoreFramesThanItHolds, Sentence::couldNotDecode},
    ByteCase{"zero bytes.wav", noBytes, Sentence::couldNotDecode},
    ByteCase{"notes.wav", plainText, Sentence::couldNotDecode},
    ByteCase{"notes.aif", plainText, Sentence::couldNotDecode},
    ByteCase{"notes.flac", plainText, Sentence::couldNotDecode},
    ByteCase{"notes.ogg", plainText, Sentence::couldNotDecode},
    ByteCase{"notes.mp3", plainText, Sentence::couldNotDecode},
    ByteCase{"notes.opus", plainText, Sentence::couldNotDecode},
    ByteCase{"notes.txt", plainText, Sentence::unsupported},
    ByteCase{"notes", plainText, Sentence::unsupported},
};

// On Linux ru_maxrss is the process's highest resident size so far, in kilobytes, and it does not
// fall when memory is freed. Elsewhere the zero makes the growth check pass without measuring.
long peakResidentKilobytes()
{
#if JUCE_LINUX
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return 0;
#endif
}

TEST (AssetLoadErrors, DamagedAndHostileFilesGiveTheirSentenceWithoutAllocatingWhatTheyClaim)
{
    tsr::test::TempFolder folder;
    const auto peakBefore = peakResidentKilobytes();

    for (const auto& testCase : byteCases)
    {
        const auto file = folder.file (testCase.fileName);
        AudioFileFixtures::writeBytes (file, testCase.build());
        const auto result = AssetPool::loadJob (file);
        EXPECT_EQ (result.error, sentence (testCase.expected, file));
        EXPECT_EQ (result.asset, nullptr) << testCase.fileName;
    }

    // Because the peak never falls, one check after the loop covers all the cases, including
    // memory already released. The bound is 64 MiB, while the oversized chunks claim about 2 GiB
    // and more.
    EXPECT_LT (peakResidentKilobytes() - peakBefore, 64 * 1024);
}

TEST (AssetLoadErrors, PathsThatNameNoFileAreNotFound)
{
    tsr::test::TempFolder folder;
    const auto directory = folder.file ("drums.wav");
    ASSERT_TRUE (directory.createDirectory());

    // The three are an empty path, a missing file, and a folder whose name ends in .wav, which
    // exists but is no file.
    for (const auto& file : {juce::File(), folder.file ("missing.wav"), directory})
        EXPECT_EQ (AssetPool::loadJob (file).error, sentence (Sentence::notFound, file));
    // Spelled out so that the empty path is also checked without the help of sentence().
    EXPECT_EQ (AssetPool::loadJob (juce::File()).error, "File not found: ");
}

TEST (AssetLoadErrors, AFileThatCannotBeReadIsNotDecoded)
{
#if JUCE_LINUX
    // Opens, but every read fails, even for root (who may read any file whatever its mode).
    tsr::test::TempFolder folder;
    const auto file = folder.file ("unreadable.wav");
    // The link's .wav name takes it past the extension check. Reads from the start of the
    // process's own memory fail, since nothing is mapped at address zero.
    ASSERT_TRUE (juce::File ("/proc/self/mem").createSymbolicLink (file, true));
    EXPECT_EQ (AssetPool::loadJob (file).error, sentence (Sentence::couldNotDecode, file));
#else
    GTEST_SKIP() << "needs Linux's /proc/self/mem, a file whose reads fail";
#endif
}

// 8 kHz mono: 1200 seconds are 9,600,000 frames. The limit is inclusive.
TEST (AssetLoadErrors, TwentyMinutesLoadAndOneFrameMoreDoesNot)
{
    tsr::test::TempFolder folder;
    constexpr std::array lengths{std::pair{9'600'000, true}, std::pair{9'600'001, false}};

    for (const auto& [frames, loads] : lengths)
    {
        const auto file = folder.file ("frames" + juce::String (frames) + ".wav");
        ByteWriter w;
        w.tag ("RIFF").le (36 + (juce::uint64)frames, 4).tag ("WAVE");
        // Eight-bit mono, so one byte is one frame and the RIFF and data sizes can use the frame
        // count directly. fmtChunk cannot serve here, as it describes 16 bits.
        w.tag ("fmt ").le (16, 4).le (1, 2).le (1, 2).le (8000, 4).le (8000, 4).le (1, 2).le (8, 2);
        // Eight-bit WAV samples are unsigned, so silence is 0x80 and not zero.
        w.tag ("data").le ((juce::uint64)frames, 4).fill ((size_t)frames, 0x80);
        AudioFileFixtures::writeBytes (file, w.bytes);

        const auto result = AssetPool::loadJob (file);
        if (loads)
        {
            ASSERT_EQ (result.error, "");
            EXPECT_EQ (result.asset->length, frames);
            EXPECT_EQ (result.asset->sampleRate, 8000.0);
        }
        else
        {
            EXPECT_EQ (result.error, sentence (Sentence::tooLong, file));
        }
    }
}

TEST (AssetLoadErrors, SamplesOutsideSixtyFourAndNotANumberBecomeSilence)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Pairs of the sample written and the sample expected back. The limit itself is already
    // silenced, 64.0 giving 0, while 63.9 passes unchanged, well above full scale as it is.
    constexpr std::array values{std::pair{64.0f, 0.0f},    std::pair{-64.0f, 0.0f},  std::pair{nan, 0.0f},
                                std::pair{infinity, 0.0f}, std::pair{1.0e30f, 0.0f}, std::pair{63.9f, 63.9f},
                                std::pair{-63.9f, -63.9f}, std::pair{0.5f, 0.5f}};

    tsr::test::TempFolder folder;
    const auto file = folder.file ("wild.wav");
    juce::AudioBuffer<float> audio (1, (int)values.size());
    for (size_t i = 0; i < values.size(); ++i)
        audio.setSample (0, (int)i, values[i].first);
    // A 32-bit file stores floats, so NaN, infinity and values above 1 reach the loader as they
    // are; an integer format could not hold them.
    AudioFileFixtures::write (file, audio, 44100.0, 32);

    const auto result = AssetPool::loadJob (file);
    ASSERT_EQ (result.error, "");
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ (result.asset->channelData (0)[i], values[i].second) << "sample " << i;
}

// Compressed headers are edited so they claim what the stream behind them does not hold.
//   STREAMINFO, from byte 18: 20 bits rate | 3 bits channels − 1 | 5 bits bits − 1 | 36 bits frames
void patchFlacStreamInfo (Bytes& bytes, juce::uint64 rate, juce::uint64 frames)
{
    // Gathers eight bytes, highest first, into one number, so fields that do not end on byte
    // boundaries can be changed by shifts. Byte 18 is 4 for the marker, 4 for the block header and
    // 10 for the block and frame sizes.
    juce::uint64 packed = 0;
    for (int i = 0; i < 8; ++i)
        packed = (packed << 8) | bytes[18 + (size_t)i];
    // Channels and bits, eight bits together, are kept as they were, so the claim alters just the
    // rate and the length. The rate must fit in 20 bits and the frame count in 36, or they would
    // spill into their neighbours.
    const auto shape = (packed >> 36) & 0xff;
    packed = (rate << 44) | (shape << 36) | frames;
    for (int i = 0; i < 8; ++i)
        bytes[18 + (size_t)i] = (juce::uint8) (packed >> (8 * (7 - i)));
}

TEST (AssetLoadErrors, CompressedHeadersThatPromiseTooMuchAreRefused)
{
    tsr::test::TempFolder folder;
    const auto source = folder.file ("source.flac");
    AudioFileFixtures::write (source, AudioFileFixtures::tones (2, 4410, 44100.0), 44100.0, 16);
    const auto original = AudioFileFixtures::readBytes (source);
    // The patch uses fixed offsets, which hold when the stream marker is at the very start of the
    // file.
    ASSERT_EQ (juce::String::fromUTF8 ((const char*)original.data(), 4), "fLaC");

    struct FlacClaim
    {
        const char* fileName;
        juce::uint64 rate, frames;
        Sentence expected;
    };
    // At 44100 Hz, 52,920,000 frames last exactly 1200 seconds, which is allowed, so that file
    // fails later, when its stream runs out. 158,760,000 frames are 3600 seconds and are refused
    // for length. A rate of 1,000,000 still fits the 20-bit field, whose largest value is
    // 1,048,575.
    constexpr std::array claims{
        FlacClaim{"twenty minutes.flac", 44100, 52'920'000,
                  Sentence::readError}, // more than its stream holds
        FlacClaim{"absurd rate.flac", 1000000, 4410, Sentence::couldNotDecode},
        FlacClaim{"an hour.flac", 44100, 158'760'000, Sentence::tooLong},
    };
    for (const auto& claim : claims)
    {
        auto bytes = original;
        patchFlacStreamInfo (bytes, claim.rate, claim.frames);
        const auto file = folder.file (claim.fileName);
        AudioFileFixtures::writeBytes (file, bytes);
        EXPECT_EQ (AssetPool::loadJob (file).error, sentence (claim.expected, file));
    }

    // A FLAC cut in half still states the length of the whole.
    const auto cutFlac = folder.file ("cut.flac");
    AudioFileFixtures::writeBytes (
        cutFlac, Bytes (original.begin(), original.begin() + (std::ptrdiff_t)original.size() / 2));
    EXPECT_EQ (AssetPool::loadJob (cutFlac).error, sentence (Sentence::readError, cutFlac));

#if JUCE_WINDOWS
    // The skip ends the test at once, so it stands after the FLAC checks, which run on every
    // platform.
    GTEST_SKIP() << "lame is a Debian package: the cut MP3 is checked on Linux";
#else
    // An MP3 cut in half still carries the frame count of the whole in its first frame.
    const auto mp3 = folder.file ("whole.mp3");
    // encode returns an error text, empty on success.
    ASSERT_EQ (AudioFileFixtures::encode (mp3, AudioFileFixtures::tones (2, 44100, 44100.0), 44100.0), "");
    auto bytes = AudioFileFixtures::readBytes (mp3);
    bytes.resize (bytes.size() / 2);
    const auto cut = folder.file ("cut.mp3");
    AudioFileFixtures::writeBytes (cut, bytes);
    EXPECT_EQ (AssetPool::loadJob (cut).error, sentence (Sentence::readError, cut));
#endif
}

// Every prefix of a small file of each format, and every header byte set to 0x00 and to 0xFF:
// an error sentence of the table or a plausible asset (from a cut WAV or AIFF, no more frames
// than the prefix holds), never a crash or a hang.
TEST (AssetLoadErrors, BrokenFilesByteByByteGiveASentenceOrAPlausibleSample)
{
    tsr::test::TempFolder folder;
    const auto tone = AudioFileFixtures::tones (2, 2000, 8000.0);
    std::vector<juce::File> sources;
    for (const auto* name : {"small.wav", "small.aiff", "small.flac", "small.ogg"})
    {
        sources.push_back (folder.file (name));
        AudioFileFixtures::write (sources.back(), tone, 8000.0);
    }
#if !JUCE_WINDOWS
    for (const auto* name : {"small.mp3", "small.opus"})
    {
        sources.push_back (folder.file (name));
        ASSERT_EQ (
            AudioFileFixtures::encode (sources.back(), AudioFileFixtures::tones (2, 4800, 48000.0), 48000.0),
            "");
    }
#endif

    for (const auto& source : sources)
    {
        SCOPED_TRACE (source.getFileName());
        const auto original = AudioFileFixtures::readBytes (source);
        const auto pcm = source.hasFileExtension ("wav;aiff");
        // One file is overwritten for each variant and keeps the source's extension, because the
        // loader judges by it.
        const auto broken = folder.file ("broken" + source.getFileExtension());

        // A file cut short loads the whole frames it holds (16-bit stereo: 4 bytes each), never more.
        auto check = [&] (const Bytes& bytes, juce::int64 mostFrames)
        {
            AudioFileFixtures::writeBytes (broken, bytes);
            const auto result = AssetPool::loadJob (broken);
            if (result.asset == nullptr)
            {
                // notFound and unsupported are left out: the file exists and its extension is a
                // known one, so either would be an error here.
                const std::array allowed{
                    sentence (Sentence::couldNotDecode, broken), sentence (Sentence::noAudio, broken),
                    sentence (Sentence::tooLong, broken), sentence (Sentence::readError, broken)};
                EXPECT_NE (std::find (allowed.begin(), allowed.end(), result.error), allowed.end())
                    << result.error;
                return;
            }
            // A negative limit means no bound is checked. For WAV and AIFF prefixes it is the size
            // divided by four, so 100 bytes allow at most 25 frames; the header is counted as if
            // it were sound, which makes this an upper bound and not the exact number.
            if (mostFrames >= 0)
            {
                EXPECT_LE (result.asset->length, mostFrames) << bytes.size() << " bytes";
            }
            EXPECT_EQ (result.error, "");
            EXPECT_LE (result.asset->numChannels, 2);
            EXPECT_LE (result.asset->sampleRate, 768000.0);
            EXPECT_LE (result.asset->length / result.asset->sampleRate, 1200.0);
        };

        // Past the header a WAV or AIFF prefix only holds more frames, and each one that loads
        // is analysed: there every 61st byte does.
        for (size_t size = 0; size < original.size(); size += pcm && size >= 128 ? 61 : 1)
            check (Bytes (original.begin(), original.begin() + (std::ptrdiff_t)size),
                   pcm ? (juce::int64)size / 4 : -1);

        // Altered headers get no frame bound, because a changed channel or bit count changes how
        // many frames the same bytes make.
        for (size_t i = 0; i < std::min<size_t> (original.size(), 96); ++i)
        {
            for (const juce::uint8 value : {0x00, 0xff})
            {
                // A fresh copy each time, so exactly one byte is overwritten per variant and
                // changes do not add up.
                auto bytes = original;
                bytes[i] = value;
                check (bytes, -1);
            }
        }
    }
}

} // namespace
