#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

// Tests whose outcomes are known in advance, for check-batch-runner.py: it runs this program
// through cmake/gtest-batch.py and expects each outcome to come out under the test's name.
namespace
{
// With TSR_PROBE_EXIT_AT_END set the program ends with exit code 23 after every test and its
// report, as LeakSanitizer ends a process whose memory leaked.
[[maybe_unused]] const bool exitsLate = []
{
    if (std::getenv ("TSR_PROBE_EXIT_AT_END") != nullptr)
        std::atexit ([] { std::_Exit (23); });
    return true;
}();

TEST (BatchRunnerProbe, Passes)
{
    SUCCEED();
}

TEST (BatchRunnerProbe, Skips)
{
    GTEST_SKIP() << "skipped on purpose";
}

TEST (BatchRunnerProbe, AlwaysFails)
{
    FAIL() << "fails on purpose";
}

// Stands in for a test that wine or the machine let down once: it fails while the marker file named by
// TSR_PROBE_MARKER is missing, and leaves the marker behind.
TEST (BatchRunnerProbe, FailsOnlyOnItsFirstRun)
{
    const char* marker = std::getenv ("TSR_PROBE_MARKER");
    ASSERT_NE (marker, nullptr) << "TSR_PROBE_MARKER is not set";
    if (std::ifstream (marker).good())
        return;

    std::ofstream (marker) << "ran\n";
    FAIL() << "first run";
}

// The program starts itself again for a death test, with every test of it on the command line.
TEST (BatchRunnerProbeDeathTest, SeesItsChildDie)
{
    EXPECT_DEATH (std::_Exit (3), "");
}

} // namespace
