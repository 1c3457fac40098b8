#include "SetupTestSupport.h"
#include "setup/StandaloneSettings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace ovrix::setup
{
namespace
{
using namespace test;

/** A session as the standalone program saves it: its project's state block in base64. */
juce::String session()
{
    juce::Random random (89);
    juce::MemoryBlock block (6000);

    for (size_t i = 0; i < block.getSize(); ++i)
        block[i] = static_cast<char> (random.nextInt (256));

    return block.toBase64Encoding();
}

/** The settings file as JUCE's standalone wrapper writes it, with its own properties file:
    the session, the last project file, the window's place and, with the device, the audio
    device (an element) and the input mute of the same dialog between them. */
void writeSettings (const juce::File& file, bool withDevice)
{
    file.deleteFile(); // a properties file starts from what it finds
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile settings (file, options);
    settings.setValue ("filterState", session());

    if (withDevice)
    {
        const auto device = juce::parseXML (
            R"x(<DEVICESETUP deviceType="Windows Audio" audioOutputDeviceName="Speakers (USB Audio)" )x"
            R"x(audioInputDeviceName="" audioDeviceRate="48000.0" audioDeviceBufferSize="256">)x"
            R"x(<MIDIINPUT name="Launchpad" identifier="usb-1"/></DEVICESETUP>)x");
        settings.setValue ("audioSetup", device.get());
    }

    settings.setValue ("lastStateFile",
                       juce::String::fromUTF8 ("C:\\Users\\Zo\xc3\xab\\\"Night\" & <day>.tsr"));
    settings.setValue ("windowX", 140);

    if (withDevice)
        settings.setValue ("shouldMuteInput", true);

    settings.setValue ("windowY", 96);
    ASSERT_TRUE (settings.save());
}

struct UserData
{
    explicit UserData (Engine& engine) : folder (engine.userDataFolder())
    {
        profiles().createDirectory();
        writeSettings (settings(), true);
        profiles().getChildFile ("Launchpad.ovrixmap").replaceWithText ("<map/>");
        folder.getChildFile ("updates.json").replaceWithText ("{}");
    }

    juce::File settings() const { return folder.getChildFile ("ovrix Tessara.settings"); }
    juce::File profiles() const { return folder.getChildFile ("Controller Profiles"); }

    juce::File folder;
};

/** What the reset says of a settings file it left as it was: no program to close, since none
    holds it, and where the device can be chosen all the same. */
juce::String settingsLeft (const juce::File& settings)
{
    return "Could not take the audio settings out of " + settings.getFullPathName() +
           ": it could not be read or written, or is larger than 256 MB, and stays as it was. Choose the audio "
           "device in the standalone app under Options > Audio/MIDI Settings instead.";
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// The settings file also holds the session the program reopens: only the device goes, and
// the rest is the file the program itself would write without it, byte for byte.
TEST (Reset, AudioSettingsGoAndTheSessionStays)
{
    SetupRoot setup;
    const UserData data (setup.engine());
    const auto expected = setup.tempFolder().getChildFile ("expected.settings");
    writeSettings (expected, false);
    ASSERT_NE (bytesOf (data.settings()), bytesOf (expected));

    EXPECT_EQ (setup.engine().reset (true, false), juce::String());
    EXPECT_EQ (bytesOf (data.settings()), bytesOf (expected));
    EXPECT_TRUE (data.settings()
                     .getParentDirectory()
                     .findChildFiles (juce::File::findFiles, false, "*.ovrix-*")
                     .isEmpty())
        << "no scratch or kept file is left beside the settings";

    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    const juce::PropertiesFile read (data.settings(), options);
    EXPECT_TRUE (read.getValue ("filterState") == session()) << "the session as it was";
    EXPECT_EQ (read.getIntValue ("windowX"), 140);
    EXPECT_FALSE (read.containsKey ("audioSetup"));
    EXPECT_FALSE (read.containsKey ("shouldMuteInput"));

    EXPECT_TRUE (data.profiles().getChildFile ("Launchpad.ovrixmap").existsAsFile());
    EXPECT_TRUE (data.folder.getChildFile ("updates.json").existsAsFile());
    EXPECT_EQ (setup.engine().actionLog, juce::StringArray ("removed the standalone audio settings"));
}

// Settings without a device are not written at all.
TEST (Reset, SettingsWithoutADeviceStayAsTheyAre)
{
    SetupRoot setup;
    const UserData data (setup.engine());
    writeSettings (data.settings(), false);
    const auto before = bytesOf (data.settings());

    EXPECT_EQ (setup.engine().reset (true, false), juce::String());
    EXPECT_EQ (bytesOf (data.settings()), before);
    EXPECT_EQ (setup.engine().actionLog, juce::StringArray ("removed the standalone audio settings"));
}

// A file the program could not read back as its settings holds no session to keep: it goes
// whole, as before.
struct Unreadable
{
    const char* what;
    const char* text;
};

constexpr std::array<Unreadable, 6> unreadable{{
    {"empty", ""},
    {"not XML", "audioSetup=ALSA\nfilterState=AAAA\n"},
    {"another root", "<settings><VALUE name=\"audioSetup\" val=\"x\"/></settings>"},
    {"cut short", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n  <VALUE "
                  "name=\"filterState\" val=\"AA"},
    {"cut inside the root", "<PROPERTIES>\r\n  <VALUE name=\"audioSetup\" val=\"x\"/>\r\n"},
    {"a document type", "<!DOCTYPE PROPERTIES [<!ENTITY d \"x\">]><PROPERTIES><VALUE name=\"windowX\" "
                        "val=\"&d;\"/></PROPERTIES>"},
}};

TEST (Reset, AFileThatIsNoSettingsGoesWhole)
{
    for (const auto& c : unreadable)
    {
        SetupRoot setup;
        const UserData data (setup.engine());
        ASSERT_TRUE (data.settings().replaceWithText (c.text)) << c.what;

        EXPECT_EQ (setup.engine().reset (true, false), juce::String()) << c.what;
        EXPECT_FALSE (data.settings().exists()) << c.what;
        EXPECT_EQ (setup.engine().actionLog, juce::StringArray ("removed the standalone audio settings"))
            << c.what;
    }

    // Nested past what any reader of outside files takes.
    SetupRoot setup;
    const UserData data (setup.engine());
    ASSERT_TRUE (
        data.settings().replaceWithText ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 5000) +
                                         juce::String::repeatedString ("</a>", 5000) + "</PROPERTIES>"));
    EXPECT_EQ (setup.engine().reset (true, false), juce::String());
    EXPECT_FALSE (data.settings().exists());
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

// The profiles go before their empty folder is made again; a reset that removed them and then
// found the name taken says both, and where there was nothing to remove, only what it could not
// make.
TEST (Reset, AProfilesFolderNotMadeAgainIsReportedAsSuch)
{
    for (const auto there : {true, false})
    {
        SCOPED_TRACE (there ? "profiles removed" : "no user-data folder");
        SetupRoot setup;
        auto& engine = setup.engine();
        const juce::File folder (engine.userDataFolder());
        const auto profiles = folder.getChildFile ("Controller Profiles");

        ASSERT_TRUE (folder.getParentDirectory().createDirectory());

        if (there)
        {
            const UserData data (engine);
        }

        ASSERT_EQ (folder.isDirectory(), there);

        // A file put at the name, once the profiles are gone, before the folder is made.
        bool taken = false;
        const BeforeChangeHook hook (
            [&] (const juce::File& file)
            { taken = taken || (file == profiles && !profiles.exists() && profiles.create().wasOk()); });

        const auto error = engine.reset (false, true);

        ASSERT_TRUE (taken);
        EXPECT_FALSE (profiles.getChildFile ("Launchpad.ovrixmap").exists());
        const auto path = profiles.getFullPathName();

        if (there)
        {
            EXPECT_EQ (error,
                       "Removed the saved controller profiles, but could not make their empty folder " +
                           path + ".");
            EXPECT_EQ (engine.actionLog, juce::StringArray ("removed the saved controller profiles",
                                                            "could not make the empty profiles folder"));
        }
        else
        {
            EXPECT_EQ (error, "Could not make the empty folder " + path + " for the controller profiles.");
            EXPECT_EQ (engine.actionLog, juce::StringArray ("could not make the empty profiles folder"));
        }
    }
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

// Settings whose device cannot be removed are reported, with their path, and the log says so.
TEST (Reset, AFailedRemovalIsReported)
{
    SetupRoot setup;
    const UserData data (setup.engine());
    UnwritablePath locked (data.folder);
    ASSERT_TRUE (locked.isUnwritable());

    EXPECT_EQ (setup.engine().reset (true, false), settingsLeft (data.settings()));
    EXPECT_TRUE (data.settings().existsAsFile());
    EXPECT_EQ (setup.engine().actionLog, juce::StringArray ("could not remove the standalone audio settings"));
}

// A settings file that could not be read may hold the session all the same, whatever it
// holds: it stays as it was, and the reset says so.
TEST (Reset, ASettingsFileWhoseReadFailsStays)
{
    for (const auto withSettings : {true, false})
    {
        SetupRoot setup;
        const UserData data (setup.engine());

        if (!withSettings)
        {
            ASSERT_TRUE (data.settings().replaceWithText (unreadable[1].text));
        }

        const auto before = bytesOf (data.settings());
        const ReadFailure failure ([&] (const juce::File& file) { return file == data.settings(); });

        EXPECT_EQ (setup.engine().reset (true, false), settingsLeft (data.settings())) << withSettings;
        EXPECT_EQ (bytesOf (data.settings()), before) << withSettings;
        EXPECT_EQ (setup.engine().actionLog,
                   juce::StringArray ("could not remove the standalone audio settings"))
            << withSettings;
    }
}

// The user-data folder is the program's own: when it is a link, neither the settings nor the
// profiles are reached through it, and the reset says what it could not remove.
//
//     AppData/ovrix Tessara -> elsewhere
//     elsewhere/ovrix Tessara.settings, Controller Profiles/Launchpad.ovrixmap   must stay
TEST (Reset, AUserDataFolderThatIsALinkIsNotFollowed)
{
    SetupRoot setup;
    FolderLinks links;
    const juce::File folder (setup.engine().userDataFolder());
    const auto elsewhere = setup.tempFolder().getChildFile ("elsewhere");
    writeSettings (elsewhere.getChildFile ("ovrix Tessara.settings"), true);
    ASSERT_TRUE (elsewhere.getChildFile ("Controller Profiles").createDirectory());
    ASSERT_TRUE (
        elsewhere.getChildFile ("Controller Profiles/Launchpad.ovrixmap").replaceWithText ("<map/>"));
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (links.make (elsewhere, folder));
    const auto before = treeOf (elsewhere);

    const auto error = setup.engine().reset (true, true);
    EXPECT_TRUE (error.startsWith (settingsLeft (folder.getChildFile ("ovrix Tessara.settings")) +
                                   " Could not remove "))
        << error;
    EXPECT_EQ (treeOf (elsewhere), before);
    EXPECT_TRUE (folder.isSymbolicLink());
    EXPECT_EQ (setup.engine().actionLog,
               juce::StringArray ("could not remove the standalone audio settings",
                                  "could not remove the saved controller profiles"));
}

// The profiles go only from the folder that was looked at, and their empty folder is made only
// in it. Between the look at the user-data folder and the removal of its profiles or the
// making of their folder, a user who may write beside it could put a link to another folder in
// its place, one whose profiles are not this user's:
//
//     AppData/ovrix Tessara -> elsewhere          there before, or put there in between
//     elsewhere/Controller Profiles/Launchpad.ovrixmap, keep.txt   must stay
//
// A folder that is not there holds nothing to delete: nothing is deleted, and the profiles
// folder is made only in the setup's own settings folder, never in one handed over, and never
// through a link, at any level. Then the other folder holds no profiles folder, so one made
// through the link would show in it. The link is put in place from the installer's own seam,
// the first time it is called for the link's place or a path inside it: right after the look
// at a folder that is not there, right before the profiles folder is made, right before the
// removal of the profiles begins.
enum class UserDataBefore
{
    missing,
    realFolder,
    linkElsewhere,
};

enum class ProfilesOutcome
{
    nothingTouched,
    onlyTheFolderMade,
    deletedAndMadeAgain,
    refused,
    notMade,
};

struct ProfilesCase
{
    const char* what;
    UserDataBefore before;
    bool handed;
    const char* linkInTheGap; // where, inside the user-data folder ("" for itself); nullptr for none
    ProfilesOutcome outcome;
};

constexpr std::array<ProfilesCase, 7> profilesCases{{
    {"missing, handed over", UserDataBefore::missing, true, "", ProfilesOutcome::nothingTouched},
    {"missing, the setup's own", UserDataBefore::missing, false, nullptr, ProfilesOutcome::onlyTheFolderMade},
    {"missing, the setup's own, a link put in its place", UserDataBefore::missing, false, "",
     ProfilesOutcome::notMade},
    {"missing, the setup's own, a link put at its profiles folder", UserDataBefore::missing, false,
     "Controller Profiles", ProfilesOutcome::notMade},
    {"a real folder", UserDataBefore::realFolder, true, nullptr, ProfilesOutcome::deletedAndMadeAgain},
    {"a real folder swapped for a link", UserDataBefore::realFolder, false, "", ProfilesOutcome::refused},
    {"a link to another folder", UserDataBefore::linkElsewhere, false, nullptr, ProfilesOutcome::refused},
}};

#if JUCE_WINDOWS
// Windows refuses to rename a folder the reset holds open; it is shown to the installer as a
// reparse point where it stands instead, which its later looks must refuse all the same.
constexpr bool heldFoldersStay = true;
#else
constexpr bool heldFoldersStay = false;
#endif

TEST (Reset, TheProfilesGoOnlyFromTheFolderLookedAt)
{
    for (const auto& c : profilesCases)
    {
        SCOPED_TRACE (c.what);
        SetupRoot setup;
        FolderLinks links;
        auto& engine = setup.engine();
        const juce::File data (engine.userDataFolder());
        const auto profiles = data.getChildFile ("Controller Profiles");
        const auto elsewhere = setup.tempFolder().getChildFile ("elsewhere");
        ASSERT_TRUE (elsewhere.createDirectory());
        ASSERT_TRUE (elsewhere.getChildFile ("keep.txt").replaceWithText ("must survive"));
        ASSERT_TRUE (data.getParentDirectory().createDirectory());

        if (c.before != UserDataBefore::missing)
        {
            ASSERT_TRUE (elsewhere.getChildFile ("Controller Profiles").createDirectory());
            ASSERT_TRUE (
                elsewhere.getChildFile ("Controller Profiles/Launchpad.ovrixmap").replaceWithText ("<map/>"));
        }

        if (c.before == UserDataBefore::realFolder)
        {
            ASSERT_TRUE (profiles.getChildFile ("sub").createDirectory());
            ASSERT_TRUE (profiles.getChildFile ("sub/Launchpad.ovrixmap").replaceWithText ("<map/>"));
            ASSERT_TRUE (data.getChildFile ("updates.json").replaceWithText ("{}"));
        }
        else if (c.before == UserDataBefore::linkElsewhere)
        {
            ASSERT_TRUE (links.make (elsewhere, data));
        }

        if (c.handed)
            engine.useUserDataFolder (data.getFullPathName());

        const auto before = treeOf (elsewhere);
        const auto linkPlace = c.linkInTheGap != nullptr ? data.getChildFile (c.linkInTheGap) : juce::File();
        bool tried = false, swapped = false, linked = false;
        const BeforeChangeHook hook (
            [&] (const juce::File& file)
            {
                if (c.linkInTheGap == nullptr || tried || !(file == linkPlace || file.isAChildOf (linkPlace)))
                    return;

                tried = true;
                swapped = !linkPlace.exists() || linkPlace.moveFileTo (linkPlace.getSiblingFile ("moved"));

                if (swapped)
                    linked = links.make (elsewhere, linkPlace);
                else
                    links.show (linkPlace);
            });

        const auto error = engine.reset (false, true);

        if (c.linkInTheGap != nullptr)
        {
            EXPECT_TRUE (tried) << error;
            EXPECT_EQ (linked, !(heldFoldersStay && c.before == UserDataBefore::realFolder)) << error;
        }

        EXPECT_EQ (treeOf (elsewhere), before) << error;
        const auto removedLine = juce::StringArray ("removed the saved controller profiles");

        switch (c.outcome)
        {
            case ProfilesOutcome::nothingTouched:
                EXPECT_EQ (error, juce::String());
                EXPECT_TRUE (data.isSymbolicLink());
                EXPECT_EQ (engine.actionLog, removedLine);
                break;

            case ProfilesOutcome::onlyTheFolderMade:
                EXPECT_EQ (error, juce::String());
                EXPECT_FALSE (data.isSymbolicLink());
                EXPECT_EQ (treeOf (data), (std::map<juce::String, juce::String> { { "Controller Profiles", "/" } }));
                EXPECT_EQ (engine.actionLog, removedLine);
                break;

            case ProfilesOutcome::deletedAndMadeAgain:
                EXPECT_EQ (error, juce::String());
                EXPECT_EQ (treeOf (data), (std::map<juce::String, juce::String> {
                                              { "Controller Profiles", "/" },
                                              { "updates.json", juce::MemoryBlock ("{}", 2).toBase64Encoding() } }));
                EXPECT_EQ (engine.actionLog, removedLine);
                break;

            case ProfilesOutcome::refused:
                EXPECT_TRUE (error.startsWith ("Could not remove ")) << error;
                EXPECT_EQ (engine.actionLog, juce::StringArray ("could not remove the saved controller profiles"));
                break;

            case ProfilesOutcome::notMade:
                EXPECT_EQ (error, "Could not make the empty folder " + profiles.getFullPathName() +
                                      " for the controller profiles.");
                EXPECT_EQ (engine.actionLog, juce::StringArray ("could not make the empty profiles folder"));
                break;
        }
    }
}

#if !JUCE_WINDOWS
// A profiles folder that is a link to somewhere else: the link goes, what it points at stays.
// Not under wine: it opens a Unix link to a folder as the folder it points at, even when asked
// for the link itself, so nothing removes the link as itself.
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

// A settings file that is a link is never read or written through: the link goes, and what
// it points at stays. Not under wine: it makes no symbolic link to a file, and shows a Unix
// link to a file as a plain file in every look.
TEST (Reset, ASettingsLinkIsNotFollowed)
{
    SetupRoot setup;
    const UserData data (setup.engine());
    const auto elsewhere = setup.tempFolder().getChildFile ("elsewhere.settings");
    ASSERT_TRUE (data.settings().moveFileTo (elsewhere));
    const auto before = bytesOf (elsewhere);
    ASSERT_TRUE (elsewhere.createSymbolicLink (data.settings(), true));

    EXPECT_EQ (setup.engine().reset (true, false), juce::String());
    EXPECT_FALSE (data.settings().exists() || data.settings().isSymbolicLink());
    EXPECT_EQ (bytesOf (elsewhere), before);
}
#endif

#if !JUCE_WINDOWS
// A file too large to read may still hold the session: it stays, and the reset says so.
TEST (Reset, ASettingsFileTooLargeToReadStays)
{
    SetupRoot setup;
    const UserData data (setup.engine());
    {
        // Sparse: the length without the bytes.
        juce::FileOutputStream out (data.settings());
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (maxSettingsBytes));
        out.writeByte ('\n');
    }
    ASSERT_GT (data.settings().getSize(), maxSettingsBytes);

    EXPECT_EQ (setup.engine().reset (true, false), settingsLeft (data.settings()));
    EXPECT_GT (data.settings().getSize(), maxSettingsBytes);
}
#endif

} // namespace
} // namespace ovrix::setup
