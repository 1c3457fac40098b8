/*
 * Exercises the controller profile functions of MidiMapping on real files: installing, listing,
 * saving, applying and importing. The fixture points the application-data folder at a temporary
 * root before each test, so the static functions and the test's own path helpers meet in the same
 * place. A test usually prepares files there, calls MidiMapping, then compares the files on disk
 * or the state of a mapping. Asking for the profiles folder is itself a step with effects, since
 * that call performs the import from the earlier product's folder.
 */
#include "MidiTestSupport.h"
#include "engine/model/PadParamRules.h"
#include "platform/PlatformPaths.h"
#include "support/ChildOutput.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// Controller profiles in a user-data root of the test's own: the application-data folder is
// root/AppData, the profiles folder "ovrix Tessara/Controller Profiles" inside it, and the
// earlier product's folder "TSR Tessara/Controller Profiles" beside it.

namespace tsr
{
namespace
{
using namespace test;

const juce::String defaultName ("Default (notes 36-51)");
const juce::String starterName ("Arturia MiniLab 3 (starter)");

class ControllerProfiles : public ::testing::Test
{
protected:
    // The member root is constructed before this body runs, so its folder can already be handed
    // over here.
    ControllerProfiles() { platform::setFolderRootForTesting (root.folder()); }
    // The override ends while root still exists, because members are destroyed after the
    // destructor body. The next test therefore never inherits a path to a deleted folder.
    ~ControllerProfiles() override { platform::setFolderRootForTesting ({}); }

    juce::File appData() const { return root.file ("AppData"); }
    juce::File profiles() const { return appData().getChildFile ("ovrix Tessara/Controller Profiles"); }
    juce::File legacy() const { return appData().getChildFile ("TSR Tessara/Controller Profiles"); }

    // Every file under the root, as paths relative to it.
    juce::StringArray everyFile() const
    {
        // The search is recursive and takes files only, so an empty folder does not appear in the
        // result. Separators become forward slashes and the sort is case-sensitive, which gives
        // the tests one spelling and one order to compare with.
        juce::StringArray paths;
        for (const auto& f : root.folder().findChildFiles (juce::File::findFiles, true, "*"))
            paths.add (f.getRelativePathFrom (root.folder()).replaceCharacter ('\\', '/'));
        paths.sort (false);
        return paths;
    }

    TempFolder root;
};

#if !JUCE_WINDOWS
// Gives an empty string for a well-formed file. With --noout the tool does not print the document,
// so whatever it does print is a complaint; a tool that fails to start or exits with an error also
// yields text, and the caller's comparison with "" then fails with that text.
juce::String xmllintComplaints (const juce::File& file)
{
    juce::ChildProcess xmllint;
    if (!xmllint.start (juce::StringArray{"xmllint", "--noout", file.getFullPathName()},
                        juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "xmllint did not start";
    const auto output = test::readAllOutput (xmllint);
    return xmllint.getExitCode() == 0 ? output
                                      : "exit " + juce::String (xmllint.getExitCode()) + ": " + output;
}
#endif

TEST_F (ControllerProfiles, FirstStartInstallsTheTwoBuiltInProfiles)
{
    const auto folder = MidiMapping::profilesFolder();
    EXPECT_EQ (folder, profiles());
    // Asking for the folder only names it here: with no earlier product's folder to import from,
    // nothing is created until the built-in profiles are installed.
    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (MidiMapping::listProfiles().isEmpty());

    MidiMapping::installFactoryProfiles();

    EXPECT_EQ (MidiMapping::listProfiles(), juce::StringArray (starterName, defaultName));
    // The whole root is compared, not just the profile list, so a leftover temporary file or a
    // stray folder with files in it would fail the test.
    EXPECT_EQ (everyFile(),
               juce::StringArray ("AppData/ovrix Tessara/Controller Profiles/" + starterName + ".ovrixmap",
                                  "AppData/ovrix Tessara/Controller Profiles/" + defaultName + ".ovrixmap"));
}

TEST_F (ControllerProfiles, ProfileFilesAreXmlWithDeclarationAndCrLf)
{
    MidiMapping::installFactoryProfiles();

    for (const auto& name : {defaultName, starterName})
    {
        const auto file = profiles().getChildFile (name + ".ovrixmap");
        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << name;
        // Once the CR LF pairs are removed, a remaining CR or LF must have stood alone.
        EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "a bare line end in " << name;
        EXPECT_TRUE (text.contains ("\r\n<MidiMap ")) << name;
#if !JUCE_WINDOWS
        EXPECT_EQ (xmllintComplaints (file), "") << name;
#endif
    }
}

TEST_F (ControllerProfiles, TheDefaultProfileIsAFreshMapping)
{
    MidiMapping::installFactoryProfiles();

    MidiMapping mapping;
    // The mapping is first moved away from its defaults in bindings, pad notes, play mode and
    // learn state, so the checks below show that applying the profile resets each of them.
    mapping.addBinding (padParamBinding (Source::controlChange, 2, 1, 0));
    mapping.setPadNote (0, 100);
    mapping.playMode = 1;
    mapping.startPadNoteLearn (4);

    ASSERT_TRUE (mapping.applyProfile (defaultName));

    EXPECT_TRUE (mapping.bindings().empty());
    EXPECT_FALSE (mapping.isLearning());
    EXPECT_EQ (mapping.playMode.load(), 0);
    // Pads count up from note 36, so pad 91 gets 127, the highest MIDI note. Pad 92 would need
    // 128, and from there on a pad has no note, which is stored as -1.
    for (int pad = 0; pad < MidiMapping::numPads; ++pad)
        ASSERT_EQ (mapping.padNotes[(size_t)pad].load(), pad < 92 ? 36 + pad : -1) << pad;
}

// The starter profile's knobs, as the controller sends them: controller and parameter id.
constexpr std::pair<int, const char*> starterKnobs[]{
    {74, "flt_cut"}, {71, "flt_res"}, {76, "attack"}, {77, "decay"},    {93, "tune"},       {18, "drv_amt"},
    {19, "rev_mix"}, {16, "dly_mix"}, {82, "volume"}, {83, "col_warm"}, {85, "col_crunch"}, {17, "col_air"},
};

TEST_F (ControllerProfiles, TheStarterProfileBindsTwelveKnobsToTheSelectedPad)
{
    MidiMapping::installFactoryProfiles();
    MidiMapping mapping;
    ASSERT_TRUE (mapping.applyProfile (starterName));

    const auto list = mapping.bindings();
    ASSERT_EQ (list.size(), 12u);
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& [slot, b] = list[i];
        // The bindings must fill slots 0 to 11 in the order of starterKnobs; a changed order in
        // the profile fails here even if the same knobs are bound.
        EXPECT_EQ (slot, (int)i);
        EXPECT_EQ (b, padParamBinding (Source::controlChange, -1, starterKnobs[i].first,
                                       paramIndexForId (starterKnobs[i].second)))
            << starterKnobs[i].second;
    }
    for (int pad = 0; pad < 92; ++pad)
        ASSERT_EQ (mapping.padNotes[(size_t)pad].load(), 36 + pad);

    // Turning the cutoff knob all the way up on channel 5 moves the selected pad's cutoff.
    RecordingSink sink;
    // Channels count from 0 in this helper, so 4 is the channel a player calls 5. The binding's
    // channel is -1 and accepts it; value 127 reaches the sink as 1.0, and pad -1 stands for the
    // selected pad.
    EXPECT_TRUE (mapping.handleMidi (cc (4, 74, 127), sink));
    ASSERT_EQ (sink.count, 1);
    EXPECT_EQ (sink.calls[0],
               (SinkCall{SinkCall::padParam, paramIndexForId ("flt_cut"), -1, 1.0f, false, 0.0f, false}));
}

TEST_F (ControllerProfiles, ListingTakesProfileFilesOnlySortedIgnoringCase)
{
    profiles().createDirectory();
    for (const auto* name : {"zeta.ovrixmap", "alpha.ovrixmap", "Beta.ovrixmap", "notes.txt", "old.tsrmap"})
        profiles().getChildFile (name).replaceWithText ("<MidiMap/>");
    // A folder with the right extension is not a profile, and neither is a file inside a
    // subfolder: the listing looks at the top level and at files only.
    profiles().getChildFile ("folder.ovrixmap").createDirectory();
    profiles().getChildFile ("inner/deep.ovrixmap").create();

    MidiMapping::installFactoryProfiles();

    // With case ignored, "Beta" falls between the two names starting with A and the default
    // profile. A case-sensitive sort would put "alpha" after all the capitalised names.
    EXPECT_EQ (MidiMapping::listProfiles(),
               juce::StringArray ("alpha", starterName, "Beta", defaultName, "zeta"));
}

TEST_F (ControllerProfiles, APlayersEditOfABuiltInProfileIsNeverReplaced)
{
    MidiMapping::installFactoryProfiles();

    MidiMapping edited;
    edited.addBinding (padParamBinding (Source::controlChange, 0, 7, 0));
    // Saving overwrites an existing file of that name, unlike installing, which must leave it as
    // it is. The saved text is kept to compare after the second install.
    ASSERT_TRUE (edited.saveProfile (defaultName));
    const auto editedText = profiles().getChildFile (defaultName + ".ovrixmap").loadFileAsString();

    MidiMapping::installFactoryProfiles();
    EXPECT_EQ (profiles().getChildFile (defaultName + ".ovrixmap").loadFileAsString(), editedText);

    // A deleted built-in profile comes back.
    ASSERT_TRUE (profiles().getChildFile (starterName + ".ovrixmap").deleteFile());
    MidiMapping::installFactoryProfiles();
    EXPECT_TRUE (profiles().getChildFile (starterName + ".ovrixmap").existsAsFile());

    MidiMapping loaded;
    ASSERT_TRUE (loaded.applyProfile (defaultName));
    // The single binding proves that the player's version was loaded, since the built-in default
    // has none.
    EXPECT_EQ (loaded.bindings().size(), 1u);
}

TEST_F (ControllerProfiles, WriteProfileFileWritesOnlyWhatIsMissing)
{
    profiles().createDirectory();
    const auto file = profiles().getChildFile ("Mine.ovrixmap");
    // The existing content is not even XML. That the file exists is enough to keep it; its content
    // does not matter.
    file.replaceWithText ("mine");

    MidiMapping::writeProfileFile (profiles(), "Mine", MidiMapping().writeState());
    MidiMapping::writeProfileFile (profiles(), "New one", MidiMapping().writeState());

    EXPECT_EQ (file.loadFileAsString(), "mine");
    EXPECT_TRUE (profiles().getChildFile ("New one.ovrixmap").existsAsFile());
}

TEST_F (ControllerProfiles, TheEarlierProductsProfilesAreImportedOnce)
{
    legacy().getChildFile ("sub").createDirectory();
    legacy().getChildFile ("a.tsrmap").replaceWithText ("<MidiMap inputChannel=\"3\"/>");
    legacy().getChildFile ("B.tsrmap").replaceWithText ("<MidiMap playMode=\"1\"/>");
    legacy().getChildFile ("sub/c.tsrmap").replaceWithText ("<MidiMap/>");
    legacy().getChildFile ("readme.txt").replaceWithText ("x");
    // Taken before the first call to profilesFolder, because that call does the import.
    const auto before = everyFile();

    const auto folder = MidiMapping::profilesFolder();

    ASSERT_TRUE (folder.isDirectory());
    // The text is carried over unchanged and only the extension differs. The profile in the
    // subfolder and the text file are left out, as the list below shows.
    EXPECT_EQ (folder.getChildFile ("a.ovrixmap").loadFileAsString(), "<MidiMap inputChannel=\"3\"/>");
    EXPECT_EQ (folder.getChildFile ("B.ovrixmap").loadFileAsString(), "<MidiMap playMode=\"1\"/>");
    EXPECT_EQ (MidiMapping::listProfiles(), juce::StringArray ("a", "B"));

    // With the two copies taken out, the rest must equal the earlier snapshot, so the import
    // neither moves, renames nor deletes its sources and adds nothing else.
    auto after = everyFile();
    after.removeString ("AppData/ovrix Tessara/Controller Profiles/a.ovrixmap");
    after.removeString ("AppData/ovrix Tessara/Controller Profiles/B.ovrixmap");
    EXPECT_EQ (after, before) << "the earlier product's files stay as they were";

    MidiMapping mapping;
    ASSERT_TRUE (mapping.applyProfile ("a"));
    EXPECT_EQ (mapping.inputChannel.load(), 3);

    // Once the folder exists nothing is copied again.
    ASSERT_TRUE (folder.getChildFile ("a.ovrixmap").deleteFile());
    // The result is not needed; the call is made because it is the one that would import again.
    // Since the folder exists, the deleted "a" stays gone, while the installer still adds its two
    // profiles.
    MidiMapping::profilesFolder();
    MidiMapping::installFactoryProfiles();
    EXPECT_EQ (MidiMapping::listProfiles(), juce::StringArray (starterName, "B", defaultName));
}

TEST_F (ControllerProfiles, AMissingOrDamagedProfileLeavesTheMappingAlone)
{
    profiles().createDirectory();
    // Four kinds of damage: an attribute whose quote never closes, plain text without an element,
    // an element without a name, and an empty file.
    profiles().getChildFile ("Broken.ovrixmap").replaceWithText ("<MidiMap inputChannel=\"3></MidiMap>");
    profiles().getChildFile ("Text.ovrixmap").replaceWithText ("inputChannel=3");
    profiles().getChildFile ("NoTag.ovrixmap").replaceWithText ("< inputChannel=\"3\"/>");
    profiles().getChildFile ("Empty.ovrixmap").create();

    MidiMapping mapping;
    mapping.addBinding (padParamBinding (Source::controlChange, 0, 7, 0));
    // The full state as text serves as the reference, so a load that fails halfway, after changing
    // a single value, would be noticed.
    const auto before = mapping.writeState().toXmlString();

    for (const auto* name : {"Nothing here", "Broken", "Text", "NoTag", "Empty", ""})
    {
        EXPECT_FALSE (mapping.applyProfile (name)) << name;
        EXPECT_EQ (mapping.writeState().toXmlString(), before) << name;
    }
}

TEST_F (ControllerProfiles, ABrokenProfileFileNeverCrashesTheReader)
{
    MidiMapping::installFactoryProfiles();
    const auto good = profiles().getChildFile (starterName + ".ovrixmap").loadFileAsString().toStdString();
    const auto file = profiles().getChildFile ("Cut.ovrixmap");

    // Cut at every 7th byte: the reader behind the file is broken byte by byte elsewhere;
    // this walks the file path with damaged files of every kind of length.
    for (size_t length = 0; length < good.size(); length += 7)
    {
        file.replaceWithData (good.data(), length);
        // A new mapping for each length keeps one round from hiding another: after a refusal it
        // must still have no bindings. Either answer is accepted, but a loaded profile may not
        // contain a binding without a target.
        MidiMapping mapping;
        if (mapping.applyProfile ("Cut"))
        {
            for (const auto& [slot, b] : mapping.bindings())
                ASSERT_NE (b.target.kind, MidiMapping::TargetKind::none) << length;
        }
        else
        {
            ASSERT_EQ (mapping.bindings().size(), 0u) << length;
        }
    }
}

struct NameCase
{
    const char* name;
    const char* fileName; // inside the profiles folder; nullptr: no file at all
};

// Separators vanish but dots stay, so "../escape" becomes the plain name "..escape", which no
// longer climbs a folder. A name is refused when only dots or nothing remain, or when it is a
// device name.
constexpr NameCase nameCases[]{
    {"A/B:C", "ABC.ovrixmap"},
    {"../escape", "..escape.ovrixmap"},
    {"..\\escape", "..escape.ovrixmap"},
    {"../../../../AppData/x", "........AppDatax.ovrixmap"},
    {"/tmp/absolute", "tmpabsolute.ovrixmap"},
    {"C:\\Windows\\x", "CWindowsx.ovrixmap"},
    {"  My controller  ", "My controller.ovrixmap"},
    {"..", nullptr},
    {".", nullptr},
    {"???", nullptr},
    {"", nullptr},
    {"NUL", nullptr}, // Windows devices, whatever follows a dot
    {"com1.backup", nullptr},
    {"Kit ", "Kit.ovrixmap"},
};

// A name is only ever a file name inside the profiles folder: separators and drive colons
// are dropped as the panel's legal file names drop them, and what names no file is refused.
TEST_F (ControllerProfiles, ANameNeverReachesOutsideTheProfilesFolder)
{
    profiles().createDirectory();
    const MidiMapping mapping;

    for (const auto& c : nameCases)
    {
        const bool saved = mapping.saveProfile (c.name);
        EXPECT_EQ (saved, c.fileName != nullptr) << c.name;
        if (c.fileName != nullptr)
        {
            EXPECT_TRUE (profiles().getChildFile (c.fileName).existsAsFile()) << c.name;
            // Saving got the name with its spaces and trims it itself, while profileFile is asked
            // with the trimmed name. Both must arrive at the same file.
            EXPECT_EQ (MidiMapping::profileFile (juce::String (c.name).trim()),
                       profiles().getChildFile (c.fileName));
        }
        else
        {
            // An empty juce::File is the sign of a refused name, so a caller has to test for it
            // before building on the path.
            EXPECT_EQ (MidiMapping::profileFile (c.name), juce::File()) << c.name;
        }
    }

    for (const auto& path : everyFile())
        EXPECT_TRUE (path.startsWith ("AppData/ovrix Tessara/Controller Profiles/")) << path;
}

TEST_F (ControllerProfiles, WriteProfileFileRefusesNamesThatArePaths)
{
    profiles().createDirectory();
    // This function refuses such names instead of cleaning them: "a:b" writes nothing here,
    // whereas saveProfile drops the colon and writes a file.
    for (const auto* name : {"../escape", "..\\escape", "sub/inner", "a:b", "..", ".", ""})
        MidiMapping::writeProfileFile (profiles(), name, MidiMapping().writeState());

    EXPECT_TRUE (everyFile().isEmpty()) << everyFile().joinIntoString (", ");
}

TEST_F (ControllerProfiles, AProfileOutsideTheFolderIsNeverRead)
{
    profiles().createDirectory();
    appData()
        .getChildFile ("ovrix Tessara/outside.ovrixmap")
        .replaceWithText ("<MidiMap inputChannel=\"5\"/>");

    MidiMapping mapping;
    EXPECT_FALSE (mapping.applyProfile ("../outside"));
    EXPECT_FALSE (mapping.applyProfile ("..\\outside"));
    // The file outside holds channel 5, so -1, the value of a new mapping, shows that it was not
    // read.
    EXPECT_EQ (mapping.inputChannel.load(), -1);
}

// A document type may name another file whose entities the text then uses. Read by path, the
// parser would fetch that file; the profile reader parses the text alone.
TEST_F (ControllerProfiles, ADocumentTypeCannotPullInAnotherFile)
{
    profiles().createDirectory();
    root.file ("evil.dtd").replaceWithText ("<!ENTITY p \"flt_cut\">");
    const auto file = profiles().getChildFile ("Doctype.ovrixmap");
    // Three steps up from the profiles folder lead through the product folder and AppData to the
    // root, where the DTD lies. The entity p in it expands to a real parameter id, so a parser
    // that fetched the file would produce a valid binding.
    file.replaceWithText (
        "<?xml version=\"1.0\"?>\n<!DOCTYPE MidiMap SYSTEM \"../../../evil.dtd\">\n"
        "<MidiMap><Binding source=\"1\" number=\"1\" kind=\"1\" param=\"&p;\"/></MidiMap>\n");

    // A control for the test: parsing by path does resolve the entity, so the empty result further
    // down comes from how the profile reader works and not from a wrong path in the document.
    const auto byPath = juce::parseXML (file);
    ASSERT_NE (byPath, nullptr);
    ASSERT_EQ (byPath->getChildByName ("Binding")->getStringAttribute ("param"), "flt_cut")
        << "the parser no longer reads document types by path; this test shows nothing";

    MidiMapping mapping;
    // Whether the profile loads is left open. What counts is that the unresolved entity names no
    // parameter, so no binding results.
    mapping.applyProfile ("Doctype");
    EXPECT_TRUE (mapping.bindings().empty());
}

#if !JUCE_WINDOWS
// With neither XDG_CONFIG_HOME nor HOME the system names no application-data folder. Then
// there are no profiles: nothing is built on an empty path, so nothing lands in the current
// folder or at the top of the file system.
TEST_F (ControllerProfiles, WithoutAnApplicationDataFolderThereAreNoProfiles)
{
    // The fixture's root would otherwise answer in place of the environment, and the missing
    // variables would have no effect.
    platform::setFolderRootForTesting ({});
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto config = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    unsetenv ("HOME");
    unsetenv ("XDG_CONFIG_HOME");
    // A path built on an empty folder could end up relative to the working directory. Moving that
    // into the test root makes such a file visible to everyFile below.
    root.folder().setAsCurrentWorkingDirectory();
    // Remembered because the folder may already be on the machine; only a change counts as a
    // failure.
    const bool rootFolderExisted = juce::File ("/ovrix Tessara").exists();

    // The checks down to the restore are all EXPECT: a failed ASSERT would return at once and
    // leave later tests without HOME and in the wrong working directory.
    EXPECT_EQ (platform::userAppDataFolder(), juce::File());
    EXPECT_EQ (MidiMapping::profilesFolder(), juce::File());
    MidiMapping::installFactoryProfiles();
    EXPECT_TRUE (MidiMapping::listProfiles().isEmpty());
    EXPECT_EQ (MidiMapping::profileFile ("x"), juce::File());
    MidiMapping mapping;
    EXPECT_FALSE (mapping.saveProfile ("x"));
    EXPECT_FALSE (mapping.applyProfile (defaultName));

    EXPECT_TRUE (everyFile().isEmpty()) << everyFile().joinIntoString (", ");
    EXPECT_EQ (juce::File ("/ovrix Tessara").exists(), rootFolderExisted);

    // The process leaves the temporary folder before the fixture deletes it, then gets its
    // variables back. XDG_CONFIG_HOME is set again only if it had a value, so that an unset
    // variable stays unset.
    workingFolder.setAsCurrentWorkingDirectory();
    setenv ("HOME", home.toRawUTF8(), 1);
    if (config.isNotEmpty())
        setenv ("XDG_CONFIG_HOME", config.toRawUTF8(), 1);
}
#endif

} // namespace
} // namespace tsr
