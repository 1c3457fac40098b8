#include "UpdateServerSupport.h"
#include "support/NestedText.h"
#include "update/UpdateManager.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr
{
namespace
{
TEST (UpdateSkipFile, LivesInTheUserDataFolder)
{
    test::ScopedUserFolders folders;
    EXPECT_EQ (UpdateManager::getUpdatesFile(), folders.file ("AppData/ovrix Tessara/updates.json"));
    EXPECT_EQ (UpdateManager::getDownloadFolder(), folders.file ("Temp/ovrix Tessara update"));
}

TEST (UpdateSkipFile, IsWrittenWholeWithCrLfThroughAReplace)
{
    test::ScopedUserFolders folders;
    EXPECT_EQ (UpdateManager::getSkippedVersion(), "");

    ASSERT_TRUE (UpdateManager::writeSkippedVersion ("1.7.0"));
    ASSERT_TRUE (UpdateManager::writeSkippedVersion ("1.8.0")); // the whole file is rewritten

    juce::MemoryBlock bytes;
    ASSERT_TRUE (UpdateManager::getUpdatesFile().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "{\r\n  \"skippedUpdate\": \"1.8.0\"\r\n}\r\n");
    EXPECT_EQ (UpdateManager::getSkippedVersion(), "1.8.0");

    // No temporary file stays behind.
    EXPECT_EQ (UpdateManager::getUpdatesFile().getParentDirectory().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    EXPECT_EQ (UpdateManager::getUpdatesFile().getParentDirectory().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories, "*"),
               1);
}

struct SkipCase
{
    const char* content;
    const char* skipped;
};

constexpr std::array<SkipCase, 6> skipCases {{
    { "{\"skippedUpdate\": \"1.9.1\"}", "1.9.1" },
    { "{\"skippedUpdate\": \"1.9.1\", \"other\": 1}", "1.9.1" },
    { "{\"other\": \"1.9.1\"}", "" },
    { "[\"1.9.1\"]", "" },
    { "not json", "" },
    { "", "" },
}};

TEST (UpdateSkipFile, ReadsOnlyTheMemberOfAnObject)
{
    test::ScopedUserFolders folders;
    const auto file = UpdateManager::getUpdatesFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto& c : skipCases)
    {
        ASSERT_TRUE (file.replaceWithText (c.content));
        EXPECT_EQ (UpdateManager::getSkippedVersion(), juce::String (c.skipped)) << c.content;
    }
}

// The file is outside data: any broken copy reads as some text or as nothing, never a crash.
TEST (UpdateSkipFile, BrokenFilesReadCleanly)
{
    test::ScopedUserFolders folders;
    const auto file = UpdateManager::getUpdatesFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const std::string good = "{\r\n  \"skippedUpdate\": \"1.8.0\"\r\n}\r\n";

    for (size_t i = 0; i < good.size(); ++i)
    {
        for (const char replacement : { '\0', '"', '{', '}', '\\', 'x', '\xff' })
        {
            auto broken = good;
            broken[i] = replacement;

            for (const auto& bytes : { broken, good.substr (0, i), good.substr (i) })
            {
                ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()) || bytes.empty());
                const auto skipped = UpdateManager::getSkippedVersion();
                EXPECT_TRUE (skipped.isEmpty() || skipped.length() < 40) << bytes;
            }
        }
    }
}

struct HostileSkipCase
{
    test::NestedText content;
    const char* skipped; // "?" when any text but a version will do
};

// Nesting that overflows a recursive parser's stack (the file is read when the editor opens,
// so a crash here would end the host every time), numbers JSON cannot hold, huge counts.
constexpr std::array<HostileSkipCase, 10> hostileSkipCases {{
    { { "", "[", "", 100000, "" }, "" },
    { { "{\"skippedUpdate\": ", "{\"a\":", "}", 10000, "}" }, "" },
    { { "{\"skippedUpdate\": \"1.9.1\", \"x\": ", "[", "]", 65, "}" }, "" },
    { { "{\"skippedUpdate\": \"1.9.1\", \"x\": ", "[", "]", 60, "}" }, "1.9.1" },
    { { "{\"skippedUpdate\": \"1.9.1\", \"x\": [", "0,", "", 200000, "0]}" }, "1.9.1" },
    { { "{\"skippedUpdate\": NaN}", "", "", 0, "" }, "" },
    { { "{\"skippedUpdate\": Infinity}", "", "", 0, "" }, "" },
    { { "{\"skippedUpdate\": 1e999}", "", "", 0, "" }, "?" },
    { { "{\"skippedUpdate\": 99999999999999999999999}", "", "", 0, "" }, "?" },
    { { "{\"skippedUpdate\": \"1.9.1\"", "", "", 0, "" }, "" },
}};

TEST (UpdateSkipFile, HostileFilesAreRefusedWithoutACrash)
{
    test::ScopedUserFolders folders;
    const auto file = UpdateManager::getUpdatesFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto& c : hostileSkipCases)
    {
        const auto text = c.content.text();
        ASSERT_TRUE (file.replaceWithText (text));
        const auto skipped = UpdateManager::getSkippedVersion();

        if (juce::String (c.skipped) == "?")
            EXPECT_FALSE (skipped.matchesWildcard ("*.*.*", false)) << skipped;
        else
            EXPECT_EQ (skipped, juce::String (c.skipped)) << text.substring (0, 80);
    }
}

} // namespace
} // namespace tsr
