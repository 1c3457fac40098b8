#include "AnalyseTool.h"
#include "TestSignals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// Our analysis tool and aubio read the same generated loops; their tempos and onsets must agree.
// aubio is the outside judge here, so it is never built or linked: it runs as a program.

namespace tsr
{
namespace
{
using test::TestSignals;

#if !JUCE_WINDOWS
bool aubioAvailable()
{
    return test::runProgram ({"aubio", "--version"}).isNotEmpty();
}

struct OurAnswer
{
    double tempo = -1.0;
    std::vector<double> transients; // seconds
};

OurAnswer analyseWithTool (const juce::File& file)
{
    OurAnswer answer;
    const auto lines = juce::StringArray::fromLines (
        test::runProgram ({test::analyseToolFile().getFullPathName(), file.getFullPathName()}));
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto tokens = juce::StringArray::fromTokens (lines[i], " ", {});
        if (tokens[0] == "tempo")
            answer.tempo = tokens[1].getDoubleValue();
        else if (tokens[0] == "transients")
            for (int k = 1; k <= tokens[1].getIntValue(); ++k)
                answer.transients.push_back (
                    juce::StringArray::fromTokens (lines[i + k], " ", {})[1].getDoubleValue());
    }
    return answer;
}

std::vector<double> aubioOnsets (const juce::File& file)
{
    std::vector<double> onsets;
    for (const auto& line :
         juce::StringArray::fromLines (test::runProgram ({"aubio", "onset", "-i", file.getFullPathName()})))
        if (line.trim().isNotEmpty())
            onsets.push_back (line.trim().getDoubleValue());
    return onsets;
}

// Share of the times in a that have a time of b within the tolerance.
double matchedShare (const std::vector<double>& a, const std::vector<double>& b, double tolerance)
{
    if (a.empty())
        return 0.0;
    const auto matched = std::count_if (
        a.begin(), a.end(),
        [&] (double t) {
            return std::any_of (b.begin(), b.end(), [&] (double u) { return std::abs (t - u) <= tolerance; });
        });
    return (double)matched / (double)a.size();
}

double medianInterval (std::vector<double> times)
{
    std::vector<double> intervals;
    for (size_t i = 1; i < times.size(); ++i)
        intervals.push_back (times[i] - times[i - 1]);
    if (intervals.empty())
        return 0.0;
    std::nth_element (intervals.begin(), intervals.begin() + (std::ptrdiff_t)intervals.size() / 2,
                      intervals.end());
    return intervals[intervals.size() / 2];
}
#endif

class AubioAgreement : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if JUCE_WINDOWS
        GTEST_SKIP() << "aubio is a Linux tool; the comparison runs on Linux only";
#else
        ASSERT_TRUE (aubioAvailable()) << "install aubio (Debian package aubio-tools)";
        ASSERT_TRUE (test::analyseToolFile().existsAsFile()) << "build the tool first";
#endif
    }

    test::TempFolder temp;
};

struct LoopCase
{
    double bpm;
    double sampleRate;
};

// Click loops: aubio's onsets, spaced a beat apart, give a tempo of their own; ours is exact.
// Both sets of onsets must name the same hits within 20 ms (aubio places onsets a few
// milliseconds early by design).
TEST_F (AubioAgreement, ClickLoopsGiveTheSameTempoAndOnsets)
{
#if !JUCE_WINDOWS
    constexpr std::array<LoopCase, 4> cases{
        {{90.0, 44100.0}, {123.4, 44100.0}, {128.0, 48000.0}, {140.0, 96000.0}}};
    for (const auto& c : cases)
    {
        const auto file = temp.file ("clicks.wav");
        test::writeWav (file, TestSignals::clickLoop (c.bpm, 32, c.sampleRate, 2), c.sampleRate);

        const auto ours = analyseWithTool (file);
        const auto theirs = aubioOnsets (file);
        ASSERT_FALSE (theirs.empty()) << "aubio found no onsets";

        EXPECT_NEAR (ours.tempo, c.bpm, 0.011) << c.bpm;
        EXPECT_NEAR (ours.tempo, 60.0 / medianInterval (theirs), 0.01 * c.bpm) << c.bpm;
        EXPECT_GE (matchedShare (ours.transients, theirs, 0.02), 0.95) << c.bpm;
        EXPECT_GE (matchedShare (theirs, ours.transients, 0.02), 0.9) << c.bpm;
    }
#endif
}

// Drum loops with a hit on every eighth: aubio's onsets, half a beat apart, give the tempo.
// (aubio's own tempo command is not a usable judge: on these loops it lands anywhere from 86 to
// 107 BPM, so its onsets are compared instead.)
TEST_F (AubioAgreement, DrumLoopsGiveTheSameTempoAndOnsets)
{
#if !JUCE_WINDOWS
    constexpr std::array<LoopCase, 3> cases{{{97.0, 44100.0}, {123.4, 44100.0}, {140.0, 48000.0}}};
    for (const auto& c : cases)
    {
        const auto file = temp.file ("drums.wav");
        test::writeWav (file, TestSignals::drumLoop (c.bpm, 16, c.sampleRate), c.sampleRate);

        const auto ours = analyseWithTool (file);
        const auto theirs = aubioOnsets (file);
        EXPECT_NEAR (ours.tempo, c.bpm, 0.011) << c.bpm;
        EXPECT_NEAR (ours.tempo, 30.0 / medianInterval (theirs), 0.01 * c.bpm) << c.bpm;
        EXPECT_GE (matchedShare (ours.transients, theirs, 0.02), 0.95) << c.bpm;
        EXPECT_GE (matchedShare (theirs, ours.transients, 0.02), 0.9) << c.bpm;
    }
#endif
}

} // namespace
} // namespace tsr
