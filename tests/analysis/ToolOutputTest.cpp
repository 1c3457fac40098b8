// A child program's words reach the test whole, however busy the machine. JUCE's reader on
// Windows can stop short of what a child wrote last when the child ends at the wrong moment;
// under wine on a loaded machine that leaves a few of some hundred short runs of a tool with
// no words at all. Many short runs of the analysis tool at once, each read to its end, must
// all give the tool's usage line and its exit code.
#include "AnalyseTool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tsr
{
namespace
{
TEST (ToolOutput, ManyShortRunsAtOnceAreEachReadWhole)
{
#if JUCE_WINDOWS
    constexpr int threads = 8;
#else
    // JUCE's ChildProcess on Linux closes its pipe twice when it goes, which may close a pipe
    // another thread has just opened: there children are started from one thread only.
    constexpr int threads = 1;
#endif
    constexpr int runsEach = 25;
    const juce::String expected = "2\nusage: tsr_analyse <audio file>";
    const juce::StringArray command{test::analyseToolFile().getFullPathName()};

    std::atomic<int> whole{0};
    std::mutex firstWrongLock;
    juce::String firstWrong;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back (
            [&]
            {
                for (int run = 0; run < runsEach; ++run)
                {
                    const auto answer = test::exitCodeAndOutput (command).replace ("\r\n", "\n").trimEnd();
                    if (answer == expected)
                        ++whole;
                    else
                    {
                        const std::lock_guard<std::mutex> lock (firstWrongLock);
                        if (firstWrong.isEmpty())
                            firstWrong = "[" + answer + "]";
                    }
                }
            });
    for (auto& worker : workers)
        worker.join();

    EXPECT_EQ (whole.load(), threads * runsEach) << "first wrong answer: " << firstWrong;
}

} // namespace
} // namespace tsr
