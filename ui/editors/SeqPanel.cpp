/*
 * Puts the sequencer's controls around its note grid, in a page layout or a large one chosen by
 * grid.large. Keys and steppers write to the processor's SequencerModel or to the grid, and
 * refresh reads the model back, so changes made elsewhere show up here. Clearing and copying notes
 * keep one order: capture the old state, change the lanes, commit the edit under a name. Menus,
 * questions and the file chooser answer later, so their callbacks hold a SafePointer and any
 * pattern index or length they were opened for. MIDI export and drag share one conversion and
 * differ in where the file goes.
 */
#include "SeqPanel.h"

#include "MidiDragFile.h"
#include "platform/PlatformPaths.h"
#include "processor/MidiFileWriter.h"
#include "processor/TSRProcessor.h"
#include "ui/look/Painters.h"
#include "ui/look/ScreenFaces.h"
#include "ui/look/ThemePalette.h"
#include "ui/panels/ReplaceQuestion.h"

#include <cmath>

namespace tsr::ui
{
namespace
{
// These numbers are both bar counts and menu ids, so handleBarsMenuResult can use a result as it
// is.
constexpr int barsItems[] = {1, 2, 4, 8, 16, 32, 64};
// Must differ from the counts in barsItems, since both come back as results of the same menu.
constexpr int fitItem = 1000;
// Ids of the pattern menu: index + 1 selects, copyBase + index copies, clearItem clears. Pattern
// index 4 comes back as 5 or as 104. The ranges must not meet, so numPatterns has to stay below
// 100.
constexpr int copyBase = 100;
constexpr int clearItem = 200;

juce::String barsWord (int bars)
{
    return juce::String (bars) + (bars == 1 ? " bar" : " bars");
}

/** Cuts a row into items from the left, each width and gap limited to what is left. */
struct RowCutter
{
    juce::Rectangle<int> row;

    // removeFromLeft shrinks the row as it returns the piece, so items take space in the order of
    // the calls; once the row is used up they get a width of 0.
    juce::Rectangle<int> cut (int width) { return row.removeFromLeft (std::min (width, row.getWidth())); }
    void gap (int width) { cut (width); }
};

/** Components from the left of a row, each followed by its gap. */
void placeInRow (RowCutter& row, std::initializer_list<std::tuple<juce::Component*, int, int>> items)
{
    for (auto [component, width, gap] : items)
    {
        component->setBounds (row.cut (width));
        row.gap (gap);
    }
}

/** Cuts a column into rows from the top in the same way. */
struct ColumnCutter
{
    juce::Rectangle<int> column;

    juce::Rectangle<int> cut (int height, int gapAbove)
    {
        // The gap goes first, so in a column that runs short it is taken from what the row would
        // have had.
        column.removeFromTop (std::min (gapAbove, column.getHeight()));
        return column.removeFromTop (std::min (height, column.getHeight()));
    }
};
} // namespace

// A null pattern and one without notes read the same, so a length set on an empty pattern is not
// mentioned.
juce::String patternInfoText (const PatternStore* pattern)
{
    if (pattern == nullptr || !pattern->hasEvents())
        return "empty - record or draw into it";
    return barsWord (pattern->bars.load());
}

// Bar and beat count from 1. Large, with host tempo 120, position 9.5, 4 beats to the bar and 4
// bars: 9.5 / 4 gives bar 3, the remainder 1.5 gives beat 2, and the text is "HOST 120.0 3.2/4".
// Stopped, or at a negative position, it ends in "-/4".
juce::String seqReadoutText (bool large, bool hostTempo, double bpm, bool running, double position,
                             double beatsPerBar, int bars)
{
    juce::String text;
    if (large)
        text << (hostTempo ? "HOST " : "INT ") << juce::String (bpm, 1) << " ";
    if (running && position >= 0.0)
    {
        // The floor of 0.25 keeps a zero or negative beatsPerBar out of the division and the fmod.
        const double bpb = std::max (beatsPerBar, 0.25);
        text << juce::String ((long long)(position / bpb) + 1) << "."
             << juce::String ((long long)std::fmod (position, bpb) + 1);
    }
    else
        text << "-";
    return text + "/" + juce::String (bars);
}

// Gives the bars needed to reach the start of the last note. Lengths do not count, so a note held
// over the bar line adds no bar. With 4 beats to the bar, a last start 9 beats in gives 9 / 4 + 1
// = 3, and one exactly 4 beats in gives 2, since it opens the second bar.
int fitBars (const PatternStore* pattern, double beatsPerBar)
{
    if (pattern == nullptr || !pattern->hasEvents())
        return 1;
    int last = 0;
    for (int lane = 0; lane < numPatternLanes; ++lane)
    {
        const auto slots = pattern->laneSlots (lane);
        // Each slot is loaded once, then tested and measured from that copy, so both steps see the
        // same note even if the slot changes in between.
        for (int i = 0, count = pattern->laneCount (lane); i < count; ++i)
            if (const auto word = slots[(size_t)i].load(); isValidWord (word))
                last = std::max (last, startOfWord (word));
    }
    const double bpb = beatsPerBar > 0.0 ? beatsPerBar : 4.0;
    // A very small bar could round to 0 ticks; the floor of 1 keeps the division below valid.
    const int perBar = std::max (1, juce::roundToInt (bpb * ticksPerBeat));
    return std::min (SequencerModel::maxBars, last / perBar + 1);
}

// The ids handed out here are the ones handlePatternMenuResult takes apart, so the two have to
// change together.
juce::PopupMenu buildPatternMenu (const SequencerModel& model, int current)
{
    juce::PopupMenu menu;
    for (int i = 0; i < SequencerModel::numPatterns; ++i)
    {
        const auto* pattern = model.publishedPattern (i);
        const bool notes = pattern != nullptr && pattern->hasEvents();
        // Ids start at 1 because a JUCE menu returns 0 when it is dismissed.
        menu.addItem (i + 1,
                      "Pattern " + juce::String (i + 1) + "   " +
                          (notes ? juce::String (pattern->bars.load()) + " bars" : juce::String ("empty")),
                      true, i == current);
    }
    menu.addSeparator();
    juce::PopupMenu copy;
    // The current pattern is left out, since copying it onto itself would change nothing. The ids
    // still follow the pattern index and do not close up around the one left out.
    for (int i = 0; i < SequencerModel::numPatterns; ++i)
        if (i != current)
        {
            const auto* pattern = model.publishedPattern (i);
            copy.addItem (copyBase + i,
                          "Pattern " + juce::String (i + 1) +
                              (pattern != nullptr && pattern->hasEvents() ? "   (replaces its notes)" : ""));
        }
    menu.addSubMenu ("Copy pattern " + juce::String (current + 1) + " to", copy);
    const auto* shown = model.publishedPattern (current);
    // Greyed out when there is no note to clear.
    menu.addItem (clearItem, "Clear pattern " + juce::String (current + 1),
                  shown != nullptr && shown->hasEvents());
    return menu;
}

juce::PopupMenu buildBarsMenu (int bars, int fit, bool hasNotes)
{
    juce::PopupMenu menu;
    for (int n : barsItems)
        menu.addItem (n, barsWord (n), true, n == bars);
    menu.addSeparator();
    // Offered only when there are notes to measure and the length would change; without notes
    // fitBars returns 1, which says nothing about the pattern.
    menu.addItem (fitItem, "Fit to the notes (" + barsWord (fit) + ")", hasNotes && fit != bars);
    return menu;
}

//==============================================================================
SeqPanel::SeqPanel (EditorServices& s)
    : services (s), grid (s), swing (s, "seq_swing", "SWING"), humanTime (s, "seq_human_time", "HUMAN T"),
      humanVelocity (s, "seq_human_vel", "HUMAN V")
{
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &grid, &patternStepper, &barsStepper, &gridStepper, &swing, &humanTime, &humanVelocity,
             &velocityKnob, &snapKey, &recQuantizeKey, &quantizeKey, &editorKey, &clearPadKey, &clearAllKey,
             &exportKey, &dragKey})
        addAndMakeVisible (c);

    patternStepper.setTooltip ("PATTERN 1-16: separate versions of the sequence, each with its own notes and "
                               "length. Click (left / right) "
                               "or the wheel: the previous / next one - while playing it takes over at the "
                               "next bar line (it blinks until "
                               "then). Right-click: copy or clear a pattern.");
    barsStepper.setTooltip ("Length of the pattern in bars (1-999): click (left / right) or the wheel. Notes "
                            "after the end stay; they "
                            "play again when the pattern is long enough. REC makes the pattern longer by "
                            "itself while you record. "
                            "Right-click: common lengths, fit to the notes.");
    gridStepper.setTooltip (
        "GRID: what new notes, moves and lengths snap to (SNAP), what QUANTIZE and REC Q use, "
        "and what SWING works on. The notes themselves stay where they are.");
    swing.getSlider().setTooltip (
        "Swing: delays every second step of the GRID (50% = straight, 66% = triplet feel); notes in "
        "between move along. Host-automatable.");
    humanTime.getSlider().setTooltip (
        "Humanize timing: a slow, beat-long drift shared by the kit plus small per-pad jitter "
        "(up to +-38 ms). 0 = exact.");
    humanVelocity.getSlider().setTooltip ("Humanize velocity: up to +-30%. 0 = exact.");
    velocityKnob.getSlider().setTooltip (
        "VEL: velocity of new notes. With notes selected it sets theirs too (one undo step).");
    snapKey.setTooltip (
        "SNAP: new notes, moves and lengths land on the GRID. Off (or ALT held while you drag): "
        "exactly where you put them.");
    recQuantizeKey.setTooltip (
        "REC Q: recorded hits land on the GRID. Off: they stay exactly where you played "
        "them (QUANTIZE can move them later).");
    quantizeKey.setTooltip (
        "QUANTIZE: the selected notes onto the GRID - every note of this bank when nothing is "
        "selected. Ctrl+Z undoes it.");
    editorKey.setTooltip (
        "EDITOR: the sequencer large, over the main screen (the pads stay). MAIN SCREEN or Esc "
        "brings it back here.");
    clearPadKey.setTooltip ("Clear every note of the selected pad (Ctrl+Z brings them back).");
    clearAllKey.setTooltip (
        "Clear the whole pattern shown, every bank (Ctrl+Z brings it back). The other patterns "
        "stay.");
    exportKey.setTooltip ("Save the pattern as a .mid file for the DAW: every pad on its own note (PAD "
                          "NOTES), exactly where the "
                          "notes are (with swing), so the clip plays the same pads back, whatever bank is on "
                          "screen. With CH = BANK "
                          "every bank has its own channel instead.");
    dragKey.setTooltip (
        "Drag this key into the DAW (onto a track, its arrangement or its piano roll) to drop the "
        "pattern as a MIDI clip.");

    patternStepper.valueText = [this]
    {
        // A waiting pattern is shown in place of the current one. Indices start at 0, so index 0
        // reads "01".
        const int pending = model().pending.load();
        return juce::String ((pending >= 0 ? pending : model().current.load()) + 1).paddedLeft ('0', 2);
    };
    patternStepper.isLit = [this] {
        // Odd and even counts of 300 ms alternate, so the light is on for 300 ms and off for 300
        // ms while a pattern waits.
        return model().pending.load() >= 0 && (EditorEnvironment::current().systemMillis() / 300u) % 2u == 0u;
    };
    patternStepper.onStep = [this] (int delta)
    {
        // Steps count from the waiting pattern if there is one, so two quick clicks while playing
        // move two patterns on.
        const int pending = model().pending.load();
        const int shown = pending >= 0 ? pending : model().current.load();
        // Adding 16 keeps a step back from going negative: from index 0, (0 - 1 + 16) % 16 = 15,
        // which is pattern 16.
        selectPattern ((shown + delta + 16) % 16);
    };
    patternStepper.onMenu = [this] { showPatternMenu(); };
    barsStepper.valueText = [this] { return juce::String (currentPattern().bars.load()); };
    // setBars limits the result, so a step down from 1 stays at 1.
    barsStepper.onStep = [this] (int delta) { setBars (currentPattern().bars.load() + delta); };
    barsStepper.onMenu = [this] { showBarsMenu(); };
    gridStepper.onChange = [this] (int index)
    {
        // Only the model keeps the division, and refresh sets the stepper from it; the stored
        // value stays within 0 to 5 whatever index comes in.
        model().division.store (juce::jlimit (0, 5, index));
        grid.repaint();
        repaint();
    };

    auto& slider = velocityKnob.getSlider();
    slider.setRange (1.0, 127.0, 1.0);
    // Starts from the grid's own velocity, so knob, text and grid agree before the first move.
    slider.setValue (grid.newVelocity, juce::dontSendNotification);
    velocityKnob.setValueText (juce::String (grid.newVelocity));
    // A hand on VEL sets the velocity of the notes selected in the bank it took hold in; once
    // an undo, a redo, a loaded project or another bank shown has ended that, it writes no note
    // until it takes hold again. The run's own pause leaves it writing, in a run of its own.
    slider.onDragStart = [this] { velocityHold.take (shownBank()); };
    slider.onDragEnd = [this] { velocityHold.letGo(); };
    slider.onValueChange = [this]
    {
        const int v = (int)velocityKnob.getSlider().getValue();
        // The velocity for new notes follows the knob in any case; only the write to the selected
        // notes depends on the hold below.
        grid.newVelocity = v;
        velocityKnob.setValueText (juce::String (v));
        if (!grid.selection.empty())
            velocityHold.move (shownBank(), [this, v] { grid.setSelectedVelocity (v); });
    };

    const auto green = ThemePalette::get()[36];
    // With this on, a click flips the toggle state before onClick runs, so the handler reads the
    // new state.
    snapKey.setClickingTogglesState (true);
    snapKey.setToggleState (true, juce::dontSendNotification);
    // The LED asks the grid itself, so it shows the value in force rather than the key's toggle
    // state.
    snapKey.setLed (green, [this] { return grid.snap; });
    snapKey.onClick = [this]
    {
        grid.snap = snapKey.getToggleState();
        grid.repaint();
    };
    recQuantizeKey.setClickingTogglesState (true);
    recQuantizeKey.setLed (green, [this] { return model().recQuantize.load(); });
    recQuantizeKey.onClick = [this] { model().recQuantize.exchange (recQuantizeKey.getToggleState()); };
    quantizeKey.onClick = [this] { grid.quantize(); };
    editorKey.onClick = [this] { services.showSeqEditor (true); };
    clearPadKey.onClick = [this] { clearPad(); };
    clearAllKey.onClick = [this] { clearAll(); };
    exportKey.onClick = [this] { exportMidi(); };
    dragKey.onDragOut = [this] { dragMidiOut(); };
    // A plain click starts no drag, so it explains how the key is used.
    dragKey.onClick = [this]
    { setStatus ("DRAG MIDI: hold the key and drag it out of the window into the DAW."); };

    // Comes last, since refresh works on the steppers and keys set up above.
    services.addRefreshable (this);
}

SeqPanel::~SeqPanel()
{
    services.removeRefreshable (this);
    exportChooser.reset();
}

void SeqPanel::visibilityChanged()
{
    // Hiding the panel ends an edit still open in the grid, so it does not stay open out of sight.
    if (!isVisible())
        grid.closeOpenEdit();
}

SequencerModel& SeqPanel::model() const
{
    return services.processor().sequencerModel;
}

PatternStore& SeqPanel::currentPattern() const
{
    // Gives a reference for changing the pattern. Where the code only reads, it uses
    // model().currentPattern() or publishedPattern(), whose pointers have to be checked for null.
    return model().getPattern (model().current.load());
}

void SeqPanel::setStatus (const juce::String& text, int level)
{
    // Failed exports and drags pass level 1; the other messages leave the level at its default.
    services.processor().setStatus (text, (std::uint8_t)level);
}

//==============================================================================
void SeqPanel::selectPattern (int index)
{
    auto& engine = services.processor().samplerEngine;
    // Read once, so the switch and the message go by the same answer even if playback starts or
    // stops in between.
    const bool running = engine.playing.load();
    // While stopped the second argument is true and asks for the switch at once; while playing it
    // is false, and the pattern can stay pending until the bar line.
    model().selectPattern (index, !running);
    const auto info = patternInfoText (model().publishedPattern (index));
    if (running && model().pending.load() >= 0)
        setStatus ("PATTERN " + juce::String (index + 1) + " (" + info + ") starts at the next bar line.");
    else
    {
        // With no switch waiting for a bar line, the engine is sent a rewind as a command instead
        // of having its position changed from here.
        EngineCommand rewind;
        rewind.kind = EngineCommand::rewind;
        engine.pushCommand (rewind);
        setStatus ("PATTERN " + juce::String (index + 1) + ": " + info + ".");
    }
    patternStepper.refreshValue();
    grid.repaint();
}

void SeqPanel::setBars (int bars)
{
    // The stepper, the bars menu and the fit all pass through this limit. Shortening stores only
    // the number, so notes past the new end stay in their lanes.
    currentPattern().bars.store (juce::jlimit (1, SequencerModel::maxBars, bars));
    barsStepper.refreshValue();
    grid.showDefaultView();
}

void SeqPanel::showPatternMenu()
{
    // Held for the callback: playback may change the current pattern while the menu is open, and
    // the copy has to come from the one the menu named.
    const int current = model().current.load();
    // showMenuAsync returns at once and the answer comes later, when the panel may be gone; the
    // SafePointer is null then.
    juce::Component::SafePointer<SeqPanel> self (this);
    buildPatternMenu (model(), current)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&patternStepper),
                        [self, current] (int result)
                        {
                            if (self != nullptr)
                                self->handlePatternMenuResult (current, result);
                        });
}

// A dismissed menu gives 0, which matches no branch. The clear item clicks clearAllKey, so the
// same question is asked as for the key.
void SeqPanel::handlePatternMenuResult (int current, int result)
{
    if (result >= 1 && result <= SequencerModel::numPatterns)
        selectPattern (result - 1);
    else if (result >= copyBase && result < copyBase + SequencerModel::numPatterns)
    {
        const int target = result - copyBase;
        auto& edits = services.processor().sequenceEdits;
        // Taken before anything is written, because the commit below needs the old state for the
        // undo. The pad list is empty, as the copy can touch any lane.
        const auto before = edits.captureSequence ({}, target);
        if (target != current)
        {
            auto& destination = model().getPattern (target);
            const auto* source = model().publishedPattern (current);
            // With no source pattern the copy is an empty one: the target loses its notes and gets
            // a length of 1 bar.
            if (source == nullptr)
            {
                for (int lane = 0; lane < numPatternLanes; ++lane)
                    if (destination.laneHasEvents (lane))
                        destination.clearLane (lane);
                destination.bars.store (1);
            }
            else if (source != &destination)
            {
                // A lane with notes in either pattern has to be written: one filled only in the
                // target receives the source's empty words, or its old notes would remain. Lanes
                // empty in both are left alone.
                for (int lane = 0; lane < numPatternLanes; ++lane)
                    if (source->laneHasEvents (lane) || destination.laneHasEvents (lane))
                    {
                        const auto words = source->laneWords (lane);
                        destination.setLaneWords (lane, words);
                    }
                destination.bars.store (source->bars.load());
            }
        }
        edits.commitSequenceEdit (before, "Copy pattern", true);
        setStatus ("Pattern " + juce::String (current + 1) + " copied to pattern " +
                   juce::String (target + 1) + " (Ctrl+Z undoes).");
    }
    else if (result == clearItem)
        clearAllKey.triggerClick();
}

void SeqPanel::showBarsMenu()
{
    const auto* pattern = model().currentPattern();
    // Worked out as the menu opens and handed to the callback, so the length set is the one the
    // item named, even if notes were recorded meanwhile.
    const int fit = fitBars (pattern, model().beatsPerBar.load());
    juce::Component::SafePointer<SeqPanel> self (this);
    buildBarsMenu (currentPattern().bars.load(), fit, pattern != nullptr && pattern->hasEvents())
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&barsStepper),
                        [self, fit] (int result)
                        {
                            if (self != nullptr)
                                self->handleBarsMenuResult (fit, result);
                        });
}

void SeqPanel::handleBarsMenuResult (int fit, int result)
{
    // 0 means the menu was closed without a choice.
    if (result < 1)
        return;
    // A result of 16 sets 16 bars; only fitItem stands for a length that is not its own number.
    setBars (result == fitItem ? fit : result);
}

void SeqPanel::clearPad()
{
    const int pad = services.selectedPad();
    auto& edits = services.processor().sequenceEdits;
    // Only the selected pad is captured, matching the one lane that changes. Where a pattern index
    // would go this passes -1, while clearAll and the copy name theirs.
    const auto before = edits.captureSequence ({pad}, -1);
    currentPattern().clearLane (pad);
    edits.commitSequenceEdit (before, "Clear pad notes", true);
    grid.repaint();
    repaint();
}

void SeqPanel::clearAll()
{
    // Fixed before the question is asked, so the pattern cleared is the one it names, whichever is
    // current when the answer comes.
    const int p = model().current.load();
    juce::Component::SafePointer<SeqPanel> self (this);
    services.ask ("CLEAR PATTERN " + juce::String (p + 1) + "?",
                  "Remove every note of every pad in pattern " + juce::String (p + 1) +
                      "? The other patterns stay. Ctrl+Z brings them back.",
                  {"CLEAR", "CANCEL"},
                  [self, p] (int choice)
                  {
                      // Choices are numbered as the buttons are listed: 0 is CLEAR, and any other
                      // answer changes nothing.
                      if (self == nullptr || choice != 0)
                          return;
                      auto& edits = self->services.processor().sequenceEdits;
                      // Captured after the answer and not before the question, so notes added
                      // while it was open are part of the state an undo brings back.
                      const auto before = edits.captureSequence ({}, p);
                      auto& pattern = self->model().getPattern (p);
                      for (int lane = 0; lane < numPatternLanes; ++lane)
                          if (pattern.laneHasEvents (lane))
                              pattern.clearLane (lane);
                      edits.commitSequenceEdit (before, "Clear pattern", true);
                      self->grid.repaint();
                      self->repaint();
                  });
}

//==============================================================================
void SeqPanel::exportMidi()
{
    EditorEnvironment::ChooserRequest request;
    request.title = "Export pattern as MIDI";
    const auto documents = platform::userDocumentsFolder();
    request.initial = documents == juce::File() ? juce::File ("ovrix pattern.mid")
                                                : documents.getChildFile ("ovrix pattern.mid");
    request.patterns = "*.mid";
    // No overwrite warning from the dialog: it would ask about the name as typed, before ".mid"
    // is added; writeExport asks about the file it will really write.
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
    juce::Component::SafePointer<SeqPanel> self (this);
    // The chooser answers after this method has returned, so it is kept in a member. An empty list
    // means no file was picked.
    exportChooser = EditorEnvironment::current().launchChooser (request,
                                                                [self] (const juce::Array<juce::File>& files)
                                                                {
                                                                    if (self != nullptr && !files.isEmpty())
                                                                        self->exportTo (files.getFirst());
                                                                });
}

void SeqPanel::exportTo (const juce::File& chosen)
{
    // withFileExtension adds the ending or replaces another one: "beat" and "beat.wav" both become
    // "beat.mid". It has to come before the question, which is about the final name.
    writeAskingBeforeReplacing (
        services, chosen.withFileExtension (".mid"), "this pattern",
        [self = juce::Component::SafePointer<SeqPanel> (this)] (const juce::File& file)
        {
            if (self != nullptr)
                self->writeExport (file);
        });
}

void SeqPanel::writeExport (const juce::File& file)
{
    auto& processor = services.processor();
    int leftOut = 0;
    juce::MidiFile midi;
    // The conversion runs only now, after the dialogs, so the file gets the notes and tempo of
    // this moment. leftOut comes back with the number of notes that had no MIDI note to go to.
    patternToMidiFile (midi, processor.sequencerModel, processor.midiMapping, processor.padTable,
                       processor.samplerEngine.currentBpm.load(), &leftOut);
    juce::String error;
    if (!writeMidiFile (midi, file, error))
    {
        setStatus (error, 1);
        return;
    }
    setStatus ("Pattern exported: " + platform::fileNameOf (file.getFullPathName()) + leftOutNote (leftOut));
}

// Empty for 0, so writeExport can add it to its message without asking first.
juce::String SeqPanel::leftOutNote (int leftOut)
{
    if (leftOut <= 0)
        return {};
    return "  -  " + juce::String (leftOut) +
           " notes left out (pads without a MIDI note - give them one in MIDI > PAD NOTES)";
}

void SeqPanel::dragMidiOut()
{
    auto& processor = services.processor();
    int leftOut = 0;
    juce::MidiFile midi;
    patternToMidiFile (midi, processor.sequencerModel, processor.midiMapping, processor.padTable,
                       processor.samplerEngine.currentBpm.load(), &leftOut);
    // The drag hands over only a path, so the file has to be written in full before it starts; a
    // failed write returns before any drag.
    const auto file = midiDragFile ("pattern.mid");
    juce::String error;
    if (!writeMidiDragFile (midi, file, error))
    {
        setStatus ("DRAG MIDI: " + error, 1);
        return;
    }
    // Said before the drag starts: on Windows the drag holds the message loop until the drop.
    if (leftOut > 0)
        setStatus ("DRAG MIDI: pattern.mid" + leftOutNote (leftOut));
    EditorEnvironment::current().dragFilesOut ({file.getFullPathName()});
}

//==============================================================================
void SeqPanel::refresh()
{
    // These values also change without a click here: a waiting pattern takes over at the bar line,
    // and recording can add bars.
    patternStepper.refreshValue();
    barsStepper.refreshValue();
    const int d = model().division.load();
    // A division below 0 shows as the first name and one past the end as the last.
    const int shown = d < 0 ? 0 : std::min (d, gridDivisionNames().size() - 1);
    if (shown != gridStepper.getIndex())
    {
        // Without notification, because onChange would store the limited index back into the
        // model.
        gridStepper.setIndex (shown, juce::dontSendNotification);
        gridStepper.repaint();
    }
    // The key follows the model, again without notification, so onClick does not run and write the
    // value back.
    if (model().recQuantize.load() != recQuantizeKey.getToggleState())
        recQuantizeKey.setToggleState (model().recQuantize.load(), juce::dontSendNotification);

    const auto& engine = services.processor().samplerEngine;
    const auto* pattern = model().currentPattern();
    const auto text =
        seqReadoutText (grid.large, engine.hostPlaying.load(), engine.currentBpm.load(),
                        engine.playing.load(), model().loopPosition.load(), model().beatsPerBar.load(),
                        pattern != nullptr ? pattern->bars.load() : 1);
    if (text != readoutText)
    {
        readoutText = text;
        // paint puts the caption 17 above the box, so growing the area by 20 up and down covers
        // it. Comparing the text first avoids repaints when nothing changed.
        repaint (readoutBox.expanded (4, 20));
    }
    const int n = (int)grid.selection.size();
    if (n != selectionCount)
    {
        // Remembered so the cap changes only with the count: 3 selected notes read "QUANTIZE 3",
        // none plain "QUANTIZE".
        selectionCount = n;
        quantizeKey.setCapText (n > 0 ? "QUANTIZE " + juce::String (n) : juce::String ("QUANTIZE"));
    }
}

void SeqPanel::setExpanded (bool large)
{
    // Set before resized is called below, which picks the layout by it. That explicit call is
    // needed because a change of mode need not change the panel's size.
    grid.large = large;
    // layoutLarge gives this key no bounds, so if it stayed visible it would keep its place from
    // the page layout.
    editorKey.setVisible (!large);
    grid.followDefaultView = true;
    // The reset comes before the clamp, so the limits are applied to the new view and not to the
    // old one.
    grid.resetView();
    grid.clampView();
    grid.repaint();
    resized();
    repaint();
}

void SeqPanel::resized()
{
    if (grid.large)
        layoutLarge();
    else
        layoutPage();
}

// The grid is on the left, with a column of up to 304 for the controls on the right. For a width
// of 1000, w = 992, c = 304 and l = 688, so the grid covers 4 to 682 and the column 692 to 996. A
// narrow panel takes width from the grid first.
void SeqPanel::layoutPage()
{
    const int w = std::max (0, getWidth() - 8), h = std::max (0, getHeight() - 4);
    const int c = std::min (304, w);
    const int l = w - c;
    grid.setBounds (4, 2, l - std::min (10, l), h);
    const int x0 = l + 4;
    ColumnCutter column{{x0, 2, c, h}};

    const auto row1 = column.cut (52, 0);
    RowCutter r1{row1};
    placeInRow (r1, {{&patternStepper, 66, 2}, {&barsStepper, 56, 2}, {&gridStepper, 80, 4}});
    // 45 is the caption's 17 plus the box's 28. In a row of 52 the box starts 19 + 3 = 22 down and
    // ends at 50; a row of 17 or less uses a fixed 5.
    const int readoutTop = row1.getHeight() > 17 ? 19 + (row1.getHeight() - 45) / 2 : 5;
    readoutBox = {r1.row.getX(), row1.getY() + readoutTop, r1.row.getWidth(), 28};

    RowCutter r2{column.cut (66, 0)};
    for (juce::Component* knob :
         std::initializer_list<juce::Component*>{&swing, &humanTime, &humanVelocity, &velocityKnob})
        knob->setBounds (r2.cut (c / 4));

    RowCutter r3{column.cut (30, 2)};
    // Four keys share the width with three gaps of 4. The division leaves up to 3 over, and EDITOR
    // takes it: for c = 303, key = 72 and EDITOR gets 303 - 12 - 216 = 75.
    const int key = (c - 12) / 4;
    placeInRow (r3, {{&snapKey, key, 4}, {&recQuantizeKey, key, 4}, {&quantizeKey, key, 4}});
    editorKey.setBounds (r3.cut (c - 12 - 3 * key));

    // Each key stops 3 short of the middle, which makes a gap of 6: for c = 304 both are 149 wide,
    // at x0 and at x0 + 155.
    for (auto [left, right, gapAbove] :
         {std::tuple<juce::Component*, juce::Component*, int>{&clearPadKey, &clearAllKey, 4},
          {&exportKey, &dragKey, 2}})
    {
        const auto row = column.cut (38, gapAbove);
        left->setBounds (x0, row.getY(), std::max (0, c / 2 - 3), row.getHeight());
        right->setBounds (x0 + c / 2 + 3, row.getY(), std::max (0, c - c / 2 - 3), row.getHeight());
    }
}

// The controls take a strip of up to 128 at the bottom, and the grid gets the rest less a gap of
// 12. At a height of 600 the grid is 460 high and the strip starts at 472; at 128 or less the grid
// has no height.
void SeqPanel::layoutLarge()
{
    const int w = getWidth(), h = getHeight();
    const int b = std::min (128, h);
    grid.setBounds (0, 0, w, (h - b) - std::min (12, h - b));
    ColumnCutter column{{0, h - b, w, b}};
    const auto row1 = column.cut (66, 0);
    RowCutter r1{row1};
    placeInRow (r1, {{&patternStepper, 70, 6}, {&barsStepper, 64, 6}, {&gridStepper, 92, 10}});
    const auto slot = r1.cut (148);
    const int r1h = row1.getHeight();
    // The box keeps its 148 even if the slot was cut narrower, and is centred on it: a slot of 100
    // moves it 24 to the left.
    readoutBox = {slot.getX() + (slot.getWidth() - 148) / 2,
                  row1.getY() + (r1h > 17 ? 17 + (r1h - 45) / 2 : 3), 148, 28};
    r1.gap (12);
    for (juce::Component* knob :
         std::initializer_list<juce::Component*>{&swing, &humanTime, &humanVelocity, &velocityKnob})
        knob->setBounds (r1.cut (70));

    // Each key is followed by a gap of 4; the empty stretches of 14 come after those gaps.
    RowCutter r2{column.cut (40, std::min (12, b - r1h))};
    // At full height the first row takes 66 of the 128, then come a gap of 12 and these keys with
    // 40, which leaves 10 below.
    placeInRow (r2, {{&snapKey, 84, 4},
                     {&recQuantizeKey, 84, 4},
                     {&quantizeKey, 108, 4 + 14},
                     {&clearPadKey, 104, 4},
                     {&clearAllKey, 104, 4 + 14},
                     {&exportKey, 120, 4},
                     {&dragKey, 120, 4}});
}

void SeqPanel::paint (juce::Graphics& g)
{
    // Draws the text stored by refresh instead of reading the engine, so what is on screen is what
    // refresh compares with next time.
    const auto box = readoutBox.toFloat();
    drawPrintedText (g, grid.large ? "CLOCK  BPM  BAR" : "BAR",
                     {box.getX(), box.getY() - 17.0f, box.getWidth(), 15.0f}, juce::Justification::centred,
                     11.5f, ThemePalette::get()[6]);
    drawScreenReadout (g, box, readoutText, true);
}

// velocityHold gets the bank from here both when VEL is taken hold of and at each change, so the
// two describe it in the same way.
HeldTarget SeqPanel::shownBank()
{
    return HeldTarget::shownBank (services.processor());
}

} // namespace tsr::ui
