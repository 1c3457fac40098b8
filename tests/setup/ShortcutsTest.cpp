/*
 * Checks which shortcuts the engine makes and removes, and in which folders it finds TSR
 * Tessara.vst3 bundles. The first test takes one root through a table of choices, compares each
 * folder's contents as a joined list of names, then reads the links back. No test here runs an
 * install: each puts the files it needs in place itself.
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

// The links each combination of choices makes, in one program folder that holds the manual
// and (when the case says so) the program. The cases run one after another on the same
// folders, so each also shows that the previous case's links are gone.
struct LinkCase
{
    bool standalone, startMenu, desktop, programExists;
    const char* startMenuLinks; // sorted, joined with "|"; "-" when the folder must not exist
    const char* desktopLinks;
};

// A program link needs both the standalone choice and the program on disk: the third case asks for
// a desktop link without standalone and the fifth lacks the program, so neither gets one. The
// manual and repair links follow the start menu choice alone.
constexpr std::array<LinkCase, 6> linkCases {{
    { true, true, true, true, "Repair or Uninstall.lnk|User Manual.lnk|ovrix Tessara.lnk", "ovrix Tessara.lnk" },
    { true, true, false, true, "Repair or Uninstall.lnk|User Manual.lnk|ovrix Tessara.lnk", "" },
    { false, true, true, true, "Repair or Uninstall.lnk|User Manual.lnk", "" },
    { true, false, true, true, "-", "ovrix Tessara.lnk" },
    { true, true, true, false, "Repair or Uninstall.lnk|User Manual.lnk", "" },
    { false, false, false, true, "-", "" },
}};

juce::String linkNames (const juce::File& folder)
{
    // A missing folder gives "-" and an empty one an empty string, so the table can tell a removed
    // start menu folder from an emptied one.
    if (! folder.isDirectory())
        return "-";

    juce::StringArray names;
    for (const auto& link : folder.findChildFiles (juce::File::findFiles, false))
        names.add (link.getFileName());

    // Sorts with case, so the capitals of Repair and User come before the lower-case ovrix, as in
    // the table.
    names.sort (false);
    return names.joinIntoString ("|");
}

void expectLink (const juce::File& link, const juce::File& target, const char* description)
{
    // A missing link passes here, because the caller has already compared the names in the folder
    // with the table.
    if (! link.existsAsFile())
        return;

    const auto read = shell::readShortcut (link);
    EXPECT_TRUE (read.valid) << link.getFullPathName();
    EXPECT_EQ (juce::File (read.target), target) << link.getFullPathName();
    EXPECT_EQ (read.description, juce::String (description)) << link.getFullPathName();
}

TEST (Shortcuts, FollowTheChoicesAndThePresenceOfTheProgram)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    const auto manual = setup.app ("Manual/ovrix Tessara - User Manual.pdf");
    // This also makes the parent folders, so the program folder exists when the loop writes the
    // program into it.
    manual.create();
    const juce::File startMenu (engine.startMenuFolder());
    const juce::File desktop (engine.desktopFolder());

    for (const auto& c : linkCases)
    {
        const auto trace = juce::String ("standalone ") + (c.standalone ? "1" : "0") + " startMenu " + (c.startMenu ? "1" : "0")
                           + " desktop " + (c.desktop ? "1" : "0") + " program " + (c.programExists ? "1" : "0");
        setup.app ("ovrix Tessara.exe").deleteFile();
        if (c.programExists)
            setup.app ("ovrix Tessara.exe").replaceWithText ("program");

        auto options = engine.defaultOptions();
        options.standalone = c.standalone;
        options.startMenu = c.startMenu;
        options.desktop = c.desktop;
        engine.createShortcuts (options);

        EXPECT_EQ (linkNames (startMenu), juce::String (c.startMenuLinks)) << trace;
        // A desktop folder that does not exist counts as one without links, whereas the start menu
        // folder must really be absent where the table says "-".
        EXPECT_EQ (linkNames (desktop).replace ("-", ""), juce::String (c.desktopLinks)) << trace;

        expectLink (startMenu.getChildFile ("ovrix Tessara.lnk"), setup.app ("ovrix Tessara.exe"), "ovrix Tessara");
        expectLink (startMenu.getChildFile ("User Manual.lnk"), manual, "ovrix Tessara user manual");
        expectLink (startMenu.getChildFile ("Repair or Uninstall.lnk"), setup.app ("ovrix Tessara Setup.exe"),
                    "Repair, reset, move or uninstall ovrix Tessara");
        expectLink (desktop.getChildFile ("ovrix Tessara.lnk"), setup.app ("ovrix Tessara.exe"), "ovrix Tessara");
    }
}

TEST (Shortcuts, RemoveDeletesTheStartMenuFolderAndTheDesktopLinkOnly)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    // Without the program no desktop link would be made, and the check that it is gone would prove
    // nothing.
    setup.app ("ovrix Tessara.exe").create();
    auto options = engine.defaultOptions();
    options.desktop = true;
    engine.createShortcuts (options);

    const juce::File desktop (engine.desktopFolder());
    desktop.getChildFile ("Someone else.lnk").replaceWithText ("not ours");
    // A foreign file in the start menu folder goes with the folder, while on the desktop a foreign
    // link stays.
    juce::File (engine.startMenuFolder()).getChildFile ("added by the user.txt").replaceWithText ("x");

    engine.removeShortcuts();
    EXPECT_FALSE (juce::File (engine.startMenuFolder()).exists());
    EXPECT_FALSE (desktop.getChildFile ("ovrix Tessara.lnk").exists());
    EXPECT_TRUE (desktop.getChildFile ("Someone else.lnk").existsAsFile());
}

TEST (OldBundles, AreFoundInTheChosenAndTheDefaultVst3FolderOnce)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    auto options = engine.defaultOptions();
    EXPECT_TRUE (engine.findOldBundles (options).isEmpty());

    setup.vst3 ("TSR Tessara.vst3/Contents/x86_64-win").createDirectory();
    // The chosen folder is still the default one here, so a search of both must not list the same
    // bundle twice.
    EXPECT_EQ (engine.findOldBundles (options), juce::StringArray (setup.vst3 ("TSR Tessara.vst3").getFullPathName()));

    const auto chosen = setup.root().getChildFile ("Chosen VST3");
    chosen.getChildFile ("TSR Tessara.vst3").createDirectory();
    options.vst3Dir = chosen.getFullPathName();
    EXPECT_EQ (engine.findOldBundles (options),
               juce::StringArray (chosen.getChildFile ("TSR Tessara.vst3").getFullPathName(),
                                  setup.vst3 ("TSR Tessara.vst3").getFullPathName()));

    // The folder has to go before a file can take its name. A plain file is no bundle, so only the
    // one in the default folder is left.
    chosen.getChildFile ("TSR Tessara.vst3").deleteRecursively();
    chosen.getChildFile ("TSR Tessara.vst3").replaceWithText ("a file, not a bundle");
    EXPECT_EQ (engine.findOldBundles (options).size(), 1);
}

} // namespace
} // namespace ovrix::setup
