/*
 * Checks three groups of path helpers: splitting stored paths as plain text, finding the user's
 * folders, and judging whether a file name works on every platform. The folder tests change state
 * that outlives a single call, namely the test root and, on Linux, environment variables. Each of
 * them therefore puts that state back before it ends, because the other folder tests expect the
 * system's own answers.
 */
#include "platform/PlatformPaths.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr::platform
{
namespace
{
// One input path with the answer expected from each of the five functions.
struct PathCase
{
    const char* path;
    const char* name;
    const char* extension;
    const char* stem;
    const char* parent;
    bool absolute;
};

// Stored paths come from either system, so both read the same on every platform.
TEST (PlatformPaths, ReadsWindowsAndPosixPaths)
{
    // A dot in a folder name does not start an extension, and a parent keeps its separators as
    // written. A path without a separator is its own parent, while a file directly under the root
    // has the root separator as parent. The array size has to match the rows, since a larger one
    // would compile and add a case of null pointers.
    const std::array<PathCase, 11> cases {{
        { "C:\\Samples\\kick.wav", "kick.wav", ".wav", "kick", "C:\\Samples", true },
        { "/home/me/loops/break.aif", "break.aif", ".aif", "break", "/home/me/loops", true },
        { "C:/Mixed\\dir/snare.flac", "snare.flac", ".flac", "snare", "C:/Mixed\\dir", true },
        { "\\\\server\\share\\a.ogg", "a.ogg", ".ogg", "a", "\\\\server\\share", true },
        { "C:\\dotted.folder\\noext", "noext", "", "noext", "C:\\dotted.folder", true },
        { "relative\\file.mp3", "file.mp3", ".mp3", "file", "relative", false },
        { "file", "file", "", "file", "file", false },
        { "\\top.wav", "top.wav", ".wav", "top", "\\", true },
        { "/top.wav", "top.wav", ".wav", "top", "/", true },
        { "D:", "D:", "", "D:", "D:", true },
        { "", "", "", "", "", false },
    }};

    for (const auto& c : cases)
    {
        EXPECT_EQ (fileNameOf (c.path), juce::String (c.name)) << c.path;
        EXPECT_EQ (fileExtensionOf (c.path), juce::String (c.extension)) << c.path;
        EXPECT_EQ (fileStemOf (c.path), juce::String (c.stem)) << c.path;
        EXPECT_EQ (parentPathOf (c.path), juce::String (c.parent)) << c.path;
        EXPECT_EQ (isAbsolutePath (c.path), c.absolute) << c.path;
    }
}

TEST (PlatformPaths, UserFoldersFollowTheTestRoot)
{
    test::TempFolder temp;
    // From here until the reset below, the three folder functions answer with fixed names under
    // this root.
    setFolderRootForTesting (temp.folder());

    EXPECT_EQ (userAppDataFolder(), temp.file ("AppData"));
    EXPECT_EQ (userDocumentsFolder(), temp.file ("Documents"));
    EXPECT_EQ (userTempFolder(), temp.file ("Temp"));
    EXPECT_FALSE (userAppDataFolder().exists()); // asking never creates the folder

    // An empty File switches back to the system's folders.
    setFolderRootForTesting ({});
    EXPECT_NE (userAppDataFolder(), temp.file ("AppData"));
    EXPECT_NE (userTempFolder(), temp.file ("Temp"));
}

TEST (PlatformPaths, SystemFoldersAreAbsoluteOrEmpty)
{
    for (const auto& folder : { userAppDataFolder(), userDocumentsFolder(), userTempFolder() })
        EXPECT_TRUE (folder == juce::File() || juce::File::isAbsolutePath (folder.getFullPathName()));
}

#if JUCE_WINDOWS
// On Windows the folders are the shell's: the roaming application data that Windows also
// publishes as %APPDATA%, and the Documents folder that JUCE's own lookup reports.
TEST (PlatformPaths, WindowsFoldersComeFromTheShell)
{
    const auto appData = juce::SystemStats::getEnvironmentVariable ("APPDATA", {});
    // With an empty variable, the comparison below would be against an empty File and prove
    // nothing about the shell's folder.
    ASSERT_TRUE (appData.isNotEmpty());

    EXPECT_EQ (userAppDataFolder(), juce::File (appData));
    EXPECT_EQ (userDocumentsFolder(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    EXPECT_EQ (userTempFolder(), juce::File::getSpecialLocation (juce::File::tempDirectory));
}
#else
// On Linux the application-data folder is XDG's configuration folder.
TEST (PlatformPaths, LinuxFoldersFollowXdg)
{
    test::TempFolder temp;
    // The environment belongs to the whole process, so the old values are kept for the end of the
    // test.
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto oldConfig = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto oldCache = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});

    setenv ("HOME", temp.folder().getFullPathName().toRawUTF8(), 1);
    // Both variables take precedence over HOME, so they must be unset for the fallback folders to
    // show.
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_CACHE_HOME");
    EXPECT_EQ (userAppDataFolder(), temp.file (".config"));
    EXPECT_EQ (userDocumentsFolder(), temp.file ("Documents"));
    EXPECT_EQ (userTempFolder(), temp.file (".cache")); // the user's own, not the shared /tmp
    // A folder named by the variable is used as it is, with no .cache added.
    setenv ("XDG_CACHE_HOME", temp.file ("cache").getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (userTempFolder(), temp.file ("cache"));

    temp.file (".config").createDirectory();
    // The leading comment line must be skipped and $HOME expanded to the temporary folder.
    // Documents was the answer before this file existed, so the function must notice the new entry
    // on a later call.
    temp.file (".config/user-dirs.dirs").replaceWithText ("# written by xdg-user-dirs-update\n"
                                                          "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ (userDocumentsFolder(), temp.file ("Dokumente"));

    setenv ("XDG_CONFIG_HOME", temp.file ("cfg").getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (userAppDataFolder(), temp.file ("cfg"));

    setenv ("HOME", oldHome.toRawUTF8(), 1);
    // Empty text stands for a variable that was not set, so it is removed again, not left behind
    // with an empty value.
    if (oldConfig.isEmpty())
        unsetenv ("XDG_CONFIG_HOME");
    else
        setenv ("XDG_CONFIG_HOME", oldConfig.toRawUTF8(), 1);
    if (oldCache.isEmpty())
        unsetenv ("XDG_CACHE_HOME");
    else
        setenv ("XDG_CACHE_HOME", oldCache.toRawUTF8(), 1);
}
#endif

// One ordinary file on every platform: no path, wildcard, trailing dot or space, and no
// Windows device whatever follows its dot.
TEST (PlatformPaths, PortableFileNames)
{
    // Device names match in any letter case and up to the first dot, even with a space before it,
    // as in CON .a. Longer names that merely begin like a device, such as COM10 and console, are
    // allowed.
    constexpr std::pair<const char*, bool> cases[]{
        {"Kick.wav", true},    {"my.kit.v2", true}, {"COM10", true},   {"console", true}, {"", false},
        {".", false},          {"..", false},       {"a/b", false},    {"a\\b", false},   {"c:x", false},
        {"what?", false},      {"a|b", false},      {"\"q\"", false}, {"name.", false},  {"name ", false},
        {"NUL", false},        {"nul.txt", false},  {"Com1", false},   {"LPT9.x", false}, {"CON .a", false},
        {"conout$", false},    {"tab\tname", false}};
    for (const auto& [name, portable] : cases)
        EXPECT_EQ (isPortableFileName (name), portable) << name;
}

} // namespace
} // namespace tsr::platform
