#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

// Tests whose outcomes are known in advance, for check-wine-runner.py: it runs this program
// through cmake/wine-gtest.py and expects each outcome to come out under the test's name.
namespace
{
TEST (WineRunnerProbe, Passes)
{
    SUCCEED();
}

TEST (WineRunnerProbe, Skips)
{
    GTEST_SKIP() << "skipped on purpose";
}

TEST (WineRunnerProbe, AlwaysFails)
{
    FAIL() << "fails on purpose";
}

// Stands in for a test that wine let down once: it fails while the marker file named by
// TSR_PROBE_MARKER is missing, and leaves the marker behind.
TEST (WineRunnerProbe, FailsOnlyOnItsFirstRun)
{
    const char* marker = std::getenv ("TSR_PROBE_MARKER");
    ASSERT_NE (marker, nullptr) << "TSR_PROBE_MARKER is not set";
    if (std::ifstream (marker).good())
        return;

    std::ofstream (marker) << "ran\n";
    FAIL() << "first run";
}

// The program starts itself again for a death test, with every test of it on the command line.
TEST (WineRunnerProbeDeathTest, SeesItsChildDie)
{
    EXPECT_DEATH (std::_Exit (3), "");
}

} // namespace
