/*
 * Checks what Engine::writeManifest puts into install.xml, from its raw text, through Python's XML
 * parser and through the engine's own readInstalled. The tests share manifestOptions and the two
 * file lists, so each compares the result with the same input. writeManifest does not make the
 * program folder, so a test that expects success creates it first, and the last test leaves it out
 * to get a failure.
 */
#include "SetupTestSupport.h"
#include "support/ChildOutput.h"

#include <gtest/gtest.h>

namespace ovrix::setup
{
namespace
{
using namespace test;

// startMenu alone is true, so a value stored under a neighbouring attribute would show up when the
// three are read back.
InstallOptions manifestOptions (const SetupRoot& setup)
{
    InstallOptions options;
    options.appDir = setup.root().getChildFile ("Program Files/ovrix/ovrix Tessara").getFullPathName();
    options.vst3Dir = setup.root().getChildFile ("Common Files/VST3").getFullPathName();
    options.standalone = false;
    options.startMenu = true;
    options.desktop = false;
    return options;
}

// Paths are relative to their folder and use forward slashes. Their order matters, as the tests
// compare whole lists.
const juce::StringArray appList { "ovrix Tessara.exe", "licenses/JUCE.txt", "ovrix Tessara Setup.exe" };
const juce::StringArray vst3List { "ovrix Tessara.vst3/desktop.ini",
                                   "ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3" };

// JUCE's XML writer with its default format: the UTF-8 declaration, CR LF line ends, and
// the root's attributes in the order given.
TEST (Manifest, IsWrittenAsUtf8XmlWithCrLfLines)
{
    SetupRoot setup;
    const auto options = manifestOptions (setup);
    juce::File (options.appDir).createDirectory();
    ASSERT_TRUE (Engine::writeManifest (options, appList, vst3List));

    const auto text = juce::File (options.appDir).getChildFile ("install.xml").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // With every CR LF pair taken out, any CR or LF still left stood alone.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);

    // The search starts at the root element because the XML declaration before it has a version=
    // of its own. Each attribute is then sought from the place of the one before, so one that is
    // missing or out of order gives -1 and fails.
    int last = text.indexOf ("<ovrixInstall");
    for (const auto* attribute : { "product=", "version=", "appDir=", "vst3Dir=", "standalone=", "startMenu=", "desktop=" })
    {
        const auto at = text.indexOf (last, attribute);
        EXPECT_GT (at, last) << attribute;
        last = at;
    }

    // The temporary name the file is written under must neither get into the text nor stay behind
    // in the folder.
    EXPECT_FALSE (text.contains (".ovrix-new"));
    EXPECT_FALSE (juce::File (options.appDir).getChildFile ("install.xml.ovrix-new").exists());
}

#if ! JUCE_WINDOWS
// Python's own XML parser reads what the manifest says.
TEST (Manifest, ReadsBackWithAnIndependentParser)
{
    SetupRoot setup;
    const auto options = manifestOptions (setup);
    juce::File (options.appDir).createDirectory();
    ASSERT_TRUE (Engine::writeManifest (options, appList, vst3List));

    juce::ChildProcess python;
    // The path goes in as an argument of its own, sys.argv[1], so its spaces need no quoting.
    ASSERT_TRUE (python.start (juce::StringArray {
        "/usr/bin/python3", "-c",
        "import sys, xml.etree.ElementTree as E\n"
        "r = E.parse(sys.argv[1]).getroot()\n"
        "print(r.tag, *(r.get(a) for a in ['product','version','standalone','startMenu','desktop']), sep='|')\n"
        "print(r.get('appDir'))\nprint(r.get('vst3Dir'))\n"
        "for f in r: print(f.tag, f.get('root'), f.get('path'), sep='|')\n",
        juce::File (options.appDir).getChildFile ("install.xml").getFullPathName() }));

    juce::StringArray lines;
    lines.addLines (tsr::test::readAllOutput (python).trimEnd());
    // Python exits with an error when the XML does not parse, which this reports before the lines
    // are compared.
    ASSERT_EQ (python.getExitCode(), 0u);

    // The flags are written as 1 and 0, here in the order standalone, startMenu, desktop. Program
    // files come before VST3 files, each group in list order.
    const juce::StringArray expected { "ovrixInstall|ovrix Tessara|1.6.5|0|1|0",
                                       options.appDir,
                                       options.vst3Dir,
                                       "File|app|ovrix Tessara.exe",
                                       "File|app|licenses/JUCE.txt",
                                       "File|app|ovrix Tessara Setup.exe",
                                       "File|vst3|ovrix Tessara.vst3/desktop.ini",
                                       "File|vst3|ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3" };
    EXPECT_EQ (lines, expected);
}
#endif

TEST (Manifest, ReadsBackThroughReadInstalled)
{
    SetupRoot setup;
    const auto options = manifestOptions (setup);
    juce::File (options.appDir).createDirectory();
    ASSERT_TRUE (Engine::writeManifest (options, appList, vst3List));
    // No install has run here, so the test records the folder itself; readInstalled finds
    // install.xml through it.
    setup.engine().registry().setString (setup.engine().productKey() + "InstallDir", options.appDir);

    const auto state = setup.engine().readInstalled();
    EXPECT_EQ (state.appFiles, appList);
    EXPECT_EQ (state.vst3Files, vst3List);
    EXPECT_FALSE (state.standalone);
    EXPECT_TRUE (state.startMenu);
    EXPECT_FALSE (state.desktop);
}

// Neither level of missing/folder exists, and an empty folder name must fail in the same way. Both
// are reported through the return value.
TEST (Manifest, ReportsAFolderItCannotWriteTo)
{
    SetupRoot setup;
    auto options = manifestOptions (setup);
    options.appDir = setup.root().getChildFile ("missing/folder").getFullPathName();
    EXPECT_FALSE (Engine::writeManifest (options, appList, vst3List));

    options.appDir = "";
    EXPECT_FALSE (Engine::writeManifest (options, appList, vst3List));
}

} // namespace
} // namespace ovrix::setup
