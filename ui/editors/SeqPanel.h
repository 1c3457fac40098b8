#pragma once

#include "NoteGrid.h"
#include "SeqStepper.h"
#include "processor/ControlHold.h"
#include "ui/editor/EditorServices.h"
#include "ui/look/ChoiceStepper.h"
#include "ui/look/DragOutKey.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/HardwareButton.h"
#include "ui/look/HostParamKnob.h"
#include "ui/look/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr
{
class PatternStore;
class SequencerModel;
} // namespace tsr

namespace tsr::ui
{

// The sequencer panel's texts and menus that need no component: tested as tables.

/** What a pattern holds: "1 bar", "4 bars", or "empty - record or draw into it". */
juce::String patternInfoText (const PatternStore* pattern);

/** The readout: in the large layout "HOST " or "INT " and the tempo with one decimal; then
    bar.beat while running, "-" while stopped; then "/" and the bars. */
juce::String seqReadoutText (bool large, bool hostTempo, double bpm, bool running, double position,
                             double beatsPerBar, int bars);

/** The bars that hold every note start of the pattern (1 when it has none), at most 999. */
int fitBars (const PatternStore* pattern, double beatsPerBar);

/** The pattern menu: items 1..16 for the patterns, a copy submenu (100 + target) and the clear
    item 200. */
juce::PopupMenu buildPatternMenu (const SequencerModel& model, int current);

/** The bars menu: the lengths 1 to 64 and the fit item 1000. */
juce::PopupMenu buildBarsMenu (int bars, int fit, bool hasNotes);

/** The pattern editor's control surface: the note grid of the shown bank with the pattern
    controls around it, in the page layout (SEQ page) or the large layout (inside the edit
    layer). The one instance moves between the two parents; its layout follows the grid's
    large flag only. It keeps no pattern data: everything lives in the sequencer model. */
class SeqPanel : public juce::Component, public Refreshable
{
public:
    explicit SeqPanel (EditorServices& services);
    ~SeqPanel() override;

    void refresh() override;
    /** Large mode inside the sequencer layer. */
    void setExpanded (bool large);
    bool isExpanded() const noexcept { return grid.large; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    /** A page that goes out of sight ends the grid's open edit: no tick would end it there. */
    void visibilityChanged() override;

    NoteGrid& getGrid() noexcept { return grid; }
    SeqStepper& getPatternStepper() noexcept { return patternStepper; }
    SeqStepper& getBarsStepper() noexcept { return barsStepper; }
    ChoiceStepper& getGridStepper() noexcept { return gridStepper; }
    Knob& getVelocityKnob() noexcept { return velocityKnob; }
    HostParamKnob& getSwingKnob() noexcept { return swing; }
    HostParamKnob& getHumanTimeKnob() noexcept { return humanTime; }
    HostParamKnob& getHumanVelocityKnob() noexcept { return humanVelocity; }
    HardwareButton& getSnapKey() noexcept { return snapKey; }
    HardwareButton& getRecQuantizeKey() noexcept { return recQuantizeKey; }
    HardwareButton& getQuantizeKey() noexcept { return quantizeKey; }
    HardwareButton& getEditorKey() noexcept { return editorKey; }
    HardwareButton& getClearPadKey() noexcept { return clearPadKey; }
    HardwareButton& getClearAllKey() noexcept { return clearAllKey; }
    HardwareButton& getExportKey() noexcept { return exportKey; }
    DragOutKey& getDragKey() noexcept { return dragKey; }
    juce::Rectangle<int> getReadoutBox() const noexcept { return readoutBox; }
    const juce::String& getReadoutText() const noexcept { return readoutText; }

    void selectPattern (int index);
    void handlePatternMenuResult (int current, int result);
    void handleBarsMenuResult (int fit, int result);
    void exportMidi();
    void dragMidiOut();

private:
    /** What the VEL knob acts on: the selected notes of the bank shown. */
    HeldTarget shownBank();

    EditorServices& services;
    NoteGrid grid;
    SeqStepper patternStepper{"PATTERN"};
    SeqStepper barsStepper{"BARS"};
    ChoiceStepper gridStepper{"GRID", gridDivisionNames()};
    HostParamKnob swing;
    HostParamKnob humanTime;
    HostParamKnob humanVelocity;
    Knob velocityKnob{"VEL"};
    ControlHold velocityHold{services.processor().getUndoManager(), nullptr};
    HardwareButton snapKey{"SNAP", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton recQuantizeKey{"REC Q", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton quantizeKey{"QUANTIZE", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton editorKey{"EDITOR", HardwareButton::grey, HardwareButton::onCap};
    HardwareButton clearPadKey{"CLEAR PAD", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton clearAllKey{"CLEAR ALL", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton exportKey{"EXPORT MIDI", HardwareButton::cream, HardwareButton::onCap};
    DragOutKey dragKey{"DRAG MIDI"};
    juce::Rectangle<int> readoutBox;
    std::unique_ptr<EditorEnvironment::Ticker> exportChooser;
    juce::String readoutText;
    int selectionCount = -1;

    SequencerModel& model() const;
    PatternStore& currentPattern() const;
    void setStatus (const juce::String& text, int level = 0);
    void setBars (int bars);
    void showPatternMenu();
    void showBarsMenu();
    void clearPad();
    void clearAll();
    /** The chosen file with ".mid" set, asked about first when that file exists. */
    void exportTo (const juce::File& chosen);
    void writeExport (const juce::File& file);
    /** What a status line adds when notes of pads without a MIDI note were left out. */
    static juce::String leftOutNote (int leftOut);
    void layoutPage();
    void layoutLarge();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqPanel)
};

} // namespace tsr::ui
