#include "AnalyseTool.h"
#include "TestSignals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
// What the tool says about one file, whether it ran to the end or refused the file.
juce::String toolOutput (const juce::File& file)
{
    return test::exitCodeAndOutput ({test::analyseToolFile().getFullPathName(), file.getFullPathName()});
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

// The tool loads as the instrument does and refuses with the loader's sentences.
TEST_F (AnalyseTool, RefusesWhatItCannotReadWithTheLoadersSentence)
{
    const auto missing = temp.file ("missing.wav");
    EXPECT_EQ (toolOutput (missing).trimEnd(), "1\nFile not found: " + missing.getFullPathName());
    temp.file ("text.wav").replaceWithText ("not audio");
    EXPECT_EQ (toolOutput (temp.file ("text.wav")).trimEnd(),
               "1\nCould not decode text.wav (damaged or unsupported encoding).");
    temp.file ("notes.txt").replaceWithText ("not audio");
    EXPECT_EQ (toolOutput (temp.file ("notes.txt")).trimEnd(),
               "1\nUnsupported format (.txt). Use WAV, AIFF, FLAC, MP3 or OGG.");

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (test::analyseToolFile().getFullPathName(), juce::ChildProcess::wantStdErr));
    EXPECT_TRUE (test::readAllOutput (process).startsWith ("usage"));
    EXPECT_EQ (process.getExitCode(), 2u);
}

// A file cut short gives the frames it holds, as in the instrument: JUCE's reader alone would
// pad it to the length its header claims.
TEST_F (AnalyseTool, AFileCutShortIsAnalysedForTheFramesItHolds)
{
    constexpr int keptFrames = 100000;
    const auto header = wavBytes.getSize() - 176400 * 4; // the writer puts the frames last
    const auto cut = temp.file ("cut.wav");
    ASSERT_TRUE (cut.replaceWithData (wavBytes.getData(), header + keptFrames * 4 + 3));
    const auto lines = juce::StringArray::fromLines (toolOutput (cut));
    EXPECT_EQ (lines[0], "0");
    EXPECT_EQ (lines[2], "frames " + juce::String (keptFrames));
}

} // namespace
} // namespace tsr
