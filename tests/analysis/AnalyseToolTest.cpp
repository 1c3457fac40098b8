#include "AnalyseTool.h"
#include "TestSignals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
// What the tool says about one file, whether it ran to the end or refused the file, with the
// exit code folded in: a crash leaves neither the last report line nor the refusal.
juce::String toolOutput (const juce::File& file)
{
    juce::ChildProcess process;
    if (!process.start (juce::StringArray{test::analyseToolFile().getFullPathName(), file.getFullPathName()},
                        juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return juce::String ((int)process.getExitCode()) + "\n" + output;
}

class AnalyseTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (test::analyseToolFile().existsAsFile()) << "build the tool first";
        test::writeWav (temp.file ("loop.wav"), test::TestSignals::clickLoop (120.0, 8, 44100.0, 2), 44100.0);
        ASSERT_TRUE (temp.file ("loop.wav").loadFileAsData (wavBytes));
    }

    test::TempFolder temp;
    juce::MemoryBlock wavBytes;
};

TEST_F (AnalyseTool, ReportsTheAnalysis)
{
    const auto lines = juce::StringArray::fromLines (toolOutput (temp.file ("loop.wav")));
    EXPECT_EQ (lines[0], "0");
    EXPECT_EQ (lines[1], "rate 44100");
    EXPECT_EQ (lines[2], "frames 176400");
    EXPECT_EQ (lines[3], "tempo 120.00");
    EXPECT_TRUE (lines[4].startsWith ("confidence 0."));
    EXPECT_TRUE (lines[5].startsWith ("key ")) << lines[5];
    EXPECT_EQ (lines[6], "transients 7"); // the beat at frame 0 is the start, not a cut
    EXPECT_TRUE (lines[7].startsWith ("22049 0.4999") || lines[7].startsWith ("22050 0.5000")) << lines[7];
}

TEST_F (AnalyseTool, RefusesWhatItCannotRead)
{
    EXPECT_TRUE (toolOutput (temp.file ("missing.wav")).startsWith ("1\nCannot read"));
    temp.file ("text.wav").replaceWithText ("not audio");
    EXPECT_TRUE (toolOutput (temp.file ("text.wav")).startsWith ("1\nCannot read"));

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (test::analyseToolFile().getFullPathName(), juce::ChildProcess::wantStdErr));
    EXPECT_TRUE (process.readAllProcessOutput().startsWith ("usage"));
    process.waitForProcessToFinish (10000);
    EXPECT_EQ (process.getExitCode(), 2u);
}

// Broken files, cut short or with one header byte spoiled at a time: the tool either reports
// an analysis or refuses the file, and never dies on the way.
TEST_F (AnalyseTool, SurvivesBrokenFiles)
{
    const auto check = [this] (const juce::MemoryBlock& bytes, const juce::String& what)
    {
        const auto file = temp.file ("broken.wav");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto output = toolOutput (file);
        EXPECT_TRUE ((output.startsWith ("0\n") && output.contains ("\ntransients ")) ||
                     output.startsWith ("1\nCannot read"))
            << what << ": " << output;
    };

    for (const size_t length : {0, 3, 4, 11, 12, 20, 36, 43, 44, 45, 1000})
        check (juce::MemoryBlock (wavBytes.getData(), length), "cut to " + juce::String ((int)length));

    for (size_t at = 0; at < 44; ++at)
        for (const auto value : {0x00, 0xff})
        {
            auto bytes = wavBytes;
            static_cast<uint8_t*> (bytes.getData())[at] = (uint8_t)value;
            check (bytes, "byte " + juce::String ((int)at) + " = " + juce::String (value));
        }
}

} // namespace
} // namespace tsr
