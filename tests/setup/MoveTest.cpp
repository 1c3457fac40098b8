#include "SetupTestSupport.h"

#include "setup/system/FileCalls.h"

#include <gtest/gtest.h>

namespace ovrix::setup
{
namespace
{
using namespace test;

// An installation made by an older setup, moved onto the folders it already has: nothing
// is copied or deleted, and the records are written again with this setup's version.
TEST (Move, UnchangedFoldersCopyNothingAndRewriteTheRecords)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    setup.installDefault();
    engine.registry().setString (engine.productKey() + "Version", "1.5.0");
    setup.app ("install.xml").replaceWithText (setup.app ("install.xml").loadFileAsString().replace ("\"1.6.5\"", "\"1.5.0\""));
    const auto state = engine.readInstalled();
    ASSERT_EQ (state.version, juce::String ("1.5.0"));
    const auto before = setup.allFiles();
    const auto eulaTime = files::modificationTime (setup.app ("EULA.txt"));
    juce::File (engine.startMenuFolder()).deleteRecursively();

    ProgressRecorder progress;
    engine.actionLog.clear();
    ASSERT_EQ (engine.move (state, engine.defaultOptions(), progress.callback()),
               juce::String());

    EXPECT_TRUE (engine.actionLog.isEmpty());
    ASSERT_EQ (progress.calls.size(), 1u);
    EXPECT_FLOAT_EQ (progress.calls[0].fraction, 1.0f);
    EXPECT_EQ (progress.calls[0].status, juce::String ("done"));
    EXPECT_EQ (files::modificationTime (setup.app ("EULA.txt")), eulaTime);
    EXPECT_EQ (engine.readInstalled().version, juce::String ("1.6.5"));
    EXPECT_EQ (registryString (engine, engine.productKey(), "Version"), juce::String ("1.6.5"));
    EXPECT_TRUE (juce::File (engine.startMenuFolder()).getChildFile ("ovrix Tessara.lnk").existsAsFile());
    EXPECT_EQ (setup.allFiles(), before);
}

TEST (Move, OnlyTheVst3Folder)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    const auto state = setup.installDefault();
    const auto appBefore = setup.app ("").findChildFiles (juce::File::findFiles, true).size();

    auto options = engine.defaultOptions();
    options.vst3Dir = setup.root().getChildFile ("New VST3").getFullPathName();
    engine.actionLog.clear();
    ASSERT_EQ (engine.move (state, options, {}), juce::String());

    const juce::File moved (options.vst3Dir);
    for (const auto& path : state.vst3Files)
    {
        EXPECT_TRUE (moved.getChildFile (path).existsAsFile()) << path;
        EXPECT_EQ (files::modificationTime (moved.getChildFile (path)), payloadTime().toMilliseconds()) << path;
        EXPECT_FALSE (setup.vst3 (path).exists()) << path;
    }

    EXPECT_FALSE (setup.vst3 ("ovrix Tessara.vst3").exists());
    EXPECT_TRUE (setup.vst3 ("").isDirectory()); // the VST3 folder itself is shared with other plug-ins
    EXPECT_EQ (setup.app ("").findChildFiles (juce::File::findFiles, true).size(), appBefore);
    EXPECT_EQ (engine.actionLog, juce::StringArray ("moved " + state.vst3Dir + " -> " + options.vst3Dir));
    EXPECT_EQ (engine.readInstalled().vst3Dir, options.vst3Dir);
}

TEST (Move, AProgramFolderInsideTheCurrentOneIsRefusedBeforeAnyCopy)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    const auto state = setup.installDefault();
    const auto before = setup.allFiles();

    auto options = engine.defaultOptions();
    options.appDir = setup.app ("Inner").getFullPathName();
    options.vst3Dir = setup.root().getChildFile ("New VST3").getFullPathName();
    EXPECT_EQ (engine.move (state, options, {}), juce::String ("The new program folder cannot be inside the current one."));
    EXPECT_EQ (setup.allFiles(), before);
    EXPECT_FALSE (setup.app ("Inner").exists());

    // A VST3 folder inside the current VST3 folder is fine.
    options = engine.defaultOptions();
    options.vst3Dir = setup.vst3 ("Inner").getFullPathName();
    ASSERT_EQ (engine.move (state, options, {}), juce::String());
    EXPECT_TRUE (setup.vst3 ("Inner/ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3").existsAsFile());
    EXPECT_FALSE (setup.vst3 ("ovrix Tessara.vst3").exists());
}

// Both folders move; a listed file that has gone missing is skipped yet stays listed, and
// progress stays at or below 0.9 until the final call.
TEST (Move, BothFoldersWithAMissingFile)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    const auto state = setup.installDefault();
    setup.app ("licenses/zlib.txt").deleteFile();

    auto options = engine.defaultOptions();
    options.appDir = setup.root().getChildFile ("Apps/Tessara").getFullPathName();
    options.vst3Dir = setup.root().getChildFile ("Plugins").getFullPathName();
    ProgressRecorder progress;
    engine.actionLog.clear();
    ASSERT_EQ (engine.move (state, options, progress.callback()),
               juce::String());

    const auto moved = engine.readInstalled();
    EXPECT_EQ (moved.appDir, options.appDir);
    EXPECT_EQ (moved.appFiles, state.appFiles);
    EXPECT_FALSE (juce::File (options.appDir).getChildFile ("licenses/zlib.txt").exists());
    EXPECT_TRUE (juce::File (options.appDir).getChildFile ("licenses/JUCE.txt").existsAsFile());
    EXPECT_FALSE (setup.root().getChildFile ("Program Files/ovrix").exists()); // program and maker folder pruned
    EXPECT_TRUE (setup.root().getChildFile ("Program Files").isDirectory());
    EXPECT_EQ (engine.actionLog, juce::StringArray ("moved " + state.appDir + " -> " + options.appDir,
                                                    "moved " + state.vst3Dir + " -> " + options.vst3Dir));

    // The program-folder list with install.xml (7 paths) and the 4 VST3 paths, then "done".
    ASSERT_EQ (progress.calls.size(), 12u);
    for (size_t i = 0; i + 1 < progress.calls.size(); ++i)
    {
        EXPECT_FLOAT_EQ (progress.calls[i].fraction, (float) (i + 1) * 0.9f / 11.0f);
        EXPECT_LE (progress.calls[i].fraction, 0.9f);
    }
    EXPECT_EQ (progress.calls[6].status, juce::String ("install.xml"));
    EXPECT_FLOAT_EQ (progress.calls.back().fraction, 1.0f);
    EXPECT_EQ (progress.calls.back().status, juce::String ("done"));
}

// Pruning removes the folders the installer made: the program folder and the maker folder
// "ovrix", never an empty folder of the user's own around the program folder.
TEST (Move, LeavesTheUsersOwnEmptyFolder)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    auto options = engine.defaultOptions();
    options.appDir = setup.root().getChildFile ("Mine/Tessara").getFullPathName();
    ASSERT_EQ (engine.install (options, {}, {}), juce::String());

    auto moved = options;
    moved.appDir = setup.root().getChildFile ("Elsewhere/Tessara").getFullPathName();
    ASSERT_EQ (engine.move (engine.readInstalled(), moved, {}), juce::String());

    EXPECT_FALSE (setup.root().getChildFile ("Mine/Tessara").exists());
    EXPECT_TRUE (setup.root().getChildFile ("Mine").isDirectory());
}

// When the new manifest cannot be written the old installation stays whole and the records
// keep naming it, so a later uninstall still finds every file.
TEST (Move, AFailedManifestKeepsTheOldInstallationRecorded)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    const auto state = setup.installDefault();
    setup.app ("install.xml").deleteFile(); // the copy phase then has none to carry over
    engine.actionLog.clear();

    // An install.xml that cannot be replaced: the copies succeed, the manifest fails.
    auto options = engine.defaultOptions();
    options.appDir = setup.root().getChildFile ("Blocked/Tessara").getFullPathName();
    juce::File (options.appDir).getChildFile ("install.xml").create();
    const UnwritablePath blocked (juce::File (options.appDir).getChildFile ("install.xml"));
    ASSERT_TRUE (blocked.isUnwritable());

    EXPECT_EQ (engine.move (state, options, {}), "Could not write the manifest in " + options.appDir + ".");

    const auto after = engine.readInstalled();
    EXPECT_EQ (after.appDir, state.appDir);
    for (const auto& path : state.appFiles)
        EXPECT_TRUE (setup.app (path).existsAsFile()) << path;
    for (const auto& path : state.vst3Files)
        EXPECT_TRUE (setup.vst3 (path).existsAsFile()) << path;
}

#if ! JUCE_WINDOWS
// Registry values that cannot be written (the substitute's key folder made unchangeable; the
// current user's real keys cannot be locked from a test): the old files stay, and the records
// still name them, instead of naming folders the move emptied.
TEST (Move, AFailedRegistryWriteKeepsTheOldInstallation)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    const auto state = setup.installDefault();
    auto options = engine.defaultOptions();
    options.appDir = setup.root().getChildFile ("Elsewhere/Tessara").getFullPathName();

    const UnwritablePath locked (setup.root().getChildFile ("Registry/HKEY_CURRENT_USER/Software/ovrix/SetupTest/Product"));
    ASSERT_TRUE (locked.isUnwritable());
    EXPECT_EQ (engine.move (state, options, {}),
               juce::String ("Could not write the registry records of ovrix Tessara. Nothing was removed."));

    const auto after = engine.readInstalled();
    EXPECT_EQ (after.appDir, state.appDir);
    EXPECT_EQ (after.appFiles, state.appFiles);
    for (const auto& path : state.appFiles)
        EXPECT_TRUE (setup.app (path).existsAsFile()) << path;
}
#endif

} // namespace
} // namespace ovrix::setup
