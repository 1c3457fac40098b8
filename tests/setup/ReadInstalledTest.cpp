/*
 * Checks the installed state that readInstalled puts together from the registry values and
 * install.xml. The first test runs a table: each row sets up a fresh root, writes its registry
 * values and its manifest, calls readInstalled once and compares the fields of the result. The
 * second test starts from a real installation, then shortens or damages its manifest and reads
 * again. In both, a filled InstallDir value alone decides whether something counts as installed;
 * the manifest only refines the details.
 */
#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
using namespace test;

// What the registry and the program folder's install.xml hold, and what readInstalled makes
// of them. "{app}" and "{vst3}" stand for the test root's folders. A null install folder or
// VST3 folder means the value is missing; a null manifest means no install.xml.
struct ReadCase
{
    const char* name;
    const char* installDir;
    const char* vst3Dir;
    const char* manifest;
    bool installed;
    // Empty when nothing is installed, even though the registry always holds a version in this
    // test.
    const char* version;
    const char* expectedVst3; // "{default}" for the default VST3 folder
    // Without a readable attribute these come out as true, true and false.
    bool standalone, startMenu, desktop;
    // The order matters too: the paths are compared in the order the manifest lists them.
    const char* appFiles;  // joined with "|"
    const char* vst3Files; // joined with "|"
};

// In the "root and tag spelling" row the tag matches in any letter case, but only the exact root
// "vst3" selects the VST3 list. So "VST3" and a missing root both land in appFiles, and the Other
// element is skipped.
constexpr std::array<ReadCase, 10> readCases {{
    { "no InstallDir", nullptr, nullptr, nullptr, false, "", "", true, true, false, "", "" },
    { "empty InstallDir with a manifest", "", "{vst3}", R"(<ovrixInstall version="1.6.5"><File root="app" path="a"/></ovrixInstall>)",
      false, "", "", true, true, false, "", "" },
    { "InstallDir without manifest", "{app}", nullptr, nullptr, true, "1.6.5", "{default}", true, true, false, "", "" },
    { "manifest version wins", "{app}", "{vst3}", R"(<ovrixInstall version="1.7.0"/>)", true, "1.7.0", "{vst3}", true,
      true, false, "", "" },
    { "root and tag spelling", "{app}", "{vst3}",
      R"(<ovrixInstall><File root="app" path="a.txt"/><file root="vst3" path="b/c.txt"/><File root="VST3" path="upper.txt"/><FILE path="noroot.txt"/><Other root="vst3" path="x"/></ovrixInstall>)",
      true, "1.6.5", "{vst3}", true, true, false, "a.txt|upper.txt|noroot.txt", "b/c.txt" },
    { "true and false spellings", "{app}", "{vst3}", R"(<ovrixInstall standalone="true" startMenu="no" desktop="Yes"/>)",
      true, "1.6.5", "{vst3}", true, false, true, "", "" },
    { "more spellings", "{app}", "{vst3}", R"(<ovrixInstall standalone=" 0" startMenu="T" desktop="1"/>)", true,
      "1.6.5", "{vst3}", false, true, true, "", "" },
    { "n reads as false", "{app}", "{vst3}", R"(<ovrixInstall standalone="n" startMenu="y"/>)", true, "1.6.5", "{vst3}",
      false, true, false, "", "" },
    { "any root tag", "{app}", "{vst3}", R"(<somethingElse version="2.0" desktop="t"><File root="app" path="z"/></somethingElse>)",
      true, "2.0", "{vst3}", true, true, true, "z", "" },
    { "manifest that does not parse", "{app}", "{vst3}", R"(<ovrixInstall version="9" standalone="0)", true, "1.6.5",
      "{vst3}", true, true, false, "", "" },
}};

TEST (ReadInstalled, CombinesRegistryAndManifest)
{
    for (const auto& c : readCases)
    {
        // A new root for each row, because a null entry relies on the value or file being absent,
        // not left over from the row before.
        SetupRoot setup;
        auto& engine = setup.engine();
        const auto defaults = engine.defaultOptions();
        const auto vst3 = setup.root().getChildFile ("Elsewhere/VST3").getFullPathName();
        const auto expand = [&] (juce::String text)
        { return text.replace ("{app}", defaults.appDir).replace ("{vst3}", vst3).replace ("{default}", defaults.vst3Dir); };

        // Only null skips the write. The "empty InstallDir" row does store an empty string, which
        // must read as not installed just like a missing value.
        if (c.installDir != nullptr)
            engine.registry().setString (engine.productKey() + "InstallDir", expand (c.installDir));
        if (c.vst3Dir != nullptr)
            engine.registry().setString (engine.productKey() + "Vst3Dir", expand (c.vst3Dir));
        // Written for every row, so "1.6.5" in the table means the version fell back to the
        // registry, as when the manifest has no version or does not parse.
        engine.registry().setString (engine.productKey() + "Version", "1.6.5");

        if (c.manifest != nullptr)
        {
            juce::File (defaults.appDir).createDirectory();
            // The manifest lies in the default program folder even when InstallDir is empty, so
            // that row shows that it is not picked up without the registry value.
            juce::File (defaults.appDir).getChildFile ("install.xml").replaceWithText (c.manifest);
        }

        const auto state = engine.readInstalled();
        EXPECT_EQ (state.installed, c.installed) << c.name;
        EXPECT_EQ (state.version, juce::String (c.version)) << c.name;
        EXPECT_EQ (state.appDir, c.installed ? defaults.appDir : juce::String()) << c.name;
        EXPECT_EQ (state.vst3Dir, expand (c.expectedVst3)) << c.name;
        EXPECT_EQ (state.standalone, c.standalone) << c.name;
        EXPECT_EQ (state.startMenu, c.startMenu) << c.name;
        EXPECT_EQ (state.desktop, c.desktop) << c.name;
        EXPECT_EQ (state.appFiles.joinIntoString ("|"), juce::String (c.appFiles)) << c.name;
        EXPECT_EQ (state.vst3Files.joinIntoString ("|"), juce::String (c.vst3Files)) << c.name;
    }
}

// install.xml lies in the program folder, which a user may be able to change: any bytes
// there must read as some state, never as a crash.
TEST (ReadInstalled, SurvivesABrokenManifestByteByByte)
{
    SetupRoot setup;
    // The state of the intact installation gives the upper bound for the file lists read below.
    const auto state = setup.installDefault();
    const auto manifest = setup.app ("install.xml");
    juce::MemoryBlock original;
    ASSERT_TRUE (manifest.loadFileAsData (original));

    // Cuts after 0, 3, 6 and so on bytes, always short of the full length. With 0 bytes JUCE's
    // replaceWithData deletes the file, so the first pass reads with no manifest at all.
    for (size_t cut = 0; cut < original.getSize(); cut += 3)
    {
        manifest.replaceWithData (original.getData(), cut);
        const auto read = setup.engine().readInstalled();
        EXPECT_TRUE (read.installed);
        // A shortened manifest may lose entries but can never list more files than the whole one.
        EXPECT_LE (read.appFiles.size(), state.appFiles.size());
    }

    // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    juce::Random random (25);

    for (int round = 0; round < 200; ++round)
    {
        // Each round damages a new copy, so the damage does not add up. Two of the four writes may
        // hit the same byte or store the value already there, so up to four bytes differ.
        auto damaged = original;
        for (int flips = 0; flips < 4; ++flips)
            static_cast<char*> (damaged.getData())[random.nextInt ((int) damaged.getSize())] = (char) random.nextInt (256);

        manifest.replaceWithData (damaged.getData(), damaged.getSize());
        EXPECT_TRUE (setup.engine().readInstalled().installed);
    }
}

} // namespace
} // namespace ovrix::setup
