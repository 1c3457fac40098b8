/*
 * Runs whole installations inside a temporary test root and checks what they leave behind: files
 * and their times, the installed state read back, the action log and the returned text. A typical
 * test installs once for a starting state, changes one thing and installs again. The state from
 * the first run goes into the second, where files that stand in it but not in the new list are
 * removed. The log grows over the runs of one engine, so a test of a later run clears it first or
 * counts past earlier lines. A failed install returns a sentence for the user, a successful one an
 * empty text.
 */
#include "SetupTestSupport.h"

#include "setup/system/FileCalls.h"

#include <gtest/gtest.h>

#include <array>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace ovrix::setup
{
namespace
{
using namespace test;

// A first installation into an empty test root: every file entry lands with its bytes and
// the archive's time, the records describe it, and progress runs in archive order.
TEST (Install, FirstInstallPlacesEveryFileAndRecordsIt)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    ProgressRecorder progress;
    // In an untouched root readInstalled reports no installation, so this run has no earlier file
    // list and nothing to remove.
    const auto error = engine.install (engine.defaultOptions(), engine.readInstalled(),
                                       progress.callback());
    ASSERT_EQ (error, juce::String());

    const auto entries = shippedEntries();
    for (const auto& entry : entries)
    {
        // A name that ends in a slash is a folder entry. It has no bytes to compare, and it is
        // neither counted in the log nor reported as progress.
        const auto isFile = ! entry.name.endsWithChar ('/');
        const auto app = entry.name.startsWith ("App/") && isFile;
        const auto vst3 = entry.name.startsWith ("VST3/") && isFile;

        if (! app && ! vst3)
            continue;

        // The prefix picks the target folder and is then cut off, four characters for "App/" and
        // five for "VST3/": "App/licenses/zlib.txt" becomes licenses/zlib.txt in the program
        // folder.
        const auto file = app ? setup.app (entry.name.substring (4)) : setup.vst3 (entry.name.substring (5));
        EXPECT_EQ (file.loadFileAsString(), entry.content) << entry.name;
        EXPECT_EQ (files::modificationTime (file), payloadTime().toMilliseconds()) << entry.name;
        EXPECT_FALSE (test::scratchOf (file).exists());
    }

    // Entries under any other prefix are passed over without an error, so they must leave no
    // folder behind.
    EXPECT_FALSE (setup.root().getChildFile ("Other").exists());
    EXPECT_EQ (setup.app ("ovrix Tessara Setup.exe").loadFileAsString(), setup.setupProgram().loadFileAsString());

    const auto state = engine.readInstalled();
    EXPECT_TRUE (state.installed);
    EXPECT_EQ (state.version, juce::String ("1.6.5"));
    // The lists keep archive order. The setup's own copy is no archive entry and comes last, at
    // index 5 behind the five program files.
    EXPECT_EQ (state.appFiles, juce::StringArray ("ovrix Tessara.exe", "EULA.txt", "licenses/JUCE.txt", "licenses/zlib.txt",
                                                  "Manual/ovrix Tessara - User Manual.pdf", "ovrix Tessara Setup.exe"));
    EXPECT_EQ (state.vst3Files,
               juce::StringArray ("ovrix Tessara.vst3/Contents/Resources/moduleinfo.json",
                                  "ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3",
                                  "ovrix Tessara.vst3/desktop.ini", "ovrix Tessara.vst3/Plugin.ico"));
    // The two lists above hold ten files, but the log counts nine: the setup's own copy is left
    // out of both numbers.
    EXPECT_EQ (engine.actionLog, juce::StringArray ("installed 1.6.5: 9 files written, 0 unchanged"));

    // One call per file entry taken, with the entry's index over all 13 entries, then "done".
    const std::array<std::pair<int, const char*>, 9> expected {{
        { 2, "ovrix Tessara.vst3/Contents/Resources/moduleinfo.json" },
        { 3, "ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3" },
        { 4, "ovrix Tessara.vst3/desktop.ini" },
        { 5, "ovrix Tessara.vst3/Plugin.ico" },
        { 7, "ovrix Tessara.exe" },
        { 8, "EULA.txt" },
        { 9, "licenses/JUCE.txt" },
        { 10, "licenses/zlib.txt" },
        { 11, "Manual/ovrix Tessara - User Manual.pdf" } }};
    // Nine taken entries and the closing "done" make ten calls. The size is asserted first because
    // the loop below indexes the calls without a check.
    ASSERT_EQ (progress.calls.size(), 10u);
    for (size_t i = 0; i < 9; ++i)
    {
        // Skipped entries still count in the fraction, so it starts at 2/13, about 0.15, and
        // reaches 11/13, about 0.85, with the last file. The final 1.0 therefore has to come from
        // the "done" call.
        EXPECT_FLOAT_EQ (progress.calls[i].fraction, (float) expected[i].first / 13.0f);
        EXPECT_EQ (progress.calls[i].status, juce::String (expected[i].second));
    }
    EXPECT_FLOAT_EQ (progress.calls.back().fraction, 1.0f);
    EXPECT_EQ (progress.calls.back().status, juce::String ("done"));

    // The estimate counts the setup copy and every taken entry.
    juce::int64 bytes = setup.setupProgram().getSize();
    for (const auto& entry : entries)
        if ((entry.name.startsWith ("App/") || entry.name.startsWith ("VST3/")) && ! entry.name.endsWithChar ('/'))
            bytes += entry.content.getNumBytesAsUTF8();
    // The registry value is in whole kilobytes and the integer division drops the rest, so 2047
    // bytes would be recorded as 1.
    EXPECT_EQ (registryDword (engine, engine.uninstallKey(), "EstimatedSize"),
               std::optional<juce::uint32> ((juce::uint32) (bytes / 1024)));
}

TEST (Install, SameVersionTwiceWritesNothing)
{
    SetupRoot setup;
    setup.installDefault();
    const auto before = setup.app ("EULA.txt").getLastModificationTime();
    setup.installDefault();

    // The log was not cleared between the runs: index 0 is the line of the first installation,
    // index 1 that of the second.
    EXPECT_EQ (setup.engine().actionLog[1], juce::String ("installed 1.6.5: 0 files written, 9 unchanged"));
    EXPECT_EQ (setup.app ("EULA.txt").getLastModificationTime(), before);
}

// ZIP keeps times to two seconds: a file up to 2000 ms away either way counts as unchanged,
// one 2001 ms away is written again.
TEST (Install, TimeToleranceIsTwoSecondsEitherWay)
{
    // Each pair holds an offset in milliseconds from the archive's time and whether the file must
    // be written again.
    constexpr std::array<std::pair<int, bool>, 6> cases {{
        { 0, false }, { 2000, false }, { -2000, false }, { 2001, true }, { -2001, true }, { 3600000, true } }};

    SetupRoot setup;
    setup.installDefault();
    const auto eula = setup.app ("EULA.txt");

    for (const auto& [offset, rewritten] : cases)
    {
        // The offset is set afresh from the archive's time in every round, so no case depends on
        // how the one before it ended.
        ASSERT_TRUE (files::setModificationTime (eula, payloadTime().toMilliseconds() + offset));
        setup.engine().actionLog.clear();
        setup.installDefault();

        EXPECT_EQ (setup.engine().actionLog.joinIntoString ("\n"),
                   rewritten ? juce::String ("installed 1.6.5: 1 files written, 8 unchanged")
                             : juce::String ("installed 1.6.5: 0 files written, 9 unchanged"))
            << offset;
        // A file that counts as unchanged keeps its own time and is not moved to the archive's: at
        // offset 2000 it stays 2000 ms late. At 2001 it is rewritten and gets the archive's time
        // back.
        EXPECT_EQ (files::modificationTime (eula), rewritten ? payloadTime().toMilliseconds()
                                                             : payloadTime().toMilliseconds() + offset);
    }
}

// A repair mends a damaged file even when its size and time are right.
TEST (Install, RepairComparesContent)
{
    SetupRoot setup;
    setup.installDefault();
    const auto module = setup.vst3 ("ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3");
    const auto good = module.loadFileAsString();
    // Four characters are replaced by four others, so the length stays the same and a comparison
    // of sizes cannot notice the damage.
    module.replaceWithText (good.replaceSection (100, 4, "XXXX"));
    // Writing the damaged text gave the file the current time, which alone would cause a rewrite.
    // With the archive's time put back, just the content differs.
    files::setModificationTime (module, payloadTime().toMilliseconds());

    setup.engine().actionLog.clear();
    setup.installDefault();
    EXPECT_EQ (module.loadFileAsString(), good);
    EXPECT_EQ (setup.engine().actionLog[0], juce::String ("installed 1.6.5: 1 files written, 8 unchanged"));
}

TEST (Install, StandaloneOffRemovesTheStaleProgram)
{
    SetupRoot setup;
    const auto state = setup.installDefault();
    ASSERT_TRUE (setup.app ("ovrix Tessara.exe").existsAsFile());

    auto options = setup.engine().defaultOptions();
    options.standalone = false;
    setup.engine().actionLog.clear();
    // The earlier state must be passed in, because it is what names ovrix Tessara.exe as a file of
    // the last installation. The new list lacks it, and so it is removed.
    ASSERT_EQ (setup.engine().install (options, state, {}), juce::String());

    EXPECT_FALSE (setup.app ("ovrix Tessara.exe").exists());
    EXPECT_TRUE (setup.app ("EULA.txt").existsAsFile());
    EXPECT_TRUE (setup.app ("licenses/JUCE.txt").existsAsFile());
    EXPECT_TRUE (setup.app ("Manual/ovrix Tessara - User Manual.pdf").existsAsFile());
    // The program is now neither written nor counted as unchanged, which leaves eight of the nine
    // payload files.
    EXPECT_EQ (setup.engine().actionLog,
               juce::StringArray ("removed ovrix Tessara.exe", "installed 1.6.5: 0 files written, 8 unchanged"));

    const auto after = setup.engine().readInstalled();
    EXPECT_FALSE (after.appFiles.contains ("ovrix Tessara.exe"));
    EXPECT_FALSE (after.standalone);
    // The program's shortcut goes with it, while the one for repair and uninstall stays, since the
    // installation itself remains.
    EXPECT_FALSE (juce::File (setup.engine().startMenuFolder()).getChildFile ("ovrix Tessara.lnk").exists());
    EXPECT_TRUE (juce::File (setup.engine().startMenuFolder()).getChildFile ("Repair or Uninstall.lnk").exists());
}

// The previous list holds paths of another letter case: on Windows they name the files
// just written, which must stay. Files only the old list holds go, their empty folders too.
TEST (Install, StaleFilesCompareWithoutCaseAndPruneFolders)
{
    SetupRoot setup;
    auto state = setup.installDefault();
    // Of the three paths added to the lists, this is the one that needs a file of its own. The
    // other two differ from installed files in letter case alone.
    setup.app ("old/deep/gone.txt").create();
    state.appFiles.add ("old/deep/gone.txt");
    state.appFiles.add ("EULA.TXT");
    state.vst3Files.add ("OVRIX TESSARA.VST3/PLUGIN.ICO");

    setup.engine().actionLog.clear();
    ASSERT_EQ (setup.engine().install (setup.engine().defaultOptions(), state, {}), juce::String());
    EXPECT_EQ (setup.engine().actionLog,
               juce::StringArray ("removed old/deep/gone.txt", "installed 1.6.5: 0 files written, 9 unchanged"));
    // Deleting gone.txt empties old/deep and then old, and both folders must go.
    EXPECT_FALSE (setup.app ("old").exists());
    EXPECT_TRUE (setup.app ("EULA.txt").existsAsFile());
    EXPECT_TRUE (setup.vst3 ("ovrix Tessara.vst3/Plugin.ico").existsAsFile());
}

TEST (Install, ANewFolderLeavesTheOldOneAlone)
{
    SetupRoot setup;
    const auto state = setup.installDefault();
    // Taken before the second run, as paths relative to the temporary folder, so that each file
    // can be looked up again afterwards.
    const auto oldFiles = setup.allFiles();

    auto options = setup.engine().defaultOptions();
    options.appDir = setup.root().getChildFile ("Elsewhere/ovrix Tessara").getFullPathName();
    // The state still lists the files of the old folder. Since the program folder differs, they
    // must not be treated as stale, neither there nor in the new place.
    ASSERT_EQ (setup.engine().install (options, state, {}), juce::String());

    for (const auto& path : oldFiles)
        EXPECT_TRUE (setup.tempFolder().getChildFile (path).existsAsFile()) << path;

    EXPECT_TRUE (setup.root().getChildFile ("Elsewhere/ovrix Tessara/EULA.txt").existsAsFile());
    EXPECT_EQ (setup.engine().readInstalled().appDir, options.appDir);
}

TEST (Install, BackslashNamesArePlacedLikeForwardSlashes)
{
    // Both spellings of the same folder, App\Docs and App/Docs, must end in one folder on every
    // platform. Outside Windows a backslash is an ordinary character in a file name, so it has to
    // be converted.
    SetupRoot setup ({ { "App\\Docs\\read me.txt", "back" },
                       { "VST3\\ovrix Tessara.vst3\\Contents\\x86_64-win\\ovrix Tessara.vst3", "module" },
                       { "App/Docs/other.txt", "forward" } });
    const auto state = setup.installDefault();

    EXPECT_EQ (setup.app ("Docs/read me.txt").loadFileAsString(), juce::String ("back"));
    EXPECT_EQ (setup.app ("Docs/other.txt").loadFileAsString(), juce::String ("forward"));
    EXPECT_EQ (setup.vst3 ("ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3").loadFileAsString(),
               juce::String ("module"));
    // The recorded paths use forward slashes whichever way the archive spelled them, so later runs
    // can compare them.
    EXPECT_EQ (state.appFiles, juce::StringArray ("Docs/read me.txt", "Docs/other.txt", "ovrix Tessara Setup.exe"));
}

TEST (Install, OldBundlesAreRemovedOnce)
{
    SetupRoot setup;
    // create also makes the missing parent folders, so an empty module file is enough to stand for
    // a whole old bundle.
    setup.vst3 ("TSR Tessara.vst3/Contents/x86_64-win/TSR Tessara.vst3").create();
    setup.installDefault();

    EXPECT_FALSE (setup.vst3 ("TSR Tessara.vst3").exists());
    EXPECT_EQ (setup.engine().actionLog[0],
               "removed the old bundle " + setup.vst3 ("TSR Tessara.vst3").getFullPathName());
    // One line for the removed bundle and one for the installation, so the removal is logged a
    // single time.
    EXPECT_EQ (setup.engine().actionLog.size(), 2);
}

TEST (Install, FromTheProgramFolderItselfCopiesNoSetup)
{
    SetupRoot setup;
    setup.installDefault();
    // This second engine works on the same root but names the already installed copy as its setup
    // program, so source and target of the copy are the same file.
    Engine fromAppDir (setup.root().getFullPathName(), Payload::fromMemory (buildZip (shippedEntries())),
                       setup.app ("ovrix Tessara Setup.exe"));

    ASSERT_EQ (fromAppDir.install (fromAppDir.defaultOptions(), fromAppDir.readInstalled(), {}), juce::String());
    // Although nothing is copied, the setup must still be listed. Otherwise it would stand in the
    // old list alone, like a stale file.
    EXPECT_EQ (fromAppDir.readInstalled().appFiles[5], juce::String ("ovrix Tessara Setup.exe"));
    EXPECT_TRUE (setup.app ("ovrix Tessara Setup.exe").existsAsFile());
}

// A setup started from a read-only medium (a disc, a write-protected stick) is marked as such,
// and its installed copy must not be: the next update replaces the copy, and the uninstall
// deletes it. On Windows the marks are the file attributes a copy would carry over; elsewhere
// the permissions, of which the copy takes only the right to run.
#if JUCE_WINDOWS
constexpr DWORD mediumMarks =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;
// Wine keeps no temporary or offline mark on a file.
constexpr DWORD sourceMarks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM, copyMarks = 0;

bool markAsOnAMedium (const juce::File& file, bool marked)
{
    // FILE_ATTRIBUTE_NORMAL is valid only by itself and clears the other attributes, so it takes
    // off every mark at once.
    return SetFileAttributesW (file.getFullPathName().toWideCharPointer(),
                               marked ? mediumMarks : FILE_ATTRIBUTE_NORMAL) != 0;
}

DWORD marksOf (const juce::File& file)
{
    // For a missing file the call returns INVALID_FILE_ATTRIBUTES, which has every bit set. A copy
    // that was not made therefore cannot pass as one without marks.
    return GetFileAttributesW (file.getFullPathName().toWideCharPointer()) & mediumMarks;
}
#else
// The installed copy needs the owner's write permission as well as the right to run, although its
// source has just the latter.
constexpr mode_t sourceMarks = S_IXUSR, copyMarks = S_IWUSR | S_IXUSR;

bool markAsOnAMedium (const juce::File& file, bool marked)
{
    return ::chmod (file.getFullPathName().toRawUTF8(), marked ? 0555 : 0755) == 0;
}

mode_t marksOf (const juce::File& file)
{
    struct stat info = {};
    // Of mode 0555 the mask leaves 0100, the right to run; of 0755 it leaves 0300, write and run.
    // A file that cannot be read gives 0, which does not equal copyMarks.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & (S_IWUSR | S_IXUSR) : 0;
}
#endif

TEST (Install, ACopyOfASetupOnAReadOnlyMediumCanBeReplacedAndRemoved)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    const auto source = setup.setupProgram();
    const auto copy = setup.app ("ovrix Tessara Setup.exe");

    // The first round creates the copy, the second has to replace it. If the first copy had kept
    // the read-only mark, the second round would show it.
    for (const auto* setupOnTheMedium : {"the setup on the disc", "the next setup on the disc"})
    {
        SCOPED_TRACE (setupOnTheMedium);
        // The mark has to come off before the text is replaced, since the second round finds the
        // source still marked from the first.
        ASSERT_TRUE (markAsOnAMedium (source, false));
        ASSERT_TRUE (source.replaceWithText (setupOnTheMedium));
        ASSERT_TRUE (markAsOnAMedium (source, true));
        // Checks that the marks really took hold, as the file system may drop some. Without them
        // the copy below would prove nothing.
        ASSERT_EQ (marksOf (source) & sourceMarks, sourceMarks);

        EXPECT_EQ (engine.install (engine.defaultOptions(), engine.readInstalled(), {}), juce::String());
        EXPECT_EQ (copy.loadFileAsString(), setupOnTheMedium);
        EXPECT_EQ (marksOf (copy), copyMarks);
    }

    EXPECT_EQ (engine.uninstall (engine.readInstalled(), false, {}), juce::String());
    EXPECT_FALSE (copy.exists());
    // Windows does not delete a file marked read-only, so the source is unmarked to let the test
    // root be removed.
    ASSERT_TRUE (markAsOnAMedium (source, false));
}

// A running program cannot be replaced: the run stops before it touches any payload file.
TEST (Install, AProgramInUseStopsTheRunBeforeAnyFile)
{
    // Either the standalone program or the plug-in module in use is enough to stop the run, and
    // both give the same sentence.
    for (const auto* running : { "app", "vst3" })
    {
        SetupRoot setup;
        const auto where = juce::String (running) == "app"
                               ? setup.app ("ovrix Tessara.exe")
                               : setup.vst3 ("ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3");
        RunningCopy program (where);
        ASSERT_TRUE (program.isRunning());
        // Taken once the program is running, so its own file is part of the list and any
        // difference afterwards comes from the install.
        const auto before = setup.allFiles();

        EXPECT_EQ (setup.engine().install (setup.engine().defaultOptions(), setup.engine().readInstalled(), {}),
                   juce::String ("ovrix Tessara is in use. Close your DAW (FL Studio or any other host) and the "
                                 "standalone app, then try again."))
            << running;
        EXPECT_EQ (setup.allFiles(), before) << running;
        EXPECT_FALSE (setup.engine().readInstalled().installed);
    }
}

TEST (Install, AnUnwritablePathGivesTheFolderSentence)
{
    SetupRoot setup;
    const auto locked = setup.root().getChildFile ("Locked");
    UnwritablePath unwritable (locked);
    ASSERT_TRUE (unwritable.isUnwritable());

    auto options = setup.engine().defaultOptions();
    // The chosen folder lies two levels below the locked one, and neither level exists. The
    // sentence must name the folder the user chose, not the parent that refused.
    options.appDir = locked.getChildFile ("ovrix/ovrix Tessara").getFullPathName();
    EXPECT_EQ (setup.engine().install (options, {}, {}),
               "Cannot create the folder " + options.appDir + ". Choose a folder you can write to.");
    EXPECT_FALSE (setup.engine().readInstalled().installed);
}

TEST (Install, DamagedPayloadsGiveTheDamagedSentences)
{
    SetupRoot setup;
    // No bytes at all get a sentence of their own, about missing program files. The two cases
    // below do have a payload and get the general one.
    setup.usePayloadBytes ({});
    EXPECT_EQ (setup.engine().install (setup.engine().defaultOptions(), {}, {}),
               juce::String ("This setup file is damaged (its program files are missing). Download it again."));

    // An archive without entries counts as damaged, not as an installation of zero files.
    setup.usePayload ({});
    EXPECT_EQ (setup.engine().install (setup.engine().defaultOptions(), {}, {}),
               juce::String ("This setup file is damaged. Download it again."));

    setup.usePayloadBytes (juce::MemoryBlock ("not a zip archive at all", 24));
    EXPECT_EQ (setup.engine().install (setup.engine().defaultOptions(), {}, {}),
               juce::String ("This setup file is damaged. Download it again."));

    // The archive is judged before any folder is made, so three refused runs leave no program
    // folder behind.
    EXPECT_FALSE (juce::File (setup.engine().defaultOptions().appDir).exists());
}

} // namespace
} // namespace ovrix::setup
