#include "SetupTestSupport.h"

#include <gtest/gtest.h>

namespace ovrix::setup
{
namespace
{
using namespace test;

struct UserData
{
    explicit UserData (Engine& engine) : folder (engine.userDataFolder())
    {
        profiles().createDirectory();
        settings().replaceWithText ("<PROPERTIES/>");
        profiles().getChildFile ("Launchpad.ovrixmap").replaceWithText ("<map/>");
        folder.getChildFile ("updates.json").replaceWithText ("{}");
    }

    juce::File settings() const { return folder.getChildFile ("ovrix Tessara.settings"); }
    juce::File profiles() const { return folder.getChildFile ("Controller Profiles"); }

    juce::File folder;
};

TEST (Reset, AudioSettingsOnlyLeavesTheProfiles)
{
    SetupRoot setup;
    const UserData data (setup.engine());

    EXPECT_EQ (setup.engine().reset (true, false), juce::String());
    EXPECT_FALSE (data.settings().exists());
    EXPECT_TRUE (data.profiles().getChildFile ("Launchpad.ovrixmap").existsAsFile());
    EXPECT_TRUE (data.folder.getChildFile ("updates.json").existsAsFile());
    EXPECT_EQ (setup.engine().actionLog, juce::StringArray ("removed the standalone audio settings"));
}

TEST (Reset, ProfilesLeaveAnEmptyFolder)
{
    SetupRoot setup;
    const UserData data (setup.engine());
    data.profiles().getChildFile ("sub/Other.ovrixmap").create();

    EXPECT_EQ (setup.engine().reset (false, true), juce::String());
    EXPECT_TRUE (data.profiles().isDirectory());
    EXPECT_EQ (data.profiles().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (data.settings().existsAsFile());
    EXPECT_EQ (setup.engine().actionLog, juce::StringArray ("removed the saved controller profiles"));
}

// Nothing to delete still counts as done, and both lines are logged.
TEST (Reset, WithoutAnySettingsFile)
{
    SetupRoot setup;
    EXPECT_EQ (setup.engine().reset (true, true), juce::String());
    EXPECT_TRUE (juce::File (setup.engine().userDataFolder()).getChildFile ("Controller Profiles").isDirectory());
    EXPECT_EQ (setup.engine().actionLog,
               juce::StringArray ("removed the standalone audio settings", "removed the saved controller profiles"));
}

// A settings file that cannot be deleted is reported, with its path, and the log says so.
TEST (Reset, AFailedDeletionIsReported)
{
    SetupRoot setup;
    const UserData data (setup.engine());
    UnwritablePath locked (data.folder);
    ASSERT_TRUE (locked.isUnwritable());

    const auto error = setup.engine().reset (true, false);
    EXPECT_TRUE (error.startsWith ("Could not remove " + data.settings().getFullPathName())) << error;
    EXPECT_TRUE (data.settings().existsAsFile());
    EXPECT_EQ (setup.engine().actionLog, juce::StringArray ("could not remove the standalone audio settings"));
}

#if ! JUCE_WINDOWS
// A profiles folder that is a link to somewhere else: the link goes, what it points at stays.
TEST (Reset, AProfilesLinkIsNotFollowed)
{
    SetupRoot setup;
    const auto elsewhere = setup.tempFolder().getChildFile ("elsewhere");
    elsewhere.getChildFile ("keep.ovrixmap").create();
    const juce::File folder (setup.engine().userDataFolder());
    folder.createDirectory();
    ASSERT_TRUE (elsewhere.createSymbolicLink (folder.getChildFile ("Controller Profiles"), true));

    EXPECT_EQ (setup.engine().reset (false, true), juce::String());
    EXPECT_TRUE (elsewhere.getChildFile ("keep.ovrixmap").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Controller Profiles").isSymbolicLink());
    EXPECT_TRUE (folder.getChildFile ("Controller Profiles").isDirectory());
}
#endif

} // namespace
} // namespace ovrix::setup
