#include "RenderTool.h"

#include <array>
#include <cstring>
#include <iostream>
#include <vector>

namespace tsr::test::render
{
namespace
{

// The render tool reads two kinds of outside file besides samples (which the loader's own
// fuzz tests cover): Standard MIDI Files and step patterns. A small MIDI file is spoiled byte
// by byte and cut at every length:
//
//   MThd <6> <type> <tracks> <division> | MTrk <size> <delta> <event> ... <delta> FF 2F 00
//   0    4   8      10       12         | 14   18     22 ...
//
// Each run must end with a written WAV or with one of the tool's sentences for a MIDI file it
// cannot play, exit code 1: never a crash, never a hang, never a silent failure. A spoiled
// delta time may stretch the file to many minutes, so the renders run at 8 kHz.
constexpr std::array midiRefusals{"is not a Standard MIDI File, or it is damaged.", "has no valid time division.",
                                  "plays for longer than 20 minutes."};

class RenderToolFuzz : public RenderToolFixture
{
protected:
    void SetUp() override
    {
        RenderToolFixture::SetUp();
        sample = writeHit ("hit.wav", 440.0, 0.05);
        constexpr std::array<Hit, 3> hits{{{1, 0, 100}, {481, 1, 80}, {961, 0, 127}}};
        const auto file = writeMidi ("good.mid", hits);
        ASSERT_TRUE (file.loadFileAsData (midiBytes));
        ASSERT_GT (midiBytes.getSize(), 40u);

#if JUCE_WINDOWS || defined(__SANITIZE_THREAD__)
        std::cout << "[   NOTE   ] no memory limit here: the tool runs unlimited\n";
#else
        ASSERT_TRUE (juce::File ("/usr/bin/prlimit").existsAsFile()) << "prlimit (util-linux) is missing";
#endif
    }

    /** Renders the spoiled MIDI file and expects a WAV or a refusal. */
    void expectRenderOrRefusal (const juce::String& what, const juce::MemoryBlock& bytes)
    {
        broken.deleteFile();
        juce::FileOutputStream (broken).write (bytes.getData(), bytes.getSize());
        out.deleteFile();

        juce::StringArray arguments{"--out", out.getFullPathName(), "--load", "A01=" + sample.getFullPathName(),
                                    "--load", "A02=" + sample.getFullPathName(), "--midi", broken.getFullPathName(),
                                    "--rate", "8000", "--bits", "24", "--tail", "0.1", "--block", "4096"};
        const auto result = runLimited (arguments);
        const bool rendered = result.exitCode == 0 && out.getSize() > 44;
        bool refused = false;
        for (const auto* sentence : midiRefusals)
            refused = refused || (result.exitCode == 1 && result.printed == "tsr_render: broken.mid " + juce::String (sentence));
        EXPECT_TRUE (rendered || refused) << what << ": exit " << result.exitCode << ", " << result.printed;
    }

    // Under a limit of 1 GB of address space on Linux, so a size claim cannot take the machine;
    // ThreadSanitizer's own reservations do not fit under it, so its build runs unlimited.
    ToolRun runLimited (const juce::StringArray& arguments) const
    {
#if JUCE_WINDOWS || defined(__SANITIZE_THREAD__)
        return run (arguments);
#else
        juce::StringArray command{"--as=1073741824", tool.getFullPathName()};
        command.addArray (arguments);
        juce::ChildProcess process;
        ToolRun result;
        juce::StringArray full{"/usr/bin/prlimit"};
        full.addArray (command);
        if (!process.start (full, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return result;
        const auto output = readChildOutput (process, 120000);
        result.printed = output.text.trim();
        if (output.ended)
            result.exitCode = (int)process.getExitCode();
        else
            process.kill();
        return result;
#endif
    }

    juce::File sample;
    juce::MemoryBlock midiBytes;
    juce::File broken = folder.file ("broken.mid");
    juce::File out = folder.file ("out.wav");
};

// Starting a program under wine takes about a second, so the Windows build spoils each byte
// with one of the two values (taking turns) and cuts at every other length; Linux runs all.
#if JUCE_WINDOWS
constexpr bool everyCase = false;
#else
constexpr bool everyCase = true;
#endif

TEST_F (RenderToolFuzz, EverySpoiledByteRendersOrIsRefused)
{
    for (size_t at = 0; at < midiBytes.getSize(); ++at)
        for (const juce::uint8 value : {juce::uint8{0x00}, juce::uint8{0xff}})
        {
            if (!everyCase && (at % 2 == 0) != (value == 0x00))
                continue;
            auto bytes = midiBytes;
            static_cast<juce::uint8*> (bytes.getData())[at] = value;
            expectRenderOrRefusal ("byte " + juce::String ((int)at) + " = " + juce::String ((int)value), bytes);
        }
}

TEST_F (RenderToolFuzz, EveryCutRendersOrIsRefused)
{
    for (size_t length = 0; length < midiBytes.getSize(); length += everyCase ? 1 : 2)
        expectRenderOrRefusal ("cut to " + juce::String ((int)length), juce::MemoryBlock (midiBytes.getData(), length));
}

// A pattern file is refused at its first wrong line, named with the file and the line.
struct BrokenPattern
{
    const char* text;
    const char* says;
};

constexpr std::array brokenPatterns{
    BrokenPattern{"A01 x---\nA17 x---", "pattern.txt line 2: \"A17\" is not a pad (A01 to Z16, or 0 to 415)"},
    BrokenPattern{"# hats\n\nZZ9 x", "pattern.txt line 3: \"ZZ9\" is not a pad"},
    BrokenPattern{"A01 x-?-", "pattern.txt line 1: '?' is not a step (x, o, - or .)"},
    BrokenPattern{"A01", "pattern.txt line 1: pad A01 has no steps"},
    BrokenPattern{"swing 80\nA01 x", "pattern.txt line 1: swing must be 50 to 75 percent, not \"80\""},
    BrokenPattern{"swing\nA01 x", "pattern.txt line 1: swing must be 50 to 75 percent, not \"\""},
    BrokenPattern{"A01 x\n\x01\x02\xff\xfe", "pattern.txt line 2:"},
    BrokenPattern{"416 x", "pattern.txt line 1: \"416\" is not a pad"},
};

TEST_F (RenderToolFuzz, ABrokenPatternIsRefusedAtItsLine)
{
    const auto pattern = folder.file ("pattern.txt");
    for (const auto& brokenPattern : brokenPatterns)
    {
        pattern.replaceWithData (brokenPattern.text, std::strlen (brokenPattern.text));
        out.deleteFile();
        const auto result = run ({"--out", out.getFullPathName(), "--load", "A01=" + sample.getFullPathName(),
                                  "--pattern", pattern.getFullPathName()});
        EXPECT_EQ (result.exitCode, 2) << brokenPattern.text;
        EXPECT_TRUE (result.printed.startsWith ("tsr_render: " + juce::String (brokenPattern.says)))
            << brokenPattern.text << ": " << result.printed;
        EXPECT_FALSE (out.existsAsFile());
    }
}

// A pattern that plays more notes on a pad than a lane holds, or lasts longer than a pattern
// may, is refused before anything is written.
TEST_F (RenderToolFuzz, APatternTooLargeIsRefused)
{
    for (const auto& loops : {"999", "33"})
    {
        const auto result = run ({"--out", out.getFullPathName(), "--load", "A01=" + sample.getFullPathName(),
                                  "--steps", "A01 xxxxxxxxxxxxxxxx", "--loops", loops});
        EXPECT_EQ (result.exitCode, 2) << loops;
        EXPECT_TRUE (result.printed.startsWith ("tsr_render: the pattern does not fit")) << result.printed;
        EXPECT_FALSE (out.existsAsFile());
    }
}

} // namespace
} // namespace tsr::test::render
