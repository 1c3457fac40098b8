// The controller-profile row of the MIDI page in a private user-data folder: the built-in
// profiles are written only when missing, names are made legal file names, a damaged or
// missing file leaves the mapping as it was, and an unwritable folder is reported.

#include "MidiProjectSupport.h"
#include "ui/panels/MidiPanel.h"

#include <array>

namespace tsr::test
{
namespace
{
// The panel of this fixture is built in the private folder, so the built-in profiles are already
// on disk when a test starts.
struct MidiProfileRow : PageFixture<ui::MidiPanel>
{
};

// Reads the names in the order the chooser shows them, without the file extension.
juce::StringArray listed (ui::MidiPanel& panel)
{
    juce::StringArray names;
    for (int i = 0; i < panel.profileChooser.getNumItems(); ++i)
        names.add (panel.profileChooser.getItemText (i));
    return names;
}

// Selects without a notification, so nothing follows until LOAD or DELETE is clicked. A name that
// is not listed leaves the selection as it was.
void choose (ui::MidiPanel& panel, const juce::String& name)
{
    for (int i = 0; i < panel.profileChooser.getNumItems(); ++i)
        if (panel.profileChooser.getItemText (i) == name)
            panel.profileChooser.setSelectedItemIndex (i, juce::dontSendNotification);
}
} // namespace

TEST_F (MidiProfileRow, BuildingThePanelListsTheBuiltInProfiles)
{
    EXPECT_EQ (listed (*panel), juce::StringArray ({"Arturia MiniLab 3 (starter)", "Default (notes 36-51)"}));
    // No profile counts as chosen at the start; the prompt is the chooser's placeholder, not an
    // item.
    EXPECT_EQ (panel->profileChooser.getText(), "");
    EXPECT_EQ (panel->profileChooser.getTextWhenNothingSelected(), "Controller profiles...");
}

TEST (MidiProfileBuiltIns, AUsersProfileNamedLikeABuiltInSurvivesBuildingThePanel)
{
    // Built by hand, because the user's file has to be on disk before the first panel is
    // constructed.
    ScopedUserFolders folders;
    FakeEnvironment machine;
    ui::EditorEnvironment::ScopedEnvironment installed{machine};
    TSRProcessor processor;
    AnsweringServices services{processor};

    const auto file = folders.profiles().getChildFile ("Default (notes 36-51).ovrixmap");
    // No panel has run yet, so the test creates the profile folder itself.
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    MidiMapping mine;
    // One option differs from the defaults, so a built-in profile written over this file would
    // change its text.
    mine.midiThru.store (true);
    ASSERT_TRUE (file.replaceWithText (mine.writeState().toXmlString()));
    const auto before = file.loadFileAsString();

    // The first panel finds one built-in missing and writes it, the second finds both present;
    // neither may touch the user's file.
    for (int i = 0; i < 2; ++i)
        ui::MidiPanel panel (services);
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_TRUE (folders.profiles().getChildFile ("Arturia MiniLab 3 (starter).ovrixmap").existsAsFile());
}

TEST_F (MidiProfileRow, SaveAsMakesALegalFileNameAndKeepsTheTypedNameInTheStatus)
{
    struct Case
    {
        const char* typed;
        const char* file; // empty: nothing written
        const char* status;
    };
    constexpr std::array cases{
        Case{"A/B:C", "ABC.ovrixmap", "Profile saved: A/B:C"},
        Case{"  Live set  ", "Live set.ovrixmap", "Profile saved:   Live set  "},
        Case{"???", "", "Enter a profile name."},
        Case{"", "", "Enter a profile name."},
    };
    for (const auto& c : cases)
    {
        panel->saveProfileAs (c.typed);
        EXPECT_EQ (status(), c.status) << c.typed;
        if (juce::String (c.file).isNotEmpty())
        {
            EXPECT_TRUE (folders.profiles().getChildFile (c.file).existsAsFile()) << c.typed;
        }
    }
    // Saving also updates the list, without a separate refresh.
    EXPECT_TRUE (listed (*panel).contains ("ABC"));
    // Two built-in profiles plus "ABC" and "Live set" make four, so the refused names wrote
    // nothing.
    EXPECT_EQ (folders.profiles().findChildFiles (juce::File::findFiles, false, "*.ovrixmap").size(), 4);
    EXPECT_EQ (panel->profileChooser.getText(), ""); // a new profile is not chosen by itself
}

TEST_F (MidiProfileRow, TheSaveDialogSavesUnderTheTypedName)
{
    click (panel->saveAsKey);
    auto* dialog = panel->getSaveDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "My controller");
    // Replaces the suggested name in the dialog's own field, which is where the save reads it
    // from.
    dialog->getTextEditor ("name")->setText ("Pads only");
    // Passes the dialog's result in directly: 1 saves, 0 cancels, and both close the dialog.
    panel->saveMidiProfile (1);
    EXPECT_EQ (panel->getSaveDialog(), nullptr);
    EXPECT_EQ (status(), "Profile saved: Pads only");

    click (panel->saveAsKey);
    panel->saveMidiProfile (0);
    EXPECT_EQ (panel->getSaveDialog(), nullptr);
    // The message is still that of the first save, so cancelling reported nothing new.
    EXPECT_EQ (status(), "Profile saved: Pads only");
}

TEST_F (MidiProfileRow, SaveThenLoadRoundTripsTheWholeMapping)
{
    auto& mapping = processor.midiMapping;
    mapping.playMode.store (2);
    mapping.midiThru.store (true);
    mapping.setPadNote (3, 90);
    // This binding has a channel and relative mode, unlike the -1 and absolute used elsewhere, so
    // those fields are covered by the round trip too.
    mapping.addBinding ({MidiMapping::Source::controlChange, 4, 74, MidiMapping::Mode::relative,
                         {MidiMapping::TargetKind::padParam, 40, -1}});
    // The whole state is kept as text, so one comparison at the end covers every field that is
    // written.
    const auto saved = mapping.writeState().toXmlString();
    panel->saveProfileAs ("Round trip");

    // After the reset, whatever matches the saved text must have come from the file.
    mapping.reset();
    choose (*panel, "Round trip");
    click (panel->loadKey);
    EXPECT_EQ (status(), "Profile loaded: Round trip");
    EXPECT_EQ (mapping.writeState().toXmlString(), saved);
}

TEST_F (MidiProfileRow, LoadingAFileWithoutBindingsLeavesNone)
{
    // Saved while the mapping has no bindings; the one added next must go, because loading
    // replaces the list and does not merge into it.
    panel->saveProfileAs ("Empty");
    processor.midiMapping.addBinding ({MidiMapping::Source::controlChange, -1, 20, MidiMapping::Mode::absolute,
                                       {MidiMapping::TargetKind::padParam, 3, -1}});
    choose (*panel, "Empty");
    click (panel->loadKey);
    EXPECT_TRUE (processor.midiMapping.bindings().empty());
}

TEST_F (MidiProfileRow, ADamagedOrMissingFileLeavesTheMappingUnchanged)
{
    // One option is away from its default, so a failed load that reset the mapping would be
    // noticed as well.
    processor.midiMapping.midiThru.store (true);
    const auto before = processor.midiMapping.writeState().toXmlString();
    const auto file = folders.profiles().getChildFile ("Broken.ovrixmap");
    // An empty file, a tag cut short, plain text, and XML that breaks off inside a child element.
    const juce::String damaged[]{"", "<MidiMap", "not xml at all", "<?xml version=\"1.0\"?><MidiMap><Binding"};
    for (const auto& text : damaged)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        // The list is read again so that the new file can be chosen by name.
        panel->refreshProfileList();
        choose (*panel, "Broken");
        click (panel->loadKey);
        EXPECT_EQ (status(), "Profile not found or damaged: Broken.ovrixmap") << text;
        EXPECT_EQ (processor.midiMapping.writeState().toXmlString(), before) << text;
    }
    file.deleteFile(); // listed, but gone from the disk since
    // The chooser still holds "Broken", so the load gets as far as the missing file and reports it
    // as it does a damaged one.
    click (panel->loadKey);
    EXPECT_EQ (status(), "Profile not found or damaged: Broken.ovrixmap");
}

TEST_F (MidiProfileRow, LoadAndDeleteWithNothingChosenDoNothing)
{
    processor.setStatus ("idle");
    click (panel->loadKey);
    click (panel->deleteKey);
    EXPECT_EQ (status(), "idle");
    // With nothing chosen, DELETE must not even ask its question.
    EXPECT_TRUE (services.calls.isEmpty());
}

TEST_F (MidiProfileRow, DeleteAsksThenRemovesTheFile)
{
    panel->saveProfileAs ("Old");
    choose (*panel, "Old");
    click (panel->deleteKey);
    EXPECT_EQ (services.lastMessage, "Delete the profile \"Old\" from disk?");
    // Button 1 declines: the file stays and so does the selection, so the next click can ask
    // again. Button 0 then deletes the file and takes the name off the list.
    services.reply (1);
    EXPECT_TRUE (folders.profiles().getChildFile ("Old.ovrixmap").existsAsFile());
    click (panel->deleteKey);
    services.reply (0);
    EXPECT_FALSE (folders.profiles().getChildFile ("Old.ovrixmap").exists());
    EXPECT_FALSE (listed (*panel).contains ("Old"));
}

TEST_F (MidiProfileRow, AnUnwritableFolderIsReported)
{
    // Blocking the write by permissions does not work for every user, so a folder stands where
    // the file would go.
    ASSERT_TRUE (folders.profiles().getChildFile ("Blocked.ovrixmap").createDirectory().wasOk());
    // The profile folder itself is usable here, so it is the writing of the file that fails.
    panel->saveProfileAs ("Blocked");
    EXPECT_EQ (status(), "Could not write the profile file.");

    ASSERT_TRUE (folders.profiles().deleteRecursively());
    // A plain file now has the folder's name, so creating the folder fails first, and that has its
    // own message with the full path.
    ASSERT_TRUE (folders.profiles().replaceWithText ("a file where the folder belongs"));
    panel->saveProfileAs ("Anything");
    EXPECT_EQ (status(), "Cannot create " + folders.profiles().getFullPathName());
}

} // namespace tsr::test
