/*
 * Runs one complete install on Windows against the real machine keys and shell folders, then takes
 * it away again. The engine under test is built separately from the one SetupRoot offers. Its
 * results are mostly read back through direct Windows registry calls and the file system, so a
 * mistake shared by the engine's writing and reading would still show.
 */
#include "SetupTestSupport.h"

#include "setup/system/Shell.h"

#include <gtest/gtest.h>

namespace ovrix::setup
{
namespace
{
using namespace test;

#if JUCE_WINDOWS
// Under wine the prefix is the machine: a normal-mode install writes the real keys below
// HKEY_LOCAL_MACHINE and the real shell folders, and the Windows calls read them back.
TEST (NormalMode, InstallWritesTheMachineRecords)
{
    SetupRoot setup; // holds the registry lock; its test root stays unused
    Engine engine ("", Payload::fromMemory (buildZip (shippedEntries())), setup.setupProgram());
    auto options = engine.defaultOptions();
    // Asked for explicitly, so that the desktop link checked below is made whatever the default
    // is.
    options.desktop = true;

    const auto env = [] (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); };
    const juce::File appDir (env ("ProgramFiles") + "\\ovrix\\ovrix Tessara");
    // Stops the test before anything is written if the default folder is not the expected one,
    // which is also the folder deleted at the end.
    ASSERT_EQ (juce::File (options.appDir), appDir);

    ASSERT_EQ (engine.install (options, engine.readInstalled(), {}), juce::String());

    const auto product = juce::String ("HKEY_LOCAL_MACHINE\\Software\\ovrix\\ovrix Tessara\\");
    const auto uninstall =
        juce::String ("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ovrix Tessara\\");
    EXPECT_EQ (windowsRegString (product, "InstallDir"), options.appDir);
    EXPECT_EQ (windowsRegString (product, "Vst3Dir"), options.vst3Dir);
    EXPECT_EQ (windowsRegString (product, "Version"), juce::String ("1.6.5"));
    EXPECT_EQ (windowsRegString (uninstall, "DisplayName"), juce::String ("ovrix Tessara"));
    // The program's path contains spaces, so it must stand in quotes for Windows to tell it from
    // the --uninstall argument.
    EXPECT_EQ (windowsRegString (uninstall, "UninstallString"),
               "\"" + options.appDir + "\\ovrix Tessara Setup.exe\" --uninstall");
    // Comparing optionals fails both for a wrong number and for a value that is not there.
    EXPECT_EQ (windowsRegDword (uninstall, "NoRepair"), std::optional<juce::uint32> (1));
    // The key the test mode uses must stay absent, which shows that the records did not go there.
    EXPECT_FALSE (windowsRegKeyExists ("HKEY_CURRENT_USER\\Software\\ovrix\\SetupTest\\Product\\"));

    EXPECT_TRUE (appDir.getChildFile ("EULA.txt").existsAsFile());
    // CommonProgramW6432 names the 64-bit Common Files folder even to a 32-bit process. Where it
    // is not set, CommonProgramFiles is used.
    EXPECT_TRUE (juce::File (env ("CommonProgramW6432").isNotEmpty() ? env ("CommonProgramW6432") : env ("CommonProgramFiles"))
                     .getChildFile ("VST3/ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3")
                     .existsAsFile());

    const auto startMenu = juce::File (env ("ALLUSERSPROFILE")).getChildFile ("Microsoft\\Windows\\Start Menu\\Programs\\ovrix Tessara");
    const auto programLink = shell::readShortcut (startMenu.getChildFile ("ovrix Tessara.lnk"));
    EXPECT_TRUE (programLink.valid);
    // Compared as juce::File, which ignores letter case on Windows, as the file system does.
    EXPECT_EQ (juce::File (programLink.target), appDir.getChildFile ("ovrix Tessara.exe"));
    EXPECT_TRUE (startMenu.getChildFile ("Repair or Uninstall.lnk").existsAsFile());
    EXPECT_TRUE (juce::File (env ("PUBLIC")).getChildFile ("Desktop\\ovrix Tessara.lnk").existsAsFile());

    EXPECT_TRUE (engine.readInstalled().installed);

    // The records and files are real, so they must not outlast the test. From the VST3 folder just
    // the plug-in's own bundle is deleted, as other plug-ins share that folder.
    engine.removeShortcuts();
    engine.deleteRegistry();
    appDir.deleteRecursively();
    juce::File (options.vst3Dir).getChildFile ("ovrix Tessara.vst3").deleteRecursively();
    EXPECT_FALSE (windowsRegKeyExists (product));
    EXPECT_FALSE (windowsRegKeyExists (uninstall));
    // The product's Start menu folder has to go too, not just the links in it.
    EXPECT_FALSE (startMenu.exists());
}
#endif

} // namespace
} // namespace ovrix::setup
