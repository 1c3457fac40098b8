#include "SetupTestSupport.h"

#include <gtest/gtest.h>

namespace ovrix::setup
{
namespace
{
using namespace test;

#if JUCE_WINDOWS
// In test mode nothing is written below HKEY_LOCAL_MACHINE: the real uninstall list and the
// product's real key stay as they were.
TEST (Sandbox, TestModeLeavesTheMachineKeysAlone)
{
    const auto machineProduct = juce::String ("HKEY_LOCAL_MACHINE\\Software\\ovrix\\ovrix Tessara\\");
    const auto machineUninstall =
        juce::String ("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ovrix Tessara\\");
    const auto productBefore = windowsRegKeyExists (machineProduct);
    const auto uninstallBefore = windowsRegKeyExists (machineUninstall);

    SetupRoot setup;
    auto options = setup.engine().defaultOptions();
    options.desktop = true;
    ASSERT_EQ (setup.engine().install (options, {}, {}), juce::String());
    EXPECT_TRUE (windowsRegKeyExists (setup.engine().productKey()));

    EXPECT_EQ (windowsRegKeyExists (machineProduct), productBefore);
    EXPECT_EQ (windowsRegKeyExists (machineUninstall), uninstallBefore);
    EXPECT_EQ (setup.filesOutsideRoot(), juce::StringArray ("outside.txt"));
}
#else
// Test mode keeps every file and registry key in the test root: with the home and
// temporary folders pointed at an empty sandbox, the sandbox stays empty through install,
// repair, move, reset and uninstall.
TEST (Sandbox, TestModeWritesNothingOutsideTheRoot)
{
    SetupRoot setup;
    tsr::test::TempFolder sandbox;
    const auto path = sandbox.folder().getFullPathName();
    const ScopedEnvironment env { { "HOME", path.toRawUTF8() },
                                  { "TMPDIR", path.toRawUTF8() },
                                  { "XDG_CONFIG_HOME", nullptr },
                                  { "XDG_DATA_HOME", nullptr },
                                  { "PUBLIC", nullptr },
                                  { "CommonProgramFiles", nullptr },
                                  { "CommonProgramW6432", nullptr } };

    Engine engine (setup.root().getFullPathName(), Payload::fromMemory (buildZip (shippedEntries())),
                   setup.setupProgram());
    auto options = engine.defaultOptions();
    options.desktop = true;
    ASSERT_EQ (engine.install (options, engine.readInstalled(), {}), juce::String());
    ASSERT_EQ (engine.install (options, engine.readInstalled(), {}), juce::String());
    EXPECT_TRUE (engine.readInstalled().installed);

    auto moved = options;
    moved.appDir = setup.root().getChildFile ("Moved/ovrix Tessara").getFullPathName();
    ASSERT_EQ (engine.move (engine.readInstalled(), moved, {}), juce::String());
    ASSERT_EQ (engine.reset (true, true), juce::String());
    ASSERT_EQ (engine.uninstall (engine.readInstalled(), true, {}), juce::String());

    EXPECT_TRUE (sandbox.folder().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_EQ (setup.filesOutsideRoot(), juce::StringArray ("outside.txt"));
}
#endif

} // namespace
} // namespace ovrix::setup
