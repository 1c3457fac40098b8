/*
 * Runs a move and then an uninstall on manifests that list paths outside the install folders. The
 * helper installs, adds bad entries to install.xml and reads the state back; the test moves that
 * state, tampers with the moved manifest too and uninstalls. The log and the content of the
 * outside file show the result.
 */
#include "SetupTestSupport.h"

#include <gtest/gtest.h>

namespace ovrix::setup
{
namespace
{
using namespace test;

// An install.xml changed to list paths outside the folders: move and uninstall skip them
// with a line in the log, and the file outside survives both.
InstallState tamperedState (SetupRoot& setup)
{
    setup.installDefault();
    auto xml = juce::parseXML (setup.app ("install.xml"));
    const auto outside = setup.outside().getFullPathName();

    // The paths cover different ways out: climbing with slashes or backslashes, an absolute path,
    // a climb that begins inside the real bundle, and a drive-relative name.
    for (const auto& [root, path] : { std::pair { "app", juce::String ("../../../../outside.txt") },
                                      std::pair { "app", outside },
                                      std::pair { "vst3", juce::String ("..\\..\\..\\outside.txt") },
                                      std::pair { "vst3", juce::String ("ovrix Tessara.vst3/../../../../outside.txt") },
                                      std::pair { "app", juce::String ("C:x") } })
    {
        auto* file = xml->createNewChildElement ("File");
        file->setAttribute ("root", root);
        file->setAttribute ("path", path);
    }

    xml->writeTo (setup.app ("install.xml"));
    // Drops what the install logged, so that the test can count the lines of the move alone.
    setup.engine().actionLog.clear();
    return setup.engine().readInstalled();
}

TEST (TamperedManifest, MoveAndUninstallTouchNothingOutside)
{
    SetupRoot setup;
    const auto state = tamperedState (setup);
    // Six installed files plus the three added "app" entries: reading the manifest keeps bad
    // paths, and it is the operations that skip them.
    ASSERT_EQ (state.appFiles.size(), 9);

    auto options = setup.engine().defaultOptions();
    options.appDir = setup.root().getChildFile ("Moved/ovrix Tessara").getFullPathName();
    options.vst3Dir = setup.root().getChildFile ("Moved/VST3").getFullPathName();
    ASSERT_EQ (setup.engine().move (state, options, {}), juce::String());
    EXPECT_EQ (setup.engine().actionLog.size(), 7); // five skipped paths, two moved folders
    EXPECT_TRUE (setup.engine().actionLog[0].startsWith ("skipped the unsafe path "));
    EXPECT_EQ (setup.outside().loadFileAsString(), juce::String ("must survive"));

    const auto moved = setup.engine().readInstalled();
    EXPECT_EQ (moved.appFiles.size(), 6); // the unsafe paths are not recorded again

    // Tamper with the moved manifest as well, then uninstall.
    auto xml = juce::parseXML (juce::File (options.appDir).getChildFile ("install.xml"));
    auto* file = xml->createNewChildElement ("File");
    file->setAttribute ("root", "app");
    // Three steps up from root/Moved/ovrix Tessara lead through Moved and root to the temporary
    // folder, where outside.txt lies.
    file->setAttribute ("path", "../../../outside.txt");
    xml->writeTo (juce::File (options.appDir).getChildFile ("install.xml"));

    setup.engine().actionLog.clear();
    ASSERT_EQ (setup.engine().uninstall (setup.engine().readInstalled(), true, {}), juce::String());
    EXPECT_EQ (setup.engine().actionLog,
               juce::StringArray ("skipped the unsafe path ../../../outside.txt", "uninstalled 1.6.5"));
    EXPECT_EQ (setup.outside().loadFileAsString(), juce::String ("must survive"));
    EXPECT_EQ (setup.filesOutsideRoot(), juce::StringArray ("outside.txt"));
}

} // namespace
} // namespace ovrix::setup
