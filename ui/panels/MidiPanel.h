#pragma once

#include "engine/midi/MidiMapping.h"
#include "ui/editor/EditorServices.h"
#include "ui/look/ChoiceStepper.h"
#include "ui/look/HardwareButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tsr::ui
{

/** The MIDI page: how incoming notes reach pads, MIDI THRU and OUT, AUTO BANK, the note of each
    pad of the shown bank, eight keys that learn controller buttons for bank and sequencer
    actions, the list of controller bindings, DEFAULTS and the controller profiles.

    The panel holds no MIDI state of its own: it arms, cancels and watches learns, and reads
    everything it shows back from the processor's mapping, the engine and the "UI" tree on
    every refresh, so changes made elsewhere (a knob's learn, a loaded project) show here.
    Every mapping write is one atomic store; the audio thread completes learns meanwhile.
    Message thread only. */
class MidiPanel : public juce::Component, public juce::ListBoxModel, public Refreshable
{
public:
    explicit MidiPanel (EditorServices& services);
    ~MidiPanel() override;

    void refresh() override;

    // juce::ListBoxModel
    int getNumRows() override { return (int)rows.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void deleteKeyPressed (int row) override;

    // juce::Component
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** The learn keys' actions and their arguments, in key order. */
    struct LearnKey
    {
        const char* name;
        MidiMapping::Action action;
        int argument;
    };
    static const std::array<LearnKey, 8> learnKeyTable;

    /** The pad cell i (0..15) shows; -1 outside. */
    int cellPad (int cell) const;
    /** The cell under a point, or -1. */
    int cellAt (juce::Point<int> p) const;
    juce::Rectangle<int> cellBounds (int cell) const;

    /** A note's name with sharps and middle C written C5 (36: "C3"); "-" for none. */
    static juce::String noteName (int note);

    /** Refills the profile chooser, keeping the name it showed when that is still listed. */
    void refreshProfileList();
    /** What the profile-name dialog's answer does: 1 saves under the dialog's name. */
    void saveMidiProfile (int result);
    /** Saves the mapping as the profile of this typed name, with the status it earns. */
    void saveProfileAs (const juce::String& typed);
    void loadProfile();
    void deleteProfile();
    juce::AlertWindow* getSaveDialog() const noexcept { return saveDialog.get(); }

    const std::vector<std::pair<int, MidiMapping::Binding>>& getRows() const noexcept { return rows; }

    enum Section
    {
        padNotes,
        inputOutput,
        learnButtons,
        controllerBindings,
        numSections
    };
    juce::Rectangle<int> sectionArea (int section) const { return sections[(size_t)section]; }

    ChoiceStepper midiModeStepper{"MIDI MODE", {"PADS", "KEYS", "SPLIT"}};
    ChoiceStepper inputChannelStepper{"INPUT CH", {}};
    ChoiceStepper keysPadStepper{"KEYS PAD", {"SELECTED", "LOCKED"}};
    HardwareButton channelBankKey{"CH = BANK", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton followBankKey{"FOLLOW BANK", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton autoBankKey{"AUTO BANK", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton midiOutKey{"MIDI OUT", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton midiThruKey{"MIDI THRU", HardwareButton::cream, HardwareButton::onCap};
    juce::OwnedArray<HardwareButton> learnKeys;
    HardwareButton removeKey{"REMOVE", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton cancelLearnKey{"CANCEL LEARN", HardwareButton::cream, HardwareButton::onCap};
    juce::ListBox bindingList{"bindings", this};
    juce::ComboBox profileChooser;
    HardwareButton loadKey{"LOAD", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton saveAsKey{"SAVE AS...", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton deleteKey{"DELETE", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton defaultsKey{"DEFAULTS", HardwareButton::cream, HardwareButton::onCap};

private:
    MidiMapping& mapping();
    void setCellNote (int pad, int note);
    void replaceRows (int learnCount);
    void askDefaults();

    EditorServices& services;
    std::vector<std::pair<int, MidiMapping::Binding>> rows;
    std::array<std::uint64_t, MidiMapping::numBindingSlots> rowWords{};
    std::array<juce::Rectangle<int>, numSections> sections{};
    int learnCountSeen = -1;
    int rowCountSeen = -1;
    std::unique_ptr<juce::AlertWindow> saveDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPanel)
};

} // namespace tsr::ui
