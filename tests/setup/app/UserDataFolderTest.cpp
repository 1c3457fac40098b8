// The elevated copy may run as another account than the user who started the setup (a
// standard user elevates with an administrator's name and password), so it is handed the
// user's data folder and reset and uninstall clear that folder, never its own account's. A
// folder handed over that is not there is not made, and one that is a link or anything but
// a folder is refused; either way nothing else is cleared in its place.

#include "AppTestSupport.h"
#include "platform/PlatformPaths.h"
#include "setup/app/CommandLine.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup::test
{
namespace
{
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

        if (c.uninstall)
            app.setup.installDefault();

        // The elevated account's own folder, which must stay as it is.
        const auto own = app.setup.root().getChildFile ("AppData/ovrix Tessara");
        fillUserData (own);
        const auto ownBefore = filesBelow (own);

        const auto handed = app.setup.tempFolder().getChildFile ("Users/user/AppData/ovrix Tessara");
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

} // namespace
} // namespace ovrix::setup::test
