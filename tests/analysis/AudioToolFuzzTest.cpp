#include "AnalyseTool.h"
#include "TestSignals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <vector>

namespace tsr
{
namespace
{
// Every tool that reads audio gets the 700 KB WAV of a drum loop with its header spoiled: cut
// short, one header byte at a time set to 0x00 or 0xFF, and sizes that claim up to gigabytes.
//
//   RIFF <size> WAVE | fmt  <16> <format> <channels> <rate> ... <bits> | data <size> frames ...
//   0    4           | 12   16   20       22         24          34     | 36   40     44
//
// Run under a limit of 1 GB of address space, each run must end with the tool's report or with
// one of the loader's sentences: never a crash, never an allocation failure that escapes.
constexpr const char* memoryLimit = "--as=1073741824";

struct Claim
{
    int offset;
    int bytes;
    juce::uint32 value;
};

// Sizes and formats no writer puts there. The last pair is a recording cut short whose header
// was written for nearly 4 GB: it loads the frames it holds.
constexpr std::array claims{
    Claim{40, 4, 0xfffffff0u}, Claim{40, 4, 0xffffffffu}, Claim{40, 4, 0x7fffffffu}, Claim{40, 4, 0u},
    Claim{4, 4, 0u},           Claim{4, 4, 0xffffffffu},  Claim{4, 4, 0x7fffffffu},  Claim{16, 4, 0xffffff00u},
    Claim{22, 2, 0xffffu},     Claim{24, 4, 0xffffffffu}, Claim{34, 2, 0xffffu},     Claim{4, 4, 0xffffff24u},
};

struct Mutation
{
    juce::String what;
    juce::MemoryBlock bytes;
};

void patch (juce::MemoryBlock& bytes, const Claim& claim)
{
    for (int i = 0; i < claim.bytes; ++i)
        static_cast<juce::uint8*> (bytes.getData())[claim.offset + i] = (juce::uint8) (claim.value >> (8 * i));
}

std::vector<Mutation> sizeClaims (const juce::MemoryBlock& wav)
{
    std::vector<Mutation> mutations;
    for (const auto& claim : claims)
    {
        auto bytes = wav;
        patch (bytes, claim);
        if (claim.value == 0xffffff24u) // with a data size to match
            patch (bytes, {40, 4, 0xffffff00u});
        mutations.push_back ({"byte " + juce::String (claim.offset) + " = " + juce::String::toHexString ((int)claim.value),
                              bytes});
    }
    for (const size_t length : {0, 3, 4, 11, 12, 20, 36, 43, 44, 45, 1000, 400000})
        mutations.push_back ({"cut to " + juce::String ((int)length), juce::MemoryBlock (wav.getData(), length)});
    return mutations;
}

std::vector<Mutation> spoiledHeaderBytes (const juce::MemoryBlock& wav)
{
    std::vector<Mutation> mutations;
    for (int at = 0; at < 44; ++at)
        for (const juce::uint32 value : {0x00u, 0xffu})
        {
            auto bytes = wav;
            patch (bytes, {at, 1, value});
            mutations.push_back ({"byte " + juce::String (at) + " = " + juce::String ((int)value), bytes});
        }
    return mutations;
}

// 16-bit stereo at 44.1 kHz behind the plain 44-byte header drawn above.
juce::MemoryBlock canonicalWav (const juce::AudioBuffer<float>& audio)
{
    const auto frames = audio.getNumSamples();
    const auto dataBytes = (juce::uint32)frames * 4;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int)(36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (2);
    out.writeInt (44100);
    out.writeInt (44100 * 4);
    out.writeShort (4);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int)dataBytes);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            out.writeShort ((short)juce::roundToInt (juce::jlimit (-1.0f, 1.0f, audio.getSample (c, i)) * 32767.0f));
    return out.getMemoryBlock();
}

class AudioToolFuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto* name : {"tsr_analyse", "tsr_fx"})
            ASSERT_TRUE (test::toolFile (name).existsAsFile()) << "build " << name << " first";
        wavBytes = canonicalWav (test::TestSignals::clickLoop (120.0, 8, 44100.0, 2));
        ASSERT_GT (wavBytes.getSize(), 700000u);

#if JUCE_WINDOWS
        std::cout << "[   NOTE   ] no memory limit under wine: the tools run unlimited\n";
#else
        ASSERT_TRUE (juce::File ("/usr/bin/prlimit").existsAsFile()) << "prlimit (util-linux) is missing";
        limit = {"/usr/bin/prlimit", memoryLimit};
#endif
    }

    // The tool's exit code and output for the broken file, run under the memory limit.
    juce::String run (const juce::StringArray& toolAndArguments) const
    {
        auto command = limit;
        command.addArray (toolAndArguments);
        return test::exitCodeAndOutput (command).trimEnd();
    }

    // The sentences a damaged WAV may be refused with, word for word.
    juce::StringArray refusals() const
    {
        const auto name = broken.getFileName();
        return {"Could not decode " + name + " (damaged or unsupported encoding).", name + " contains no audio.",
                name + " is longer than 20 minutes.", "Read error in " + name};
    }

    void writeBroken (const Mutation& mutation) const
    {
        broken.deleteFile();
        juce::FileOutputStream (broken).write (mutation.bytes.getData(), mutation.bytes.getSize());
    }

    void expectAnalysisOrRefusal (const Mutation& mutation) const
    {
        writeBroken (mutation);
        const auto output = run ({test::analyseToolFile().getFullPathName(), broken.getFullPathName()});
        const auto reported = output.startsWith ("0\n") && output.contains ("\ntransients ");
        const auto refused = output.startsWith ("1\n") && refusals().contains (output.substring (2));
        EXPECT_TRUE (reported || refused) << mutation.what << ": " << output;
    }

    void expectEffectOrRefusal (const Mutation& mutation) const
    {
        writeBroken (mutation);
        const auto out = temp.file ("out.wav");
        out.deleteFile();
        const auto output = run ({test::toolFile ("tsr_fx").getFullPathName(), "--in", broken.getFullPathName(),
                                  "--out", out.getFullPathName(), "--module", "eq"});
        const auto written = output == "0" && out.existsAsFile();
        const auto refused = output.startsWith ("2\ntsr_fx: ") && refusals().contains (output.substring (10));
        EXPECT_TRUE (written || refused) << mutation.what << ": " << output;
    }

    test::TempFolder temp;
    juce::File broken = temp.file ("broken.wav");
    juce::MemoryBlock wavBytes;
    juce::StringArray limit;
};

TEST_F (AudioToolFuzz, TheAnalyserReportsOrRefusesEveryBrokenFile)
{
    for (const auto& mutation : sizeClaims (wavBytes))
        expectAnalysisOrRefusal (mutation);
    for (const auto& mutation : spoiledHeaderBytes (wavBytes))
        expectAnalysisOrRefusal (mutation);
}

TEST_F (AudioToolFuzz, TheEffectToolProcessesOrRefusesEveryBrokenFile)
{
    for (const auto& mutation : sizeClaims (wavBytes))
        expectEffectOrRefusal (mutation);
}

// The data chunk of a 700 KB file claims 4 GB: refused at once, with the sentence.
TEST_F (AudioToolFuzz, AHugeDataClaimIsRefusedWithTheLoadersSentence)
{
    auto bytes = wavBytes;
    patch (bytes, claims[0]);
    writeBroken ({"4 GB claim", bytes});
    EXPECT_EQ (run ({test::analyseToolFile().getFullPathName(), broken.getFullPathName()}),
               "1\n" + refusals()[0]);
}

} // namespace
} // namespace tsr
