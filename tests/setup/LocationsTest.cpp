/*
 * Checks which folders and registry keys an Engine chooses in test mode, in normal mode, and when
 * the system names no folders. Each folder test gathers the five folders of an engine into one
 * Locations value and compares it with the expected one. The environment is changed through
 * ScopedEnvironment objects that apply to a block, and the engine is asked again afterwards,
 * because it looks its folders up at each call. Except for the last test, which expects a refusal,
 * nothing here installs.
 */
#include "SetupTestSupport.h"

#include "setup/SafePaths.h"

#include <gtest/gtest.h>

namespace ovrix::setup
{
namespace
{
using namespace test;

// The values are built from brace lists without names, so the order of the fields matters: program
// folder, VST3 folder, user data, Start menu, desktop. A swapped pair would still compile.
struct Locations
{
    juce::String appDir, vst3Dir, userData, startMenu, desktop;
};

Locations locationsOf (const Engine& engine)
{
    // Two folders come from the default options and three from the engine itself. All are read at
    // the time of the call, under the environment then in force.
    const auto options = engine.defaultOptions();
    return { options.appDir, options.vst3Dir, engine.userDataFolder(), engine.startMenuFolder(), engine.desktopFolder() };
}

// Paths are compared with samePath instead of as plain text. Each check prints both sides, because
// a failed samePath alone would report just "false".
void expectLocations (const Locations& actual, const Locations& expected)
{
    EXPECT_TRUE (samePath (actual.appDir, expected.appDir)) << actual.appDir << " | " << expected.appDir;
    EXPECT_TRUE (samePath (actual.vst3Dir, expected.vst3Dir)) << actual.vst3Dir << " | " << expected.vst3Dir;
    EXPECT_TRUE (samePath (actual.userData, expected.userData)) << actual.userData << " | " << expected.userData;
    EXPECT_TRUE (samePath (actual.startMenu, expected.startMenu)) << actual.startMenu << " | " << expected.startMenu;
    EXPECT_TRUE (samePath (actual.desktop, expected.desktop)) << actual.desktop << " | " << expected.desktop;
}

// Builds an expected path from forward slashes. getFullPathName gives it in the form of the
// platform, as the engine's paths are.
juce::String under (const juce::File& base, const char* relative) { return base.getChildFile (relative).getFullPathName(); }

TEST (Locations, TestModeKeepsEverythingBelowTheRoot)
{
    tsr::test::TempFolder temp;
    const Engine engine (temp.folder().getFullPathName());

    expectLocations (locationsOf (engine), { under (temp.folder(), "Program Files/ovrix/ovrix Tessara"),
                                             under (temp.folder(), "Common Files/VST3"),
                                             under (temp.folder(), "AppData/ovrix Tessara"),
                                             under (temp.folder(), "Start Menu/ovrix Tessara"),
                                             under (temp.folder(), "Desktop") });
    // Test mode also moves the registry keys, to a branch of the current user, so a test run
    // neither needs administrator rights nor meets a real installation. The closing backslash lets
    // a value name be appended directly.
    EXPECT_EQ (engine.productKey(), juce::String ("HKEY_CURRENT_USER\\Software\\ovrix\\SetupTest\\Product\\"));
    EXPECT_EQ (engine.uninstallKey(), juce::String ("HKEY_CURRENT_USER\\Software\\ovrix\\SetupTest\\Uninstall\\"));

    const auto options = engine.defaultOptions();
    // The program and the Start menu entry are chosen by default, the desktop shortcut is not.
    EXPECT_TRUE (options.standalone);
    EXPECT_TRUE (options.startMenu);
    EXPECT_FALSE (options.desktop);
}

TEST (Locations, NormalModeUsesTheSystemKeys)
{
    // The engine is only asked for its key names. Nothing is installed, so the machine's real
    // registry entries stay as they are.
    const Engine engine ("");
    EXPECT_FALSE (engine.isTestMode());
    EXPECT_EQ (engine.productKey(), juce::String ("HKEY_LOCAL_MACHINE\\Software\\ovrix\\ovrix Tessara\\"));
    EXPECT_EQ (engine.uninstallKey(),
               juce::String ("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ovrix Tessara\\"));
}

#if JUCE_WINDOWS
// The shell's folders, as Windows also publishes them in the environment.
TEST (Locations, NormalModeUsesTheShellFolders)
{
    const auto env = [] (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); };
    // CommonProgramW6432 names the 64-bit common folder even to a 32-bit process, so it goes
    // first. CommonProgramFiles is used when it is not set.
    const auto commonFiles = env ("CommonProgramW6432").isNotEmpty() ? env ("CommonProgramW6432") : env ("CommonProgramFiles");
    const Engine engine ("");

    // Without these two checks a missing variable would turn the expected path into one like
    // "\ovrix\ovrix Tessara", and the comparison would fail with a misleading message.
    ASSERT_TRUE (env ("ProgramFiles").isNotEmpty());
    ASSERT_TRUE (env ("ALLUSERSPROFILE").isNotEmpty());
    expectLocations (locationsOf (engine),
                     { env ("ProgramFiles") + "\\ovrix\\ovrix Tessara", commonFiles + "\\VST3",
                       env ("APPDATA") + "\\ovrix Tessara",
                       env ("ALLUSERSPROFILE") + "\\Microsoft\\Windows\\Start Menu\\Programs\\ovrix Tessara",
                       env ("PUBLIC") + "\\Desktop" });

    // The engine already exists when the variables change, and its answers must follow. A null
    // value takes the variable away, so the VST3 folder falls back to CommonProgramFiles and the
    // desktop to the fixed public path.
    const ScopedEnvironment moved { { "CommonProgramW6432", nullptr }, { "CommonProgramFiles", "D:\\Shared" },
                                    { "PUBLIC", nullptr } };
    EXPECT_EQ (engine.defaultOptions().vst3Dir, juce::String ("D:\\Shared\\VST3"));
    EXPECT_EQ (engine.desktopFolder(), juce::String ("C:\\Users\\Public\\Desktop"));
}
#else
// Outside Windows the shell folders are substitutes below the home folder; the environment
// rules for the common files and the public folder are the same as on Windows.
TEST (Locations, NormalModeFollowsTheEnvironment)
{
    tsr::test::TempFolder home;
    // HOME leads to an empty temporary folder, and the XDG variables are cleared because they
    // would take precedence over .config and .local/share below it. The other three are cleared to
    // reach the defaults.
    const ScopedEnvironment env { { "HOME", home.folder().getFullPathName().toRawUTF8() },
                                  { "XDG_CONFIG_HOME", nullptr },
                                  { "XDG_DATA_HOME", nullptr },
                                  { "CommonProgramW6432", nullptr },
                                  { "CommonProgramFiles", nullptr },
                                  { "PUBLIC", nullptr } };
    const Engine engine ("");

    expectLocations (locationsOf (engine),
                     { under (home.folder(), ".local/opt/ovrix/ovrix Tessara"),
                       under (home.folder(), ".local/opt/Common Files/VST3"),
                       under (home.folder(), ".config/ovrix Tessara"),
                       under (home.folder(), ".local/share/Microsoft/Windows/Start Menu/Programs/ovrix Tessara"),
                       under (home.folder(), "Public/Desktop") });

    {
        // Lies in a block of its own, inside the settings above: HOME keeps its temporary value
        // while these two replace the cleared ones.
        const ScopedEnvironment common { { "CommonProgramFiles", "/srv/common" }, { "PUBLIC", "/srv/public" } };
        EXPECT_EQ (engine.defaultOptions().vst3Dir, juce::String ("/srv/common/VST3"));
        EXPECT_EQ (engine.desktopFolder(), juce::String ("/srv/public/Desktop"));

        // CommonProgramFiles is still /srv/common here, so the result shows that
        // CommonProgramW6432 wins when both are set.
        const ScopedEnvironment wide { { "CommonProgramW6432", "/srv/common64" } };
        EXPECT_EQ (engine.defaultOptions().vst3Dir, juce::String ("/srv/common64/VST3"));
    }
}

// When the system cannot name its folders the installer refuses, instead of installing
// into folders relative to the drive's root.
TEST (Locations, AnUnknownSystemFolderStopsTheInstall)
{
    // Built before the variables are cleared. It supplies the setup program, while the engine
    // under test is a separate one in normal mode.
    SetupRoot setup;
    const ScopedEnvironment env { { "HOME", nullptr }, { "XDG_CONFIG_HOME", nullptr }, { "XDG_DATA_HOME", nullptr },
                                  { "CommonProgramW6432", nullptr }, { "CommonProgramFiles", nullptr },
                                  { "PUBLIC", nullptr } };
    Engine engine ("", Payload::fromMemory (buildZip (shippedEntries())), setup.setupProgram());

    // Each folder must come back empty as a whole. A leftover such as "/VST3" would look like a
    // usable path and hide that its base is unknown.
    const auto locations = locationsOf (engine);
    EXPECT_EQ (locations.appDir, juce::String());
    EXPECT_EQ (locations.vst3Dir, juce::String());
    EXPECT_EQ (locations.userData, juce::String());
    EXPECT_EQ (locations.startMenu, juce::String());
    EXPECT_EQ (locations.desktop, juce::String());

    // A path without a base could resolve against the working directory, so its direct children
    // are listed before and after the refused install.
    const auto before = juce::File::getCurrentWorkingDirectory().findChildFiles (juce::File::findFilesAndDirectories, false);
    // The default options carry the empty folders into install, which must refuse them and ask the
    // user to choose.
    EXPECT_EQ (engine.install (engine.defaultOptions(), {}, {}),
               juce::String ("Windows did not name the folders to install into. Choose the program and VST3 folders yourself."));
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory().findChildFiles (juce::File::findFilesAndDirectories, false),
               before);
}
#endif

} // namespace
} // namespace ovrix::setup
