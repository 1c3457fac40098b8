// A run from the installed program folder moves its running copy out first, so the engine can
// replace or delete the program's own file. The copy goes into a folder this process makes
// closed to other programs, below the test root in test mode, and is compared with the
// running program before it is started; only such a copy deletes itself at the next restart.
//
//   root/Program Files/ovrix/ovrix Tessara/ovrix Tessara Setup.exe   <- running
//   root/Temp/ovrix Tessara Setup-<random>/ovrix Tessara Setup (running).exe  <- started
//   temp/system temp/                                                <- the real one: untouched

#include "AppTestSupport.h"
#include "setup/app/CommandLine.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace ovrix::setup::test
{
namespace
{
struct Installed : AppRoot
{
    Installed()
    {
        setup.installDefault();
        system.program = setup.app ("ovrix Tessara Setup.exe");
    }
};

TEST (Relocation, CopyLiesInAPrivateFolderBelowTheTestRootAndIsStarted)
{
    Installed app;
    const auto outcome = app.start (app.testArguments ({ "--silent", "repair" }));

    EXPECT_FALSE (outcome.openWindow);
    EXPECT_EQ (outcome.exitCode, 0);
    ASSERT_EQ (app.system.starts.size(), 1u);

    const auto copy = app.system.starts[0].program;
    const auto folder = copy.getParentDirectory();
    EXPECT_FALSE (app.system.starts[0].elevated);
    EXPECT_EQ (copy.getFileName(), "ovrix Tessara Setup (running).exe");
    EXPECT_EQ (folder.getParentDirectory(), app.setup.root().getChildFile ("Temp"));
    EXPECT_TRUE (folder.getFileName().startsWith ("ovrix Tessara Setup-"));
    EXPECT_EQ (copy.loadFileAsString(), app.system.program.loadFileAsString());
    EXPECT_EQ (splitWindowsArguments (app.system.starts[0].parameters),
               app.testArguments ({ "--silent", "repair", "--from-temp" }));
    EXPECT_EQ (app.system.temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
#if ! JUCE_WINDOWS
    struct stat info {};
    ASSERT_EQ (lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
#endif
}

TEST (Relocation, ASwappedCopyIsNeverStarted)
{
    Installed app;
    app.system.afterCopy = [] (const juce::File& copy) { copy.appendText ("someone else's program"); };

    const auto outcome = app.start (app.testArguments ({ "--silent", "repair" }));

    // Nothing started; this process does the work itself.
    EXPECT_TRUE (app.system.starts.empty());
    EXPECT_EQ (outcome.exitCode, 0);
    EXPECT_EQ (app.setup.root().getChildFile ("Temp").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (Relocation, FromTempDeletesOnlyACopyTheRelocationMade)
{
    Installed app;
    app.start (app.testArguments ({ "--silent", "repair", "--from-temp" }));
    EXPECT_TRUE (app.system.deletedAtRestart.isEmpty());

    AppRoot elsewhere;
    elsewhere.start (elsewhere.testArguments ({ "--from-temp" }));
    EXPECT_TRUE (elsewhere.system.deletedAtRestart.isEmpty());

    AppRoot relocated;
    const auto copy = relocated.setup.root().getChildFile ("Temp/ovrix Tessara Setup-1234/ovrix Tessara Setup (running).exe");
    copy.create();
    relocated.system.program = copy;
    relocated.start (relocated.testArguments ({ "--from-temp" }));
    EXPECT_EQ (relocated.system.deletedAtRestart,
               juce::StringArray (copy.getFullPathName(), copy.getParentDirectory().getFullPathName()));
}

TEST (Relocation, NoneFromElsewhere)
{
    AppRoot app;
    app.setup.installDefault();
    app.start (app.testArguments ({ "--silent", "repair" }));
    EXPECT_TRUE (app.system.starts.empty());
}

} // namespace
} // namespace ovrix::setup::test
