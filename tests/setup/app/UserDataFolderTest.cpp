// The elevated copy may run as another account than the user who started the setup (a
// standard user elevates with an administrator's name and password), so it is handed the
// user's data folder and reset and uninstall clear that folder, never its own account's. A
// folder handed over that is not there is not made, and one that is a link or anything but
// a folder is refused; either way nothing else is cleared in its place.
//
// The option is taken from any caller, and the elevated copy acts with an administrator's
// rights: a handed folder must be a user's own settings folder of the product, or a run that
// would clear it is refused before anything is touched. A run that clears no user data goes
// on and leaves the folder alone: a settings folder that is a junction or lies on another
// drive must not keep anyone from installing, repairing or moving the program.
//
//     temp/
//       root/                          the test root; root/AppData is the elevated account's
//       Users/user/AppData/            the user's roaming application data (the system's, as
//         ovrix Tessara/               the platform layer names it for the test)

#include "AppTestSupport.h"
#include "platform/PlatformPaths.h"
#include "setup/app/CommandLine.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup::test
{
namespace
{
/** The user's own folders, as the platform layer names them, below the test's temporary folder. */
struct UsersFolders
{
    explicit UsersFolders (const juce::File& temp) : user (temp.getChildFile ("Users/user"))
    {
        tsr::platform::setFolderRootForTesting (user);
    }
    ~UsersFolders() { tsr::platform::setFolderRootForTesting ({}); }

    const juce::File user;
    const juce::File roaming = user.getChildFile ("AppData");
    const juce::File userData = roaming.getChildFile ("ovrix Tessara");
};

// What the standalone program and the instrument keep in a user-data folder.
void fillUserData (const juce::File& folder)
{
    folder.getChildFile ("Controller Profiles/Launchpad.ovrixmap").create();
    folder.getChildFile ("ovrix Tessara.settings").replaceWithText ("<PROPERTIES/>");
    folder.getChildFile ("updates.json").replaceWithText ("{}");
}

juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray found;

    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                   juce::File::FollowSymlinks::no))
        found.add (file.getRelativePathFrom (folder));

    found.sort (false);
    return found;
}

TEST (UserDataFolder, TheElevatedCopyIsHandedTheUsersFolderFirst)
{
    AppRoot app;
    app.system.elevated = false;
    const juce::StringArray arguments{"--silent", "uninstall", "--user-data"};

    app.start (arguments);

    ASSERT_EQ (app.system.starts.size(), 1u);
    ASSERT_TRUE (app.system.starts[0].elevated);
    juce::StringArray expected{
        "--user-data-folder",
        tsr::platform::userAppDataFolder().getChildFile ("ovrix Tessara").getFullPathName()};
    expected.addArray (arguments);
    EXPECT_EQ (splitWindowsArguments (app.system.starts[0].parameters), expected);
}

enum class Handed
{
    folder,  // the user's folder, with the user's files
    missing, // nothing at that path
    empty,   // the option as the last item: no folder named
#if !JUCE_WINDOWS
    link, // a link to a folder with files (a link of the test's own; under wine see setup_cycle.py)
#endif
};

struct HandedCase
{
    const char* what;
    Handed handed;
    bool uninstall; // else reset
    int exitCode;
};

const HandedCase handedCases[] = {
    {"reset of the user's folder", Handed::folder, false, 0},
    {"uninstall with the user's folder", Handed::folder, true, 0},
    {"reset of a missing folder", Handed::missing, false, 0},
    {"uninstall with a missing folder", Handed::missing, true, 0},
    {"reset of no folder", Handed::empty, false, 1},
    {"uninstall with no folder", Handed::empty, true, 1},
#if !JUCE_WINDOWS
    {"reset of a link", Handed::link, false, 1},
    {"uninstall with a link", Handed::link, true, 1},
#endif
};

TEST (UserDataFolder, ResetAndUninstallClearTheHandedFolderOnly)
{
    for (const auto& c : handedCases)
    {
        AppRoot app;
        const UsersFolders users (app.setup.tempFolder());

        if (c.uninstall)
            app.setup.installDefault();

        // The elevated account's own folder, which must stay as it is.
        const auto own = app.setup.root().getChildFile ("AppData/ovrix Tessara");
        fillUserData (own);
        const auto ownBefore = filesBelow (own);

        const auto handed = users.userData;
        const auto elsewhere = app.setup.tempFolder().getChildFile ("elsewhere");
        fillUserData (elsewhere);

        if (c.handed == Handed::folder)
            fillUserData (handed);

#if !JUCE_WINDOWS
        if (c.handed == Handed::link)
        {
            handed.getParentDirectory().createDirectory();
            ASSERT_TRUE (elsewhere.createSymbolicLink (handed, true)) << c.what;
        }
#endif

        juce::StringArray arguments{"--silent", c.uninstall ? "uninstall" : "reset"};

        if (c.uninstall)
            arguments.add ("--user-data");

        arguments.addArray (c.handed == Handed::empty
                                ? juce::StringArray{"--user-data-folder"}
                                : juce::StringArray{"--user-data-folder", handed.getFullPathName()});

        EXPECT_EQ (app.start (app.testArguments (arguments)).exitCode, c.exitCode) << c.what;
        EXPECT_EQ (filesBelow (own), ownBefore) << c.what << ": the elevated account's own folder stays";
        EXPECT_EQ (filesBelow (elsewhere).size(), 4) << c.what << ": what a link points at stays";

        switch (c.handed)
        {
            case Handed::folder:
                if (c.uninstall)
                {
                    EXPECT_FALSE (handed.exists()) << c.what;
                }
                else
                {
                    EXPECT_EQ (
                        filesBelow (handed),
                        juce::StringArray ("Controller Profiles", "ovrix Tessara.settings", "updates.json"))
                        << c.what << ": settings without a device keep their session";
                }
                break;
            case Handed::missing:
                EXPECT_FALSE (handed.exists() || handed.getParentDirectory().exists())
                    << c.what << ": not made";
                break;
            case Handed::empty:
                break;
#if !JUCE_WINDOWS
            case Handed::link:
                EXPECT_TRUE (handed.isSymbolicLink()) << c.what << ": refused, not removed";
                break;
#endif
        }
    }
}

enum class Hostile
{
    driveRoot,      // the drive's root, or "/"
    home,           // the user's home folder
    otherProgram,   // another program's folder, holding files of our names
    namedElsewhere, // a folder named "ovrix Tessara" outside any roaming folder
    programFolder,  // the program folder, installed into the roaming folder
    holdsProgram,   // the user-data folder's place, with the program folder installed inside
    insideVst3,     // in the VST3 folder, installed as the roaming folder itself
    aFile,          // a file of that name
    relative,       // a name without a folder
    upAndDown,      // through ".." back to the roaming folder's name
#if !JUCE_WINDOWS
    link,          // a link of that name to a folder with files
    linkedRoaming, // the roaming folder a link to another folder
#endif
};

struct HostileCase
{
    const char* what;
    Hostile hostile;
    const char* why;
};

const HostileCase hostileCases[] = {
    {"the drive's root", Hostile::driveRoot, "is not named \"ovrix Tessara\""},
    {"a home folder", Hostile::home, "is not named \"ovrix Tessara\""},
    {"another program's folder", Hostile::otherProgram, "is not named \"ovrix Tessara\""},
    {"a folder of the name elsewhere", Hostile::namedElsewhere,
     "does not lie directly in a user's application-data folder"},
    {"the program folder", Hostile::programFolder, "is the program folder or lies inside it"},
    {"a folder holding the program folder", Hostile::holdsProgram, "holds the program folder"},
    {"inside the VST3 folder", Hostile::insideVst3, "lies inside the VST3 folder"},
    {"a file", Hostile::aFile, "is a link or not a folder"},
    {"a relative path", Hostile::relative, "is not a complete path"},
    {"a path through ..", Hostile::upAndDown, "is not a plain path (it holds \".\" or \"..\")"},
#if !JUCE_WINDOWS
    {"a link", Hostile::link, "is a link or not a folder"},
    {"in a roaming folder that is a link", Hostile::linkedRoaming, "lies in a folder that is a link"},
#endif
};

enum class Road
{
    silentReset,
    silentUninstall, // with --user-data
    window,          // opens; its reset and its uninstall with the settings are refused
    engineAlone,     // the engine's reset and uninstall, called directly
    silentInstall,   // over the installation
    silentRepair,
    silentMove,
};

/** The operations that clear user data refuse a hostile folder; the others go on without it. */
bool isRefused (Road road)
{
    return road == Road::silentReset || road == Road::silentUninstall;
}

// Lays out one hostile case and returns the value handed over.
juce::String layOut (const HostileCase& c, AppRoot& app, const UsersFolders& users)
{
    const auto temp = app.setup.tempFolder();
    fillUserData (app.setup.root().getChildFile ("AppData/ovrix Tessara"));
    const auto elsewhere = temp.getChildFile ("Elsewhere/ovrix Tessara");
    fillUserData (elsewhere);
    auto options = app.setup.engine().defaultOptions();

    switch (c.hostile)
    {
        case Hostile::programFolder:
            options.appDir = users.userData.getFullPathName();
            break;
        case Hostile::holdsProgram:
            options.appDir = users.userData.getChildFile ("Program").getFullPathName();
            break;
        case Hostile::insideVst3:
            options.vst3Dir = users.roaming.getFullPathName();
            break;
        default:
            break;
    }

    EXPECT_EQ (app.setup.engine().install (options, {}, {}), juce::String()) << c.what;
    fillUserData (users.user);
    users.user.getChildFile ("Documents/letter.txt").replaceWithText ("Dear ...");

    switch (c.hostile)
    {
        case Hostile::driveRoot:
#if JUCE_WINDOWS
            return "C:\\";
#else
            return "/";
#endif
        case Hostile::home:
            return users.user.getFullPathName();
        case Hostile::otherProgram:
        {
            const auto other = app.setup.root().getChildFile ("Program Files/Other/Other App");
            fillUserData (other);
            other.getChildFile ("Other App.exe").replaceWithText ("another program");
            return other.getFullPathName();
        }
        case Hostile::namedElsewhere:
            return elsewhere.getFullPathName();
        case Hostile::programFolder:
        case Hostile::holdsProgram:
        case Hostile::insideVst3:
            fillUserData (users.userData);
            return users.userData.getFullPathName();
        case Hostile::aFile:
            users.roaming.createDirectory();
            EXPECT_TRUE (users.userData.replaceWithText ("<settings/>")) << c.what;
            return users.userData.getFullPathName();
        case Hostile::relative:
            return "ovrix Tessara";
        case Hostile::upAndDown:
        {
            fillUserData (users.userData);
            const auto separator = juce::File::getSeparatorString();
            return users.roaming.getFullPathName() + separator + ".." + separator + "AppData" + separator +
                   "ovrix Tessara";
        }
#if !JUCE_WINDOWS
        case Hostile::link:
            users.roaming.createDirectory();
            EXPECT_TRUE (elsewhere.createSymbolicLink (users.userData, true)) << c.what;
            return users.userData.getFullPathName();
        case Hostile::linkedRoaming:
        {
            const auto real = temp.getChildFile ("Real AppData");
            fillUserData (real.getChildFile ("ovrix Tessara"));
            users.roaming.getChildFile ("ovrix Tessara").deleteRecursively();
            users.roaming.deleteRecursively();
            EXPECT_TRUE (real.createSymbolicLink (users.roaming, true)) << c.what;
            return users.userData.getFullPathName();
        }
#endif
    }

    return {};
}

// Whether an operation that goes on may change the path (relative to the test's folder): the
// product's listed files and the folders that hold them, and its records. Nothing else.
struct ProductPaths
{
    ProductPaths (const juce::File& temp, const juce::File& root, const InstallState& state)
    {
        for (const auto& relative : state.appFiles)
            files.add (juce::File (state.appDir).getChildFile (relative).getRelativePathFrom (temp));

        files.add (juce::File (state.appDir).getChildFile ("install.xml").getRelativePathFrom (temp));

        for (const auto& relative : state.vst3Files)
            files.add (juce::File (state.vst3Dir).getChildFile (relative).getRelativePathFrom (temp));

        for (const auto* records : {"Registry", "Start Menu", "Desktop"})
            recordFolders.add (root.getChildFile (records).getRelativePathFrom (temp));
    }

    bool mayChange (const juce::String& path, const juce::String& bytes) const
    {
        for (const auto& folder : recordFolders)
            if (path == folder || path.startsWith (folder + juce::File::getSeparatorString()))
                return true;

        for (const auto& file : files)
            if (path == file || (bytes == "/" && file.startsWith (path + juce::File::getSeparatorString())))
                return true;

        return false;
    }

    juce::StringArray files, recordFolders;
};

// Each hostile value is refused before anything is touched by the operations that clear user
// data, on every road: the sentence names the folder and says why, the exit code is 1, and
// every byte below the test's folder stays. The window opens with nothing touched, and refuses
// its reset and its uninstall with the settings the same way. Install, repair and move go on:
// the silent log says the folder was left alone and why, and nothing but the product's own
// files and records changes.
TEST (UserDataFolder, HostileFoldersAreRefusedWithNothingTouched)
{
    for (const auto& c : hostileCases)
    {
        for (const auto road : {Road::silentReset, Road::silentUninstall, Road::window, Road::engineAlone,
                                Road::silentInstall, Road::silentRepair, Road::silentMove})
        {
            const tsr::test::TempFolder logs;
            AppRoot app;
            const UsersFolders users (app.setup.tempFolder());
            const auto value = layOut (c, app, users);
            const auto expected = "The folder handed over for your settings, " + value + ", " + c.why +
                                  ", so nothing was changed.";
            const auto log = logs.file ("setup.log");
            const auto before = treeOf (app.setup.tempFolder());
            const auto what = juce::String (c.what) + " (road " + juce::String ((int)road) + ")";
            const ProductPaths product (app.setup.tempFolder(), app.setup.root(),
                                        app.setup.engine().readInstalled());

            if (road == Road::engineAlone)
            {
                auto engine = app.makeEngine (app.setup.root().getFullPathName());
                engine->useUserDataFolder (value);
                EXPECT_EQ (engine->reset (true, true), expected) << what;
                EXPECT_EQ (engine->uninstall (engine->readInstalled(), true, {}), expected) << what;
            }
            else if (road == Road::window)
            {
                const auto outcome = app.start (app.testArguments ({"--user-data-folder", value}));
                EXPECT_TRUE (outcome.openWindow) << what;
                EXPECT_EQ (outcome.exitCode, 0) << what;
                EXPECT_TRUE (app.system.warnings.isEmpty()) << what;

                SetupComponent component (*app.startup->engine, app.system, [] {});
                EXPECT_EQ (component.currentPage(), Page::maintenance) << what;

                for (const auto uninstall : {false, true})
                {
                    click (component, uninstall ? "UNINSTALL" : "RESET TO DEFAULTS");

                    if (uninstall)
                        click (component, "Also remove my settings (audio setup, controller profiles)");

                    click (component, "NEXT");
                    ASSERT_TRUE (waitForOperation (component)) << what;
                    EXPECT_EQ (component.currentPage(), Page::error) << what;
                    EXPECT_EQ (component.getErrorText(), expected) << what;
                    click (component, "BACK");
                }
            }
            else
            {
                const juce::StringArray operations{"reset", "uninstall", "", "", "install", "repair", "move"};
                juce::StringArray arguments{"--silent", operations[(int)road], "--log",
                                            log.getFullPathName()};

                if (road == Road::silentUninstall)
                    arguments.add ("--user-data");

                if (road == Road::silentMove)
                    arguments.addArray (
                        {"--appdir", app.setup.root().getChildFile ("Moved/App").getFullPathName(),
                         "--vst3dir", app.setup.root().getChildFile ("Moved/VST3").getFullPathName()});

                arguments.addArray ({"--user-data-folder", value});
                const auto outcome = app.start (app.testArguments (arguments));
                EXPECT_FALSE (outcome.openWindow) << what;

                if (isRefused (road))
                {
                    EXPECT_EQ (outcome.exitCode, 1) << what;
                    EXPECT_EQ (log.loadFileAsString(), "ERROR " + expected + "\r\n\r\n") << what;
                }
                else
                {
                    EXPECT_EQ (outcome.exitCode, 0) << what;
                    const auto lines = juce::StringArray::fromLines (log.loadFileAsString());
                    EXPECT_EQ (lines[0], "OK") << what;
                    EXPECT_EQ (lines[1], "left alone the folder handed over for your settings, " + value +
                                             ", which " + c.why)
                        << what;
                    EXPECT_TRUE (
                        lines[2].startsWith (road == Road::silentMove ? "moved " : "installed 1.6.5"))
                        << what << ": " << lines[2];
                }
            }

            EXPECT_TRUE (app.system.starts.empty()) << what;
            const auto after = treeOf (app.setup.tempFolder());

            const auto wentOn = !isRefused (road) && road != Road::engineAlone && road != Road::window;

            if (!wentOn)
            {
                EXPECT_EQ (after.size(), before.size()) << what;
            }

            for (const auto& [path, bytes] : before)
                EXPECT_TRUE ((after.count (path) == 1 && after.at (path) == bytes) ||
                             (wentOn && product.mayChange (path, bytes)))
                    << what << ": " << path << " changed";
        }
    }
}

} // namespace
} // namespace ovrix::setup::test
