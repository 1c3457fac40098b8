// The MIDI page reads everything back from the mapping on each refresh: a project load moves
// every control at once, a completed learn is announced once per burst and never on the first
// refresh, and the bindings list follows the binding words, also when a profile replaces the
// bindings with as many others. DEFAULTS puts back every option a profile holds, after a
// question that says so and that it cannot be undone.

#include "MidiProjectSupport.h"
#include "ui/panels/MidiPanel.h"

#include <array>

namespace tsr::test
{
namespace
{
// PageFixture has already built the panel when a test body starts, so a test that needs something
// to happen earlier builds its own, as MidiPanelFirstRefresh does.
struct MidiPanelRefresh : PageFixture<ui::MidiPanel>
{
};

// Bindings made here differ in controller number and parameter, and the tests tell rows apart by
// the number.
MidiMapping::Binding ccBinding (int controller, int param)
{
    return {MidiMapping::Source::controlChange, -1, controller, MidiMapping::Mode::absolute,
            {MidiMapping::TargetKind::padParam, param, -1}};
}

/** Every option a profile holds away from its default: SPLIT, channel 10, KEYS PAD locked on
    B02, CH = BANK, FOLLOW BANK and MIDI THRU on. */
void setEveryOption (MidiMapping& m)
{
    // The values are stored zero-based: channel 10 is 9, and B02 is 1 * 16 + 1 = 17.
    m.playMode.store (2);
    m.inputChannel.store (9);
    m.keysPad.store (17);
    m.channelSelectsBank.store (true);
    m.followBank.store (true);
    m.midiThru.store (true);
}

/** As the audio thread finishes a learn: the binding is stored and the count goes up. */
void completeLearn (MidiMapping& mapping, int controller, int param)
{
    // The binding goes in before the count rises, so a refresh that sees the new count also finds
    // the binding.
    mapping.addBinding (ccBinding (controller, param));
    mapping.learnEventCount.fetch_add (1);
}
} // namespace

TEST_F (MidiPanelRefresh, AProjectLoadMovesEveryControlWithinOneRefresh)
{
    // The first refresh shows the defaults, so the second has to move the controls from one state
    // to another.
    panel->refresh();
    MidiMapping other;
    setEveryOption (other);
    auto tree = processor.buildStateTree();
    auto midi = tree.getChildWithName ("MidiMap");
    ASSERT_TRUE (midi.isValid());
    // The old child is removed first: a lookup by name returns the first match, which would still
    // be the old mapping.
    tree.removeChild (midi, nullptr);
    tree.appendChild (other.writeState(), nullptr);
    tree.getOrCreateChildWithName ("UI", nullptr).setProperty ("autoBank", false, nullptr);
    processor.restoreStateTree (tree, true, true);
    // MIDI OUT belongs to the sampler engine, not to the mapping, so it is set on its own, after
    // the restore. AUTO BANK comes from the UI child above: the page reads from three places.
    processor.samplerEngine.midiOut.store (true);

    panel->refresh();
    EXPECT_EQ (panel->midiModeStepper.getIndex(), 2);
    // The stepper's index is the stored channel plus one: 9 shows as 10, which leaves index 0 for
    // the stored -1.
    EXPECT_EQ (panel->inputChannelStepper.getIndex(), 10);
    EXPECT_EQ (panel->keysPadStepper.getIndex(), 1);
    // AUTO BANK is the one key expected off, so a refresh that simply lit every key would fail
    // here.
    const std::pair<ui::HardwareButton*, bool> keys[]{{&panel->channelBankKey, true}, {&panel->followBankKey, true},
                                                      {&panel->autoBankKey, false},   {&panel->midiOutKey, true},
                                                      {&panel->midiThruKey, true}};
    for (const auto& [key, on] : keys)
    {
        EXPECT_EQ (key->getToggleState(), on) << key->getName();
        EXPECT_EQ (key->isLedLit(), on) << key->getName();
    }
}

TEST_F (MidiPanelRefresh, LockedLocksThePadSelectedThen)
{
    // Locking copies the selected pad's number at that moment. Selecting pad 40 later and
    // refreshing must leave 21 stored; unlocking writes -1, and locking again takes 40.
    services.selected = 21;
    panel->keysPadStepper.setIndex (1, juce::sendNotification);
    EXPECT_EQ (processor.midiMapping.keysPad.load(), 21);
    services.selected = 40;
    panel->refresh();
    EXPECT_EQ (processor.midiMapping.keysPad.load(), 21);
    panel->keysPadStepper.setIndex (0, juce::sendNotification);
    EXPECT_EQ (processor.midiMapping.keysPad.load(), -1);
    panel->keysPadStepper.setIndex (1, juce::sendNotification);
    EXPECT_EQ (processor.midiMapping.keysPad.load(), 40);
}

TEST_F (MidiPanelRefresh, ModeAndChannelWriteTheMapping)
{
    // The notification has to be sent, because it is what carries a stepper's new index into the
    // mapping.
    panel->midiModeStepper.setIndex (1, juce::sendNotification);
    panel->inputChannelStepper.setIndex (0, juce::sendNotification);
    EXPECT_EQ (processor.midiMapping.playMode.load(), 1);
    EXPECT_EQ (processor.midiMapping.inputChannel.load(), -1);
    panel->inputChannelStepper.setIndex (16, juce::sendNotification);
    // The last index, 16, is stored as 15, the highest zero-based MIDI channel.
    EXPECT_EQ (processor.midiMapping.inputChannel.load(), 15);
}

TEST (MidiPanelFirstRefresh, NeverAnnouncesALearnMadeBefore)
{
    // Locals are destroyed in reverse order, so the panel goes before the services it refers to,
    // and those before the processor.
    ScopedUserFolders folders;
    FakeEnvironment machine;
    ui::EditorEnvironment::ScopedEnvironment installed{machine};
    TSRProcessor processor;
    // The learn completes before the panel exists. The first refresh must take the count as its
    // starting point and still list the binding.
    completeLearn (processor.midiMapping, 20, 3);
    processor.setStatus ("before");
    AnsweringServices services{processor};
    ui::MidiPanel panel (services);
    panel.refresh();
    EXPECT_EQ (processor.getStatus().text, "before");
    EXPECT_EQ (panel.getRows().size(), 1u);
}

TEST_F (MidiPanelRefresh, LearnsAreAnnouncedOncePerBurst)
{
    struct Case
    {
        int learns;
        int announcements;
    };
    constexpr std::array cases{Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{5, 1}};
    // The number runs on across the cases, so each learn binds a controller of its own: 0 + 1 + 2
    // + 5 learns use 20 to 27.
    int controller = 20;
    for (const auto& c : cases)
    {
        processor.setStatus ("idle");
        // The serial is read after "idle" is set, so that message is not counted. It counts
        // messages even when their text is the same, which the text alone could not show.
        const int serial = processor.getStatus().serial;
        for (int i = 0; i < c.learns; ++i)
            completeLearn (processor.midiMapping, controller++, i);
        panel->refresh();
        // The second refresh finds the count unchanged and must stay silent, so five learns still
        // raise the serial by one.
        panel->refresh();
        EXPECT_EQ (processor.getStatus().serial - serial, c.announcements) << c.learns;
        EXPECT_EQ (status(), c.learns > 0 ? "MIDI learned." : "idle");
    }
}

TEST_F (MidiPanelRefresh, TheListFollowsBindingsReplacedByAsManyOthers)
{
    processor.midiMapping.addBinding (ccBinding (20, 3));
    processor.midiMapping.addBinding (ccBinding (21, 4));
    panel->refresh();
    ASSERT_EQ (panel->getRows().size(), 2u);

    // A profile with two other bindings, loaded without any learn.
    MidiMapping other;
    other.addBinding (ccBinding (74, 40));
    other.addBinding (ccBinding (71, 41));
    // Two bindings give way to two and no learn is counted, so neither number shows the change;
    // the refresh has to notice different contents.
    processor.midiMapping.readState (other.writeState());
    panel->refresh();
    ASSERT_EQ (panel->getRows().size(), 2u);
    // The rows keep the order in which the bindings were added, 74 before 71, and are not sorted
    // by number.
    EXPECT_EQ (panel->getRows()[0].second.number, 74);
    EXPECT_EQ (panel->getRows()[1].second.number, 71);
}

TEST_F (MidiPanelRefresh, DefaultsEmptiesTheListWithoutAnnouncingALearn)
{
    completeLearn (processor.midiMapping, 20, 3);
    panel->refresh();
    // Clears whatever the refresh above announced, so that a message caused by the reset would
    // show.
    processor.setStatus ("idle");
    click (panel->defaultsKey);
    EXPECT_EQ (services.calls[services.calls.size() - 1], "ask RESET MIDI MAPPING?");
    // Both options change while the question is open. The reset acts when the answer arrives, so
    // it also clears this MIDI THRU.
    processor.midiMapping.midiThru.store (true);
    processor.samplerEngine.midiOut.store (true);
    // Button 0 confirms the question; the delete test in the profile row declines with 1.
    services.reply (0);
    panel->refresh();
    EXPECT_TRUE (panel->getRows().empty());
    EXPECT_EQ (status(), "idle");
    EXPECT_FALSE (processor.midiMapping.midiThru.load());
    EXPECT_TRUE (processor.samplerEngine.midiOut.load()); // MIDI OUT keeps its value
}

TEST_F (MidiPanelRefresh, DefaultsResetsEveryOptionOfAProfileAndSaysItCannotBeUndone)
{
    auto& m = processor.midiMapping;
    setEveryOption (m);
    m.setPadNote (0, 60);
    click (panel->defaultsKey);
    // The question names what goes back, and that Ctrl+Z cannot bring it back.
    for (const auto* named : {"MIDI MODE", "INPUT CH", "KEYS PAD", "CH = BANK", "FOLLOW BANK", "MIDI THRU",
                              "controller binding", "cannot be undone"})
        EXPECT_TRUE (services.lastMessage.contains (named)) << named << " in: " << services.lastMessage;
    services.reply (0);
    EXPECT_EQ (m.playMode.load(), 0);
    EXPECT_EQ (m.inputChannel.load(), -1);
    EXPECT_EQ (m.keysPad.load(), -1);
    EXPECT_FALSE (m.channelSelectsBank.load());
    EXPECT_FALSE (m.followBank.load());
    EXPECT_FALSE (m.midiThru.load());
    // Pad one goes from 60 back to its default note, 36.
    EXPECT_EQ (m.padNotes[0].load(), 36);
    // No undo step is recorded, which is what the question and the tooltip tell the user.
    EXPECT_FALSE (processor.getUndoManager().canUndo());
    EXPECT_TRUE (panel->defaultsKey.getTooltip().contains ("Cannot be undone"))
        << panel->defaultsKey.getTooltip();
}

TEST_F (MidiPanelRefresh, RemoveTakesTheSelectedRowAtOnce)
{
    processor.midiMapping.addBinding (ccBinding (20, 3));
    processor.midiMapping.addBinding (ccBinding (21, 4));
    panel->refresh();
    click (panel->removeKey); // nothing selected: nothing happens
    EXPECT_EQ (processor.midiMapping.bindings().size(), 2u);
    panel->bindingList.selectRow (1);
    click (panel->removeKey);
    ASSERT_EQ (processor.midiMapping.bindings().size(), 1u);
    EXPECT_EQ (processor.midiMapping.bindings()[0].second.number, 20);
    // There is no refresh after the click: removing a binding has to update the rows itself.
    EXPECT_EQ (panel->getRows().size(), 1u);
}

TEST_F (MidiPanelRefresh, LearnKeysArmTheirActionAndCancelLearnEndsEveryLearn)
{
    for (size_t i = 0; i < ui::MidiPanel::learnKeyTable.size(); ++i)
    {
        // A pad-note learn is started before each click, so the -1 checked below proves that the
        // key ended it.
        processor.midiMapping.startPadNoteLearn (3);
        click (*panel->learnKeys[(int)i]);
        const auto& key = ui::MidiPanel::learnKeyTable[i];
        // The armed target is one packed word. For an action, its pad field carries the key's
        // argument, such as the bank to select.
        const auto word = MidiMapping::unpackBinding (processor.midiMapping.learnTarget.load());
        EXPECT_EQ (word.target.kind, MidiMapping::TargetKind::action);
        EXPECT_EQ (word.target.index, (int)key.action);
        EXPECT_EQ (word.target.pad, key.argument);
        EXPECT_TRUE (processor.midiMapping.bindingLearnArmed.load());
        EXPECT_EQ (processor.midiMapping.padLearnPad.load(), -1);
    }
    // The loop leaves the message of the table's last key, Note Repeat.
    EXPECT_EQ (status(), "MIDI LEARN: Note Repeat - move / press a control now.");
    click (*panel->learnKeys[4]);
    EXPECT_EQ (status(), "MIDI LEARN: Bank C - move / press a control now.");
    // The cancel key follows the learn state at a refresh, so one comes before each check of
    // whether it is enabled.
    panel->refresh();
    EXPECT_TRUE (panel->cancelLearnKey.isEnabled());
    click (panel->cancelLearnKey);
    panel->refresh();
    EXPECT_FALSE (processor.midiMapping.isLearning());
    EXPECT_FALSE (panel->cancelLearnKey.isEnabled());
}

TEST_F (MidiPanelRefresh, ToggleKeysWriteWhatTheyShow)
{
    click (panel->followBankKey);
    EXPECT_TRUE (processor.midiMapping.followBank.load());
    EXPECT_TRUE (status().startsWith ("FOLLOW BANK on"));
    click (panel->autoBankKey); // absent reads as on: the click turns it off
    // A property that is absent also casts to false, so the status line below is what confirms
    // that the click switched it off.
    EXPECT_FALSE ((bool)processor.getUiState()["autoBank"]);
    EXPECT_EQ (status(), "AUTO BANK off: the screen stays on the bank you choose.");
    click (panel->midiThruKey);
    EXPECT_TRUE (processor.midiMapping.midiThru.load());
    // This key writes to the sampler engine, while MIDI THRU writes to the mapping.
    click (panel->midiOutKey);
    EXPECT_TRUE (processor.samplerEngine.midiOut.load());
}

} // namespace tsr::test
