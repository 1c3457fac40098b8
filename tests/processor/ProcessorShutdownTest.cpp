// Closing the processor while a long sample load and a job are still running.

#include "ProcessorJobFixture.h"

namespace tsr::test
{
namespace
{

using ProcessorShutdown = ProcessorJobFixture;

// An export of a pad with every effect on (seconds of work) and the load of a long file are
// both under way when the host closes the instrument. The destructor stops the job, waits
// for it within its bound, and nothing of either reaches the gone processor: no file is
// written and the late answers do nothing.
TEST_F (ProcessorShutdown, ClosingDuringALongLoadAndAJob)
{
    const auto longFile = writeSine (root.file ("long.wav"), 220.0, 120.0);
    const auto loadFile = writeSine (root.file ("other.wav"), 330.0, 90.0);
    putOnPad (0, longFile);
    for (const char* id : {"flt_on", "eq_on", "cmp_on", "drv_on", "col_on", "exc_on", "lof_on", "cho_on", "dly_on",
                           "rev_on"})
        processor->padTable.setParam (0, row (id), 1.0f);

    const auto target = root.file ("export.wav");
    processor->exportPad (0, target, 44100.0, 24, false);
    processor->padLoader.loadFileToPad (loadFile, 1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor->getJobState().progress.load() > 0.0f; }, 10000));
    ASSERT_TRUE (processor->getJobState().busy.load()) << "the export should still be running";

    processor.reset(); // a hang here is caught by the test's time limit

    pumpMessages (500); // late answers of the load and the job find the processor gone
    EXPECT_FALSE (target.existsAsFile());
    EXPECT_EQ (root.folder().getNumberOfChildFiles (juce::File::findFiles), 2) << "only the two samples, no half-written file";
}

} // namespace
} // namespace tsr::test
