/*
 * Feeds hand-written files to the readers of the registry substitute and of shortcuts. Each
 * registry test first stores a value through the engine, then replaces the file behind that key
 * and reads the value again through the same engine. Numbers outside the accepted form must give
 * nothing, and oversized, unclosed or self-referencing XML must read as if the value were missing.
 */
#include "SetupTestSupport.h"

#include "setup/system/Shell.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
using namespace test;

#if ! JUCE_WINDOWS
// Outside Windows the registry is a folder of XML files below the test root, and links are
// XML files too: whatever a damaged or crafted file holds, a read gives a value or nothing.
struct DwordCase
{
    const char* data;
    std::optional<juce::uint32> value;
};

// The accepted range ends at 4294967295. One more is 2^32, which would wrap to 0 if it were cut to
// 32 bits, so it must give no value. Signs, spaces, exponents and hex prefixes are refused rather
// than skipped or partly read.
constexpr std::array<DwordCase, 14> dwordCases {{
    { "0", 0u },
    { "1", 1u },
    { "4294967295", 4294967295u },
    { "4294967296", std::nullopt },
    { "99999999999999999999999999", std::nullopt },
    { "-1", std::nullopt },
    { "+1", std::nullopt },
    { "NaN", std::nullopt },
    { "inf", std::nullopt },
    { "-Infinity", std::nullopt },
    { "1e9", std::nullopt },
    { "0x10", std::nullopt },
    { " 7", std::nullopt },
    { "", std::nullopt },
}};

// Must match where the substitute keeps the values of uninstallKey(); otherwise the tests would
// damage a file that nobody reads.
juce::File valuesFile (SetupRoot& setup)
{
    return setup.root().getChildFile ("Registry/HKEY_CURRENT_USER/Software/ovrix/SetupTest/Uninstall/@values.xml");
}

TEST (RegistrySubstituteFuzz, DwordsAreDecimal32BitNumbersOnly)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    ASSERT_TRUE (engine.registry().setDword (engine.uninstallKey() + "EstimatedSize", 1));

    for (const auto& c : dwordCases)
    {
        // The data goes into the XML unescaped, so a new case must not contain quotes, "<" or "&".
        ASSERT_TRUE (valuesFile (setup).replaceWithText (
            "<RegistryKey><Value name=\"EstimatedSize\" type=\"REG_DWORD\" data=\"" + juce::String (c.data) + "\"/></RegistryKey>"));
        EXPECT_EQ (engine.registry().getDword (engine.uninstallKey() + "EstimatedSize"), c.value) << c.data;
    }
}

TEST (RegistrySubstituteFuzz, DeepOrHugeFilesReadAsMissing)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    ASSERT_TRUE (engine.registry().setString (engine.uninstallKey() + "DisplayName", "ovrix Tessara"));
    const auto value = "<Value name=\"DisplayName\" type=\"REG_SZ\" data=\"x\"/>";

    // In turn: 100000 unclosed nested elements, about 1.5 MB of repeated values, a root that is
    // never closed, and an entity that refers to itself. Each holds a DisplayName entry, so a
    // lenient reader would find one.
    for (const auto& text : { "<RegistryKey>" + juce::String::repeatedString ("<a>", 100000) + value + "</RegistryKey>",
                              "<RegistryKey>" + juce::String::repeatedString (value, 30000) + "</RegistryKey>",
                              "<RegistryKey>" + juce::String (value),
                              juce::String (R"(<!DOCTYPE a [<!ENTITY x "&x;">]><RegistryKey><Value name="DisplayName" type="REG_SZ" data="&x;"/></RegistryKey>)") })
    {
        ASSERT_TRUE (valuesFile (setup).replaceWithText (text));
        // The fallback differs from both the stored name and "x", so a stale or partly parsed
        // value would show.
        EXPECT_EQ (engine.registry().getString (engine.uninstallKey() + "DisplayName", "<missing>"), juce::String ("<missing>"));
    }

    const auto link = setup.root().getChildFile ("deep.lnk");
    // The target attribute comes before the deep nesting, yet the shortcut as a whole must count
    // as invalid.
    ASSERT_TRUE (link.replaceWithText ("<Shortcut target=\"t\">" + juce::String::repeatedString ("<a>", 100000)));
    EXPECT_FALSE (shell::readShortcut (link).valid);
}
#endif

} // namespace
} // namespace ovrix::setup
