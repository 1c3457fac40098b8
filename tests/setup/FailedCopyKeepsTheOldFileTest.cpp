#include "SetupTestSupport.h"

#include <gtest/gtest.h>

namespace ovrix::setup
{
namespace
{
using namespace test;

// A copy that fails halfway (its source cannot be read, or the disk takes no more) must
// leave the file that stood at the destination before whole: the copy is made beside it and
// only then takes its place.

// The setup copy of an earlier installation stays when the new one cannot be made.
TEST (FailedCopy, TheSetupCopyKeepsTheInstalledOne)
{
    SetupRoot setup;
    setup.installDefault();
    const auto installed = setup.app ("ovrix Tessara Setup.exe");
    ASSERT_TRUE (installed.replaceWithText ("the installed setup"));

    const FailingCopies failing (setup.setupProgram());
    ASSERT_TRUE (failing.isActive());

    EXPECT_EQ (setup.engine().install (setup.engine().defaultOptions(), setup.engine().readInstalled(), {}),
               "Could not copy the setup to " + installed.getFullPathName() + ".");
    EXPECT_EQ (installed.loadFileAsString(), juce::String ("the installed setup"));
    EXPECT_FALSE (installed.getSiblingFile ("ovrix Tessara Setup.exe.ovrix-new").exists());
}

// A move into a folder that already holds a file of the same name keeps that file when the
// copy fails, and nothing of the old installation is removed. Outside Windows the program is
// the first file the move copies that is longer than the write limit; on Windows it would
// count as in use while held, so the licence is held instead.
#if JUCE_WINDOWS
constexpr const char* failingFile = "EULA.txt";
#else
constexpr const char* failingFile = "ovrix Tessara.exe";
#endif

TEST (FailedCopy, AMoveKeepsTheFileAtTheDestination)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    const auto state = setup.installDefault();

    auto options = engine.defaultOptions();
    options.appDir = setup.root().getChildFile ("Elsewhere").getFullPathName();
    const auto atDestination = juce::File (options.appDir).getChildFile (failingFile);
    atDestination.getParentDirectory().createDirectory();
    ASSERT_TRUE (atDestination.replaceWithText ("already there"));

    const FailingCopies failing (setup.app (failingFile));
    ASSERT_TRUE (failing.isActive());

    EXPECT_EQ (engine.move (state, options, {}), "Could not copy " + setup.app (failingFile).getFullPathName() + " to "
                                                     + atDestination.getFullPathName() + ". Nothing was removed.");
    EXPECT_EQ (atDestination.loadFileAsString(), juce::String ("already there"));
    EXPECT_FALSE (atDestination.getSiblingFile (juce::String (failingFile) + ".ovrix-new").exists());
    EXPECT_EQ (engine.readInstalled().appDir, state.appDir);
}

#if ! JUCE_WINDOWS
// A repair whose new program file reaches the disk only in part reports it and keeps the
// installed program (a test cannot fill a Windows disk; there a short write is an error).
TEST (FailedCopy, AShortWriteKeepsTheInstalledFile)
{
    SetupRoot setup;
    setup.installDefault();
    const auto program = setup.app ("ovrix Tessara.exe");
    ASSERT_TRUE (program.replaceWithText ("the installed program"));

    // Outside Windows this limits every write of the process, the program's included.
    const FailingCopies failing (setup.setupProgram());
    ASSERT_TRUE (failing.isActive());

    EXPECT_EQ (setup.engine().install (setup.engine().defaultOptions(), setup.engine().readInstalled(), {}),
               "Could not write " + program.getFullPathName() + ". Is the disk full?");
    EXPECT_EQ (program.loadFileAsString(), juce::String ("the installed program"));
    EXPECT_FALSE (program.getSiblingFile ("ovrix Tessara.exe.ovrix-new").exists());
}
#endif

} // namespace
} // namespace ovrix::setup
