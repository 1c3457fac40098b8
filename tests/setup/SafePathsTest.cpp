/*
 * Checks the rules that keep setup inside its own folders: which relative paths may be joined to a
 * root, how full paths compare, and which folders may be deleted. The first tests pass plain
 * strings and need no files. The later ones build a real tree below a TempFolder and check what is
 * returned or what is left on disk. No test relies on another, so they can run in any order.
 */
#include "setup/SafePaths.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
// One table row: the path to judge and the verdict expected for it.
struct RelativeCase
{
    const char* path;
    bool safe;
};

TEST (SafePaths, AcceptsOnlyPlainRelativeNames)
{
    // Device names count as a whole name before the extension: "nul.txt" fails, while
    // "console.txt" and "COM10" pass although they begin with CON and COM1. Keep the array size
    // equal to the rows, since spare elements would hold a null path.
    constexpr std::array<RelativeCase, 30> cases {{
        { "EULA.txt", true },
        { "licenses/JUCE.txt", true },
        { "Manual\\ovrix Tessara - User Manual.pdf", true },
        { "ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3", true },
        { ".hidden", true },
        { "console.txt", true },
        { "COM10", true },
        { "", false },
        { "/abs", false },
        { "\\abs", false },
        { "../x", false },
        { "a/../x", false },
        { "..\\x", false },
        { "a/./b", false },
        { "a//b", false },
        { "a/", false },
        { "C:x", false },
        { "C:\\x", false },
        { "a/b:stream", false },
        { "tab\there", false },
        { "bell\x07", false },
        { "del\x7f", false },
        { "dot.", false },
        { "space ", false },
        { "CON", false },
        { "nul.txt", false },
        { "sub/Aux", false },
        { "LPT1.log", false },
        { "com9", false },
        { "CONOUT$", false },
    }};

    for (const auto& c : cases)
        EXPECT_EQ (isSafeRelativePath (c.path), c.safe) << c.path;
}

// The VST3 folder is shared: a listed path there is ours only inside our bundle folder.
TEST (SafePaths, InsideAFolderMeansBelowItsName)
{
    // The folder name must match as a whole component, ignoring case, and something must follow
    // it. So "ovrix Tessara.vst3x/x.dll" fails, and so does the bare folder name.
    constexpr std::array<RelativeCase, 11> cases {{
        { "ovrix Tessara.vst3/desktop.ini", true },
        { "ovrix Tessara.vst3\\Contents\\x86_64-win\\ovrix Tessara.vst3", true },
        { "OVRIX TESSARA.VST3/Plugin.ico", true },
        { "ovrix Tessara.vst3", false },
        { "ovrix Tessara.vst3/", false },
        { "ovrix Tessara.vst3 backup/x.dll", false },
        { "ovrix Tessara.vst3x/x.dll", false },
        { "Other Vendor.vst3/Contents/x86_64-win/Other Vendor.vst3", false },
        { "Other Vendor Shared.dll", false },
        { "ovrix Tessara.vst3/../Other Vendor.vst3/x", false },
        { "", false },
    }};

    for (const auto& c : cases)
        EXPECT_EQ (isSafePathInsideFolder (c.path, "ovrix Tessara.vst3"), c.safe) << c.path;
}

TEST (SafePaths, FullPathsNeedARootedStart)
{
#if JUCE_WINDOWS
    EXPECT_TRUE (isFullPath ("C:\\Program Files"));
    EXPECT_TRUE (isFullPath ("d:/x"));
    EXPECT_TRUE (isFullPath ("\\\\server\\share"));
    EXPECT_FALSE (isFullPath ("\\ovrix\\ovrix Tessara")); // relative to the drive's root
    // This depends on the current folder of drive C, so it is not a full path.
    EXPECT_FALSE (isFullPath ("C:relative"));
#else
    EXPECT_TRUE (isFullPath ("/opt/ovrix"));
    EXPECT_FALSE (isFullPath ("C:\\Program Files"));
#endif
    EXPECT_FALSE (isFullPath (""));
    EXPECT_FALSE (isFullPath ("ovrix"));
}

TEST (SafePaths, ComparesPathsAsWindowsDoes)
{
    EXPECT_TRUE (samePath ("C:\\Program Files\\ovrix", "c:/program files/OVRIX/"));
    EXPECT_FALSE (samePath ("C:\\ovrix", "C:\\ovrix2"));
    EXPECT_TRUE (isSameOrInside ("C:\\ovrix\\App\\sub", "c:\\OVRIX\\app"));
    // A folder counts as inside itself, with or without the closing separator.
    EXPECT_TRUE (isSameOrInside ("C:\\ovrix\\App", "C:\\ovrix\\App\\"));
    // "Apple" begins with "App", so comparing bare prefixes would wrongly accept it.
    EXPECT_FALSE (isSameOrInside ("C:\\ovrix\\Apple", "C:\\ovrix\\App"));
    EXPECT_FALSE (isSameOrInside ("C:\\ovrix", "C:\\ovrix\\App"));
}

TEST (SafePaths, JoinsInsideTheRootOnly)
{
    tsr::test::TempFolder temp;
    const auto root = temp.folder().getFullPathName();

    // The backslash separates folders on every platform here, so "a\b.txt" lands in folder a.
    EXPECT_EQ (fileInside (root, "a\\b.txt"), temp.file ("a/b.txt"));
    // A refused join gives the empty juce::File, which callers must test for before using the
    // result.
    EXPECT_EQ (fileInside (root, "../x"), juce::File());
    EXPECT_EQ (fileInside ("relative", "x"), juce::File());
}

#if ! JUCE_WINDOWS
// A link inside the folder could lead anywhere: nothing is joined through it.
TEST (SafePaths, RefusesALinkOnTheWay)
{
    tsr::test::TempFolder temp;
    temp.file ("elsewhere").createDirectory();
    temp.file ("root").createDirectory();
    temp.file ("elsewhere").createSymbolicLink (temp.file ("root/link"), true);
    const auto root = temp.file ("root").getFullPathName();

    EXPECT_EQ (fileInside (root, "link/file.txt"), juce::File());
    // The link itself is refused too, not just paths that go on through it.
    EXPECT_EQ (fileInside (root, "link"), juce::File());
    // Parts that do not exist yet are no reason to refuse.
    EXPECT_EQ (fileInside (root, "plain/file.txt"), temp.file ("root/plain/file.txt"));
}
#endif

// Pruning stops at the first folder that holds anything, hidden files included, and never
// climbs above the stop folder.
TEST (SafePaths, RemovesOnlyEmptyFoldersUpToTheStopFolder)
{
    tsr::test::TempFolder temp;
    const auto stop = temp.file ("app");
    temp.file ("app/a/b/c").createDirectory();
    temp.file ("app/a/.hidden").replaceWithText ("x");

    // The named file need not exist: pruning starts at its parent. Folders c and b go, and a stays
    // because of .hidden.
    removeEmptyFolders (temp.file ("app/a/b/c/file.txt"), stop);
    EXPECT_FALSE (temp.file ("app/a/b").exists());
    EXPECT_TRUE (temp.file ("app/a").isDirectory());

    temp.file ("app/a/.hidden").deleteFile();
    // The stop folder itself is removed once it is empty, but its parent stays.
    removeEmptyFolders (temp.file ("app/a/file.txt"), stop);
    EXPECT_FALSE (stop.exists());
    EXPECT_TRUE (temp.folder().isDirectory());

    temp.file ("other/x").createDirectory();
    // This folder is empty but not below the stop folder, so it is left alone.
    removeEmptyFolders (temp.file ("other/x/file.txt"), stop);
    EXPECT_TRUE (temp.file ("other/x").isDirectory());
}

TEST (SafePaths, DeletesANamedFolderOnlyUnderItsName)
{
    tsr::test::TempFolder temp;
    temp.file ("ovrix Tessara/sub/file.txt").create();
    temp.file ("Other/file.txt").create();

    // The folder's own name must equal the given one, or nothing is deleted.
    EXPECT_FALSE (deleteNamedFolder (temp.file ("Other"), "ovrix Tessara"));
    EXPECT_TRUE (temp.file ("Other/file.txt").exists());
    EXPECT_TRUE (deleteNamedFolder (temp.file ("ovrix Tessara"), "ovrix Tessara"));
    EXPECT_FALSE (temp.file ("ovrix Tessara").exists());
}

} // namespace
} // namespace ovrix::setup
