/*
 * Checks what the engine writes to the registry for an installation and what it removes again. The
 * tests call writeRegistry with options and a size in bytes, then look at the product key and the
 * uninstall key through the support helpers. Deletion is checked by the absence of both keys and
 * by readInstalled no longer finding an installation. Outside Windows a further test covers the
 * file-based substitute: its sharing between engines and its limits on key paths.
 */
#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
using namespace test;

// Under Windows every value is read back with RegGetValueW, not through the installer.
TEST (RegistryRecords, WritesTheProductAndUninstallValues)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    InstallOptions options;
    options.appDir = setup.root().getChildFile ("Program Files/ovrix/ovrix Tessara").getFullPathName();
    options.vst3Dir = setup.root().getChildFile ("Common Files/VST3").getFullPathName();
    // The extra 1023 bytes fall just short of another KiB, so EstimatedSize below must be 5120 and
    // not 5121.
    engine.writeRegistry (options, 5 * 1024 * 1024 + 1023);

    const auto setupPath = options.appDir + juce::File::getSeparatorString() + "ovrix Tessara Setup.exe";
    const std::array<std::pair<const char*, juce::String>, 3> product {{
        { "InstallDir", options.appDir }, { "Vst3Dir", options.vst3Dir }, { "Version", "1.6.5" } }};
    // The two commands quote the setup path because it contains spaces; the --uninstall argument
    // stays outside the quotes.
    const std::array<std::pair<const char*, juce::String>, 9> uninstall {{
        { "DisplayName", "ovrix Tessara" },
        { "DisplayVersion", "1.6.5" },
        { "Publisher", "ovrix." },
        { "InstallLocation", options.appDir },
        { "DisplayIcon", setupPath },
        { "UninstallString", "\"" + setupPath + "\" --uninstall" },
        { "ModifyPath", "\"" + setupPath + "\"" },
        { "URLInfoAbout", "https://www.ovrix.com/tessara" },
        { "HelpLink", "mailto:support@ovrix.com" } }};

    for (const auto& [name, value] : product)
        EXPECT_EQ (registryString (engine, engine.productKey(), name), value) << name;
    for (const auto& [name, value] : uninstall)
        EXPECT_EQ (registryString (engine, engine.uninstallKey(), name), value) << name;

    // Comparing optionals keeps a missing value apart from a stored 0, which matters most for
    // NoModify.
    EXPECT_EQ (registryDword (engine, engine.uninstallKey(), "NoModify"), std::optional<juce::uint32> (0));
    EXPECT_EQ (registryDword (engine, engine.uninstallKey(), "NoRepair"), std::optional<juce::uint32> (1));
    EXPECT_EQ (registryDword (engine, engine.uninstallKey(), "EstimatedSize"), std::optional<juce::uint32> (5120));
}

TEST (RegistryRecords, EstimatedSizeIsKibibytesTruncatedTo32Bits)
{
    // The last case is 2^42 + 3072 bytes, which is 2^32 + 3 KiB; the low 32 bits leave 3. The
    // shift needs the 64-bit type, since an int cannot be shifted by 42.
    constexpr std::array<std::pair<juce::int64, juce::uint32>, 5> cases {{
        { 0, 0 }, { 1023, 0 }, { 1024, 1 }, { 2047, 1 }, { (juce::int64 (1) << 42) + 3 * 1024, 3 } }};

    SetupRoot setup;
    auto& engine = setup.engine();

    for (const auto& [bytes, kib] : cases)
    {
        // Every pass overwrites the value of the pass before under the same key.
        engine.writeRegistry (engine.defaultOptions(), bytes);
        EXPECT_EQ (registryDword (engine, engine.uninstallKey(), "EstimatedSize"), std::optional<juce::uint32> (kib))
            << bytes;
    }
}

// The two keys go with all their values; the maker's test key above them stays.
TEST (RegistryRecords, DeletesBothKeysAndKeepsTheirParent)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    engine.writeRegistry (engine.defaultOptions(), 4096);
    // Both keys must exist first, or their absence after the deletion would prove nothing.
    ASSERT_TRUE (registryKeyExists (engine, engine.productKey()));
    ASSERT_TRUE (registryKeyExists (engine, engine.uninstallKey()));

    engine.deleteRegistry();
    EXPECT_FALSE (registryKeyExists (engine, engine.productKey()));
    EXPECT_FALSE (registryKeyExists (engine, engine.uninstallKey()));
    EXPECT_TRUE (registryKeyExists (engine, "HKEY_CURRENT_USER\\Software\\ovrix\\SetupTest\\"));
    EXPECT_FALSE (engine.readInstalled().installed);
}

#if ! JUCE_WINDOWS
// The substitute keeps keys in files, so another process (a second engine here) sees them,
// and a key path cannot climb out of its store.
TEST (RegistryRecords, SubstituteStoreIsSharedAndContained)
{
    SetupRoot setup;
    setup.engine().writeRegistry (setup.engine().defaultOptions(), 0);

    // Opened on the same root path but sharing no object with the first engine, so it can find the
    // installation only through what was stored on disk.
    Engine other (setup.root().getFullPathName());
    EXPECT_TRUE (other.readInstalled().installed);
    // Each part of the key path becomes a folder below Registry.
    EXPECT_TRUE (setup.root().getChildFile ("Registry/HKEY_CURRENT_USER/Software/ovrix/SetupTest/Product").isDirectory());

    // Joined as a plain path, the two ".." would lead from the hive's folder up to the test root,
    // outside the Registry folder.
    EXPECT_FALSE (other.registry().setString ("HKEY_CURRENT_USER\\..\\..\\escape\\Value", "x"));
    // Here ".." would name the Registry folder itself, so following it would delete the whole
    // store. The next check shows that the hive's folder is still there.
    EXPECT_FALSE (other.registry().deleteKey ("HKEY_CURRENT_USER\\.."));
    EXPECT_TRUE (setup.root().getChildFile ("Registry/HKEY_CURRENT_USER").isDirectory());
    EXPECT_EQ (setup.filesOutsideRoot(), juce::StringArray ("outside.txt"));
}
#endif

} // namespace
} // namespace ovrix::setup
