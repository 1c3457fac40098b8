// The silent log's bytes: UTF-8 without a byte-order mark, CR LF after every line (line
// feeds inside the texts too), "OK\r\n\r\n" for a success with nothing in the action log;
// the file is written anew, never appended to.

#include "setup/SetupTestSupport.h"
#include "setup/app/SilentLog.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ovrix::setup
{
namespace
{
struct LogCase
{
    const char* error;
    std::vector<const char*> actions;
    const char* bytes;
};

const std::array<LogCase, 5> logCases {{
    { "", {}, "OK\r\n\r\n" },
    { "", { "removed a.txt", "installed 1.6.5: 8 files written, 0 unchanged" },
      "OK\r\nremoved a.txt\r\ninstalled 1.6.5: 8 files written, 0 unchanged\r\n" },
    { "unknown operation ''", {}, "ERROR unknown operation ''\r\n\r\n" },
    { "two\nlines", { "one\r\nmore" }, "ERROR two\r\nlines\r\none\r\nmore\r\n" },
    { "", { "Caf\xc3\xa9" }, "OK\r\nCaf\xc3\xa9\r\n" },
}};

TEST (SilentLog, TextOfEachOutcome)
{
    for (const auto& c : logCases)
    {
        juce::StringArray actions;

        for (const auto* line : c.actions)
            actions.add (juce::CharPointer_UTF8 (line));

        EXPECT_EQ (silentLogText (juce::CharPointer_UTF8 (c.error), actions), juce::String (juce::CharPointer_UTF8 (c.bytes)));
    }
}

TEST (SilentLog, FileHoldsExactlyTheBytesAndIsWrittenAnew)
{
    tsr::test::TempFolder temp;
    const auto log = temp.file ("setup log.txt");
    log.replaceWithText ("an older and much longer log that must not survive in any part");

    ASSERT_TRUE (writeSilentLog (log, silentLogText ({}, {})));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (log.loadFileAsData (bytes));
    EXPECT_EQ (bytes, juce::MemoryBlock ("OK\r\n\r\n", 6));
    EXPECT_EQ (temp.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (SilentLog, UnwritableFolderLeavesNothing)
{
    tsr::test::TempFolder temp;
    EXPECT_FALSE (writeSilentLog (temp.file ("missing folder/log.txt"), "OK\r\n\r\n"));
    EXPECT_FALSE (temp.file ("missing folder").exists());
}

// The log goes where the command line says, written with administrator rights, maybe into a
// folder the user may write to. Its temporary name, taken between the look and the write by
// a link to another file or by that file under a second name, carries nothing into it.
TEST (SilentLog, ATakenTemporaryNameCarriesTheLogNowhere)
{
    for (const auto& [how, what] : test::takenNames)
    {
        tsr::test::TempFolder temp;
        const auto log = temp.file ("setup log.txt");
        const auto other = temp.file ("other.txt");
        ASSERT_TRUE (other.replaceWithText ("not the installer's"));

        bool taken = false;
        const test::BeforeChangeHook hook ([&] (const juce::File& file)
        {
            if (! taken && file == test::scratchOf (log))
                taken = test::takeName (how, file, other);
        });

        const auto written = writeSilentLog (log, "OK\r\n\r\n");
#if JUCE_WINDOWS
        // Windows may not let this process make symbolic links; a second name it always can.
        if (! taken && how == test::TakenName::link)
            continue;
#endif
        EXPECT_TRUE (taken) << what;
        EXPECT_FALSE (written) << what;
        EXPECT_EQ (other.loadFileAsString(), juce::String ("not the installer's")) << what;
    }
}

} // namespace
} // namespace ovrix::setup
