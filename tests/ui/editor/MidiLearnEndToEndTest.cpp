// A controller button learnt on the MIDI page of a real editor: the learn completes when the
// control change arrives through processBlock, the page announces it and lists the binding,
// the binding then does its work, and it survives saving and restoring the plug-in state.

#include "MidiProjectSupport.h"
#include "OnScreen.h"
#include "ui/panels/MidiPanel.h"

namespace tsr::test
{
namespace
{
void sendControlChange (TSRProcessor& processor, int channel, int controller, int value)
{
    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), 10);
    processor.processBlock (audio, midi);
}

struct MidiLearnEndToEnd : EditorFixture
{
    ScopedUserFolders folders;
    void SetUp() override { processor->prepareToPlay (48000.0, 256); }
};
} // namespace

TEST_F (MidiLearnEndToEnd, ALearntButtonSelectsItsBankAndSurvivesTheState)
{
    TSR_SKIP_WITHOUT_WINDOWS();
    processor->padTable.setNumBanks (4);
    auto& editor = open();
    editor.showPage (3);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    auto* page = dynamic_cast<ui::MidiPanel*> (editor.getPage (3));
    ASSERT_NE (page, nullptr);
    machine.tick();

    click (*page->learnKeys[4]); // BANK C
    EXPECT_EQ (processor->getStatus().text, "MIDI LEARN: Bank C - move / press a control now.");
    sendControlChange (*processor, 3, 22, 127);
    EXPECT_EQ (processor->padTable.getActiveBank(), 0); // the learning message only teaches
    machine.tick();
    EXPECT_EQ (processor->getStatus().text, "MIDI learned.");
    ASSERT_EQ (page->getRows().size(), 1u);
    EXPECT_EQ (page->getRows()[0].second.sourceName(), "CC 22 ch3");
    EXPECT_EQ (page->getRows()[0].second.target.name(), "Bank C");

    sendControlChange (*processor, 3, 22, 127);
    EXPECT_EQ (processor->padTable.getActiveBank(), 2);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    TSRProcessor restored;
    restored.prepareToPlay (48000.0, 256);
    restored.setStateInformation (state.getData(), (int)state.getSize());
    ASSERT_EQ (restored.midiMapping.bindings().size(), 1u);
    restored.padTable.setActiveBank (0);
    sendControlChange (restored, 3, 22, 127);
    EXPECT_EQ (restored.padTable.getActiveBank(), 2);
    editor.removeFromDesktop();
}

} // namespace tsr::test
