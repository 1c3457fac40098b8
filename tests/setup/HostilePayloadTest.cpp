#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace ovrix::setup
{
namespace
{
using namespace test;

const juce::String damaged = "This setup file is damaged. Download it again.";

// Entry names that would reach outside the target folders. Under one of the two taken
// prefixes they mark the archive as damaged before anything is written; under any other
// prefix they are ignored like every such entry.
TEST (HostilePayload, NothingLandsOutsideTheFolders)
{
    tsr::test::TempFolder probe;
    const auto absolute = probe.folder().getFullPathName();

    const juce::StringArray hostile { "App/../x", "/abs", "VST3/..\\x", "App/C:x", "../../outside.txt",
                                      "App/../../../../outside.txt", "VST3/../../../outside.txt",
                                      "App\\..\\..\\..\\..\\outside.txt", "App/sub/../../x", "App//x", "App/CON",
                                      "App/a./b", "App/NUL.txt", "VST3/" + absolute, "App/" + absolute + "/x",
                                      absolute + "/outside.txt", "App/tab\there" };

    for (const auto& name : hostile)
    {
        auto entries = shippedEntries();
        entries.push_back ({ name, "hostile" });
        SetupRoot setup (entries);

        const auto normalised = name.replaceCharacter ('\\', '/');
        const auto taken = normalised.startsWith ("App/") || normalised.startsWith ("VST3/");
        const auto error = setup.engine().install (setup.engine().defaultOptions(), {}, {});

        EXPECT_EQ (error, taken ? damaged : juce::String()) << name;
        EXPECT_EQ (setup.outside().loadFileAsString(), juce::String ("must survive")) << name;
        EXPECT_EQ (setup.filesOutsideRoot(), juce::StringArray ("outside.txt")) << name;
        EXPECT_TRUE (probe.folder().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty()) << name;

        if (taken)
        {
            EXPECT_FALSE (juce::File (setup.engine().defaultOptions().appDir).exists()) << name;
        }
    }
}

// install.xml is read back from a folder a user may write to: paths there that could
// leave the folders are skipped, never deleted.
TEST (HostilePayload, ATamperedManifestDeletesNothingOutside)
{
    SetupRoot setup;
    setup.installDefault();
    const auto outside = setup.outside().getFullPathName();

    auto xml = juce::parseXML (setup.app ("install.xml"));
    ASSERT_NE (xml, nullptr);
    const juce::StringArray appPaths { "../../../../outside.txt", outside, "C:x", "..\\..\\..\\..\\outside.txt",
                                       "licenses/../../../../../outside.txt" };
    const juce::StringArray vst3Paths { "..\\..\\..\\outside.txt", "ovrix Tessara.vst3/../../../../outside.txt",
                                        outside };

    for (const auto& [paths, root] : { std::pair { &appPaths, "app" }, std::pair { &vst3Paths, "vst3" } })
        for (const auto& path : *paths)
        {
            auto* file = xml->createNewChildElement ("File");
            file->setAttribute ("root", root);
            file->setAttribute ("path", path);
        }
    ASSERT_TRUE (xml->writeTo (setup.app ("install.xml")));

    setup.engine().actionLog.clear();
    setup.installDefault();

    EXPECT_EQ (setup.outside().loadFileAsString(), juce::String ("must survive"));
    EXPECT_EQ (setup.filesOutsideRoot(), juce::StringArray ("outside.txt"));

    juce::StringArray expected;
    for (const auto& path : appPaths)
        expected.add ("skipped the unsafe path " + path);
    for (const auto& path : vst3Paths)
        expected.add ("skipped the unsafe path " + path);
    expected.add ("installed 1.6.5: 0 files written, 9 unchanged");
    EXPECT_EQ (setup.engine().actionLog, expected);
}

#if ! JUCE_WINDOWS
// A link inside the target folders is not followed, neither to write nor to delete.
TEST (HostilePayload, LinksInTheFoldersAreNotFollowed)
{
    SetupRoot setup;
    const auto elsewhere = setup.tempFolder().getChildFile ("elsewhere");
    elsewhere.createDirectory();
    elsewhere.getChildFile ("victim.txt").replaceWithText ("must survive");

    setup.vst3 ("").createDirectory();
    ASSERT_TRUE (elsewhere.createSymbolicLink (setup.vst3 ("ovrix Tessara.vst3"), true));
    const auto error = setup.engine().install (setup.engine().defaultOptions(), {}, {});
    EXPECT_TRUE (error.startsWith ("Could not write ")) << error;
    EXPECT_EQ (elsewhere.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);

    setup.vst3 ("ovrix Tessara.vst3").deleteFile();
    auto state = setup.installDefault();
    ASSERT_TRUE (elsewhere.createSymbolicLink (setup.app ("linked"), true));
    state.appFiles.add ("linked/victim.txt");
    setup.engine().actionLog.clear();
    ASSERT_EQ (setup.engine().install (setup.engine().defaultOptions(), state, {}), juce::String());

    EXPECT_EQ (elsewhere.getChildFile ("victim.txt").loadFileAsString(), juce::String ("must survive"));
    EXPECT_EQ (setup.engine().actionLog[0], juce::String ("skipped the unsafe path linked/victim.txt"));
}

// An update into a program folder that is a link, or whose files lie behind a link, is
// refused before anything is written, so it never leaves the new plug-in beside the old
// program. The VST3 folder may be a link the user chose; the bundle inside may not.
//
//     program folder -> elsewhere             (or program folder/licenses -> elsewhere)
//     VST3 folder/ovrix Tessara.vst3/...      the old plug-in, byte for byte as it was
TEST (HostilePayload, AnUpdateThroughALinkedFolderWritesNothing)
{
    struct Case
    {
        const char* name;
        bool vst3;            // the link lies in the VST3 folder, else in the program folder
        const char* relative; // the folder made a link, "" for the root itself
    };
    constexpr std::array<Case, 4> cases{{{"the program folder", false, ""},
                                         {"a folder in the program folder", false, "licenses"},
                                         {"the bundle folder", true, "ovrix Tessara.vst3"},
                                         {"the VST3 folder", true, ""}}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetupRoot setup;
        const auto state = setup.installDefault();
        auto update = shippedEntries();
        for (auto& entry : update)
            if (!entry.name.endsWithChar ('/'))
                entry.content << " of 1.6.6";
        setup.usePayload (update);

        const auto options = setup.engine().defaultOptions();
        const auto linked = c.vst3 ? setup.vst3 (c.relative) : setup.app (c.relative);
        const auto elsewhere = setup.tempFolder().getChildFile ("elsewhere");
        ASSERT_TRUE (linked.moveFileTo (elsewhere));
        ASSERT_TRUE (elsewhere.createSymbolicLink (linked, true));
        const auto before = treeOf (setup.tempFolder());

        const auto error = setup.engine().install (options, state, {});

        if (c.vst3 && juce::String (c.relative).isEmpty())
        {
            // A shared plug-in folder on another drive: followed, and the update goes through.
            EXPECT_EQ (error, juce::String());
            EXPECT_EQ (setup.vst3 (product::moduleInBundle).loadFileAsString(),
                       juce::String::repeatedString ("plug-in ", 700) + " of 1.6.6");
            continue;
        }

        const auto expected = c.relative[0] == 0
                                  ? options.appDir + " is a link to another folder. Choose the folder itself."
                                  : "Could not write " + (c.vst3 ? options.vst3Dir : options.appDir) +
                                        juce::File::getSeparatorString() +
                                        (c.vst3 ? "ovrix Tessara.vst3/Contents/Resources/moduleinfo.json"
                                                : "licenses/JUCE.txt") +
                                        ". A link in its path leads elsewhere.";
        EXPECT_EQ (error, expected);
        const auto after = treeOf (setup.tempFolder());
        EXPECT_EQ (after.size(), before.size());
        for (const auto& [path, bytes] : before)
            EXPECT_TRUE (after.count (path) == 1 && after.at (path) == bytes) << path << " changed";
    }
}
#endif

// The archive is outside data too: cut short or damaged at any byte it gives a sentence
// or a valid install, never a crash, and never a file outside the folders.
TEST (HostilePayload, BrokenArchivesByteByByte)
{
    SetupRoot setup ({ { "App/EULA.txt", "licence" }, { "VST3/ovrix Tessara.vst3/desktop.ini", "icon" } });
    const auto original = buildZip ({ { "App/EULA.txt", "licence" }, { "VST3/ovrix Tessara.vst3/desktop.ini", "icon" } });
    const auto check = [&] (juce::MemoryBlock bytes, const juce::String& trace)
    {
        setup.usePayloadBytes (std::move (bytes));
        const auto error = setup.engine().install (setup.engine().defaultOptions(), {}, {});
        EXPECT_TRUE (error.isEmpty() || error.startsWith ("This setup file is damaged") || error.startsWith ("Could not write"))
            << trace << ": " << error;
        EXPECT_EQ (setup.filesOutsideRoot(), juce::StringArray ("outside.txt")) << trace;
    };

    for (size_t cut = 0; cut < original.getSize(); cut += 3)
        check (juce::MemoryBlock (original.getData(), cut), "cut at " + juce::String ((int) cut));

    juce::Random random (26);
    for (int round = 0; round < 120; ++round)
    {
        auto damagedBytes = original;
        const auto at = random.nextInt ((int) damagedBytes.getSize());
        static_cast<char*> (damagedBytes.getData())[at] = (char) random.nextInt (256);
        check (damagedBytes, "byte " + juce::String (at));
    }
}

} // namespace
} // namespace ovrix::setup
