/*
 * Checks what an uninstall removes, keeps, reports and refuses. Each test installs into a fresh
 * SetupRoot, hands the engine the state read from that install, and then looks at the files, the
 * records and the log. The cases go from a full removal with progress, over files and folders that
 * belong to the user, to a program in use and files that cannot be deleted.
 */
#include "SetupTestSupport.h"

#include <gtest/gtest.h>

namespace ovrix::setup
{
namespace
{
using namespace test;

TEST (Uninstall, RemovesEverythingWithProgressPerFile)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    auto options = engine.defaultOptions();
    // Asks for the desktop link explicitly, so that its absence at the end means it was removed.
    options.desktop = true;
    ASSERT_EQ (engine.install (options, {}, {}), juce::String());
    const auto state = engine.readInstalled();

    ProgressRecorder progress;
    engine.actionLog.clear();
    ASSERT_EQ (engine.uninstall (state, false, progress.callback()),
               juce::String());

    // VST3 files first, then the program folder's, k of n each, then "done".
    juce::StringArray order (state.vst3Files);
    order.addArray (state.appFiles);
    // Stops the test on a wrong count, because the loop indexes the calls by file. With 8 files
    // there are 9 calls: the third reports 3/8 = 0.375, the eighth 1.0, and "done" repeats 1.0.
    ASSERT_EQ (progress.calls.size(), (size_t) order.size() + 1);
    for (int k = 0; k < order.size(); ++k)
    {
        EXPECT_FLOAT_EQ (progress.calls[(size_t) k].fraction, (float) (k + 1) / (float) order.size());
        EXPECT_EQ (progress.calls[(size_t) k].status, order[k]);
    }
    EXPECT_FLOAT_EQ (progress.calls.back().fraction, 1.0f);
    EXPECT_EQ (progress.calls.back().status, juce::String ("done"));

    EXPECT_EQ (engine.actionLog, juce::StringArray ("uninstalled 1.6.5"));
    EXPECT_FALSE (setup.root().getChildFile ("Program Files/ovrix").exists());
    EXPECT_FALSE (setup.vst3 ("ovrix Tessara.vst3").exists());
    // Only the bundle goes; the VST3 folder that held it stays.
    EXPECT_TRUE (setup.vst3 ("").isDirectory());
    EXPECT_FALSE (juce::File (engine.startMenuFolder()).exists());
    EXPECT_FALSE (juce::File (engine.desktopFolder()).getChildFile ("ovrix Tessara.lnk").exists());
    EXPECT_FALSE (registryKeyExists (engine, engine.productKey()));
    EXPECT_FALSE (registryKeyExists (engine, engine.uninstallKey()));
    EXPECT_FALSE (engine.readInstalled().installed);
}

TEST (Uninstall, AFileTheUserAddedKeepsItsFolders)
{
    SetupRoot setup;
    const auto state = setup.installDefault();
    setup.app ("licenses/my notes.txt").replaceWithText ("mine");

    ASSERT_EQ (setup.engine().uninstall (state, false, {}), juce::String());
    EXPECT_EQ (setup.app ("licenses/my notes.txt").loadFileAsString(), juce::String ("mine"));
    EXPECT_FALSE (setup.app ("licenses/JUCE.txt").exists());
    EXPECT_FALSE (setup.app ("EULA.txt").exists());
    EXPECT_FALSE (setup.app ("install.xml").exists());
    // Folders are pruned one by one: Manual is empty and goes, although licenses, and with it the
    // program folder, must stay for the user's notes.
    EXPECT_FALSE (setup.app ("Manual").exists());
}

// The maker folder of the default layout goes when empty; a folder of the user's own that
// held the program folder stays.
TEST (Uninstall, PrunesOnlyTheFoldersTheInstallerMade)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    auto options = engine.defaultOptions();
    options.appDir = setup.root().getChildFile ("Mine/Tessara").getFullPathName();
    ASSERT_EQ (engine.install (options, {}, {}), juce::String());

    ASSERT_EQ (engine.uninstall (engine.readInstalled(), false, {}), juce::String());
    EXPECT_FALSE (setup.root().getChildFile ("Mine/Tessara").exists());
    // Mine is empty by now and still stays, whereas the first test expects Program Files/ovrix to
    // go: being empty is not enough for a parent folder to be removed.
    EXPECT_TRUE (setup.root().getChildFile ("Mine").isDirectory());
}

TEST (Uninstall, UserDataGoesOnlyWhenAsked)
{
    for (const auto withUserData : { false, true })
    {
        SetupRoot setup;
        const auto state = setup.installDefault();
        const juce::File userData (setup.engine().userDataFolder());
        // This comes first because create() also makes the missing parent folders, which
        // replaceWithText does not.
        userData.getChildFile ("Controller Profiles/Launchpad.ovrixmap").create();
        userData.getChildFile ("updates.json").replaceWithText ("{}");

        ASSERT_EQ (setup.engine().uninstall (state, withUserData, {}), juce::String());
        EXPECT_EQ (userData.exists(), ! withUserData);
        EXPECT_EQ (userData.getChildFile ("updates.json").existsAsFile(), ! withUserData);
        // The folder above the user data stays in both cases, even when the data itself is
        // deleted.
        EXPECT_TRUE (setup.root().getChildFile ("AppData").isDirectory());
    }
}

TEST (Uninstall, RefusesWhenNotInstalledOrInUse)
{
    SetupRoot setup;
    EXPECT_EQ (setup.engine().uninstall ({}, true, {}), juce::String ("ovrix Tessara is not installed."));
    EXPECT_EQ (setup.engine().move ({}, setup.engine().defaultOptions(), {}), juce::String ("ovrix Tessara is not installed."));

    const auto state = setup.installDefault();
    const RunningCopy program (setup.app ("ovrix Tessara.exe"));
    ASSERT_TRUE (program.isRunning());
    // Taken once the copy is running, since starting it puts a file at the program's path. The
    // list holds paths only, so it shows that nothing was added or removed, not that contents are
    // unchanged.
    const auto before = setup.allFiles();
    EXPECT_EQ (setup.engine().uninstall (state, true, {}),
               juce::String ("ovrix Tessara is in use. Close your DAW and the standalone app, then try again."));
    EXPECT_EQ (setup.engine().move (state, setup.engine().defaultOptions(), {}),
               juce::String ("ovrix Tessara is in use. Close your DAW and the standalone app, then try again."));
    EXPECT_EQ (setup.allFiles(), before);
}

#if ! JUCE_WINDOWS
// A user-data folder that is a link: the link goes, what it points at stays.
TEST (Uninstall, AUserDataLinkIsNotFollowed)
{
    SetupRoot setup;
    const auto state = setup.installDefault();
    const auto elsewhere = setup.tempFolder().getChildFile ("elsewhere");
    elsewhere.getChildFile ("keep.txt").create();
    const juce::File userData (setup.engine().userDataFolder());
    // The link can only be made in a folder that exists.
    userData.getParentDirectory().createDirectory();
    ASSERT_TRUE (elsewhere.createSymbolicLink (userData, true));

    ASSERT_EQ (setup.engine().uninstall (state, true, {}), juce::String());
    EXPECT_TRUE (elsewhere.getChildFile ("keep.txt").existsAsFile());
    // exists() follows a link and is false for one whose target is gone, so a link left behind is
    // looked for separately.
    EXPECT_FALSE (userData.exists() || userData.isSymbolicLink());
}
#endif

// Files that cannot be deleted are reported with their paths; the records then list just
// those files, so a second uninstall, once they can go, finishes the work.
TEST (Uninstall, FilesThatStayAreReportedAndStayRecorded)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    const auto state = setup.installDefault();

    {
        // The block ends the lock's life before the second uninstall, which needs the folder
        // writable again.
        UnwritablePath locked (setup.app ("licenses"));
        ASSERT_TRUE (locked.isUnwritable());
        engine.actionLog.clear();

        const auto error = engine.uninstall (state, false, {});
        EXPECT_TRUE (error.startsWith ("Could not remove " + setup.app ("licenses/JUCE.txt").getFullPathName() + ", "
                                       + setup.app ("licenses/zlib.txt").getFullPathName()))
            << error;
        // The uninstall is logged even when files stay, followed by one line for each of them.
        EXPECT_EQ (engine.actionLog,
                   juce::StringArray ("uninstalled 1.6.5", "could not remove " + setup.app ("licenses/JUCE.txt").getFullPathName(),
                                      "could not remove " + setup.app ("licenses/zlib.txt").getFullPathName()));

        // One failed file does not stop the rest: the other files are gone, and the product still
        // counts as installed so that the remaining two can be retried.
        const auto left = engine.readInstalled();
        EXPECT_TRUE (left.installed);
        EXPECT_EQ (left.appFiles, juce::StringArray ("licenses/JUCE.txt", "licenses/zlib.txt"));
        EXPECT_TRUE (left.vst3Files.isEmpty());
        EXPECT_FALSE (setup.app ("EULA.txt").exists());
    }

    // Reads the shortened records again instead of using the first state, which still lists files
    // that are already gone.
    ASSERT_EQ (engine.uninstall (engine.readInstalled(), false, {}), juce::String());
    EXPECT_FALSE (setup.root().getChildFile ("Program Files/ovrix").exists());
    EXPECT_FALSE (engine.readInstalled().installed);
}

} // namespace
} // namespace ovrix::setup
