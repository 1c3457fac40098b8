/*
 * Drives one engine through its whole life cycle and compares the remaining file tree with an
 * exact list. Each step passes on the state freshly read by readInstalled, so a wrong record from
 * one step shows up in the next.
 */
#include "SetupTestSupport.h"

#include <gtest/gtest.h>

namespace ovrix::setup
{
namespace
{
using namespace test;

// Install, repair, move, reset and uninstall in one test root: afterwards only the files the
// user added are left (and, outside Windows, the substitute registry's empty parent keys).
TEST (FullCycle, LeavesOnlyWhatTheUserAdded)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    auto options = engine.defaultOptions();
    options.desktop = true;
    ASSERT_EQ (engine.install (options, engine.readInstalled(), {}), juce::String());
    // The second install gets the state the first one recorded, which makes it the repair.
    ASSERT_EQ (engine.install (options, engine.readInstalled(), {}), juce::String());

    const juce::File userData (engine.userDataFolder());
    userData.getChildFile ("ovrix Tessara.settings").create();
    userData.getChildFile ("Controller Profiles/Pads.ovrixmap").create();
    // Unlike the two files above, this one must outlast both the reset and the uninstall.
    userData.getChildFile ("my kit.txt").replaceWithText ("mine");

    auto moved = options;
    moved.appDir = setup.root().getChildFile ("Programs/ovrix Tessara").getFullPathName();
    moved.vst3Dir = setup.root().getChildFile ("Plugins/VST3").getFullPathName();
    ASSERT_EQ (engine.move (engine.readInstalled(), moved, {}), juce::String());
    // Written after the move, so the uninstall meets a foreign file in the new program folder.
    juce::File (moved.appDir).getChildFile ("my notes.txt").replaceWithText ("mine");

    ASSERT_EQ (engine.reset (true, true), juce::String());
    ASSERT_EQ (engine.uninstall (engine.readInstalled(), false, {}), juce::String());

    juce::StringArray left;
    for (const auto& path : setup.allFiles())
        if (! path.startsWith ("root/Registry/"))
            left.add (path);

    // StringArray equality also compares order, so the expected paths must follow the order of
    // allFiles.
    EXPECT_EQ (left, juce::StringArray ("outside.txt", "root/AppData/ovrix Tessara/my kit.txt",
                                        "root/Programs/ovrix Tessara/my notes.txt", "source/ovrix Tessara Setup.exe"));
    // The loop above dropped registry paths, so leftover keys are checked here.
    EXPECT_FALSE (registryKeyExists (engine, engine.productKey()));
    EXPECT_FALSE (registryKeyExists (engine, engine.uninstallKey()));
    EXPECT_FALSE (engine.readInstalled().installed);
}

} // namespace
} // namespace ovrix::setup
