#pragma once

#include "NoteGridText.h"
#include "processor/ControlHold.h"
#include "processor/SeqSnapshot.h"
#include "processor/UndoHistory.h"
#include "ui/editor/EditorServices.h"
#include "ui/look/HeldKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tsr
{
class PatternStore;
class SequencerModel;
} // namespace tsr

namespace tsr::ui
{

/** The piano roll of the pattern editor: the 16 lanes of the active pad bank over the current
    pattern, time in beats from left to right.

    The grid keeps no notes of its own. It reads the current pattern's words atomically and
    writes them in place (exchange, or PatternStore::addEvent for a new slot), so the audio
    thread plays every edit the moment it lands; each edit is bracketed by a capture of the
    bank's 16 lanes and a commit, which records one named undo step of the lanes the grid wrote
    when any of them changed (what the engine records meanwhile on the others stays out).
    Message thread only. */
class NoteGrid : public juce::Component, public juce::SettableTooltipClient, public Refreshable
{
public:
    /** A note of the current pattern and its word when it was selected (or when the last edit
        was committed); it stays selected while its slot still holds that word. */
    struct SelectedNote
    {
        int pad = 0;
        int slot = 0;
        PatternWord word = 0;
    };

    /** A note a press works on: where it was at the press, and where it is now. */
    struct DragItem
    {
        int pressPad = 0;
        NoteEvent pressNote;
        int pad = 0;
        int slot = 0;
    };

    enum DragMode
    {
        dragNone = 0,
        dragMove = 1,
        dragLength = 2,
        dragRubberBand = 3,
        dragRuler = 4,
        dragScrollbar = 5
    };

    /** A note under a point. */
    struct Hit
    {
        bool found = false;
        int pad = -1;
        int slot = -1;
        NoteEvent note;
        bool rightEdge = false;
    };

    explicit NoteGrid (EditorServices& services);
    ~NoteGrid() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void refresh() override;
    /** The arrow key held lets go once the machine says it is up (the editor looks). */
    void releaseHeldKey();

    // Written by the sequencer panel.
    bool large = false;
    bool snap = true;
    int newVelocity = 100;

    std::vector<SelectedNote> selection;

    // The view, in beats.
    double viewStart = 0.0;
    double viewLength = 4.0;
    bool followDefaultView = true;
    /** Length of new notes in ticks; 0 or less: one GRID step. */
    int newNoteLength = 0;

    void resetView();
    void clampView();
    void showDefaultView();
    void fitPattern();
    void zoom (double factor);

    // Commands.
    void nudgeSelection (int ticks, int lanes);
    void selectAll();
    void deleteSelected();
    void quantize();
    /** Coalesced: successive calls form one "Note velocity" step until endEdit. */
    void setSelectedVelocity (int velocity);
    void duplicateSelected();
    void toggleMuteSelected();
    void clearPadNotes (int pad);

    // The two context menus, built and handled apart (the press shows them).
    juce::PopupMenu buildNoteMenu (int pad, int slot);
    void handleNoteMenuResult (int result);
    juce::PopupMenu buildEmptyMenu (int pad);
    void handleEmptyMenuResult (int pad, int result);

    // Geometry, in component pixels.
    juce::Rectangle<float> noteArea() const;
    bool isScrollable() const;
    double xToBeat (float x) const;
    float beatToX (double beat) const;
    int yToLane (float y) const;
    float laneHeight() const;
    juce::Rectangle<float> noteBounds (int lane, const NoteEvent& note) const;
    juce::Rectangle<float> trackBounds() const;
    juce::Rectangle<float> thumbBounds() const;
    Hit hitTestNote (juce::Point<float> p) const;
    float labelWidth() const noexcept { return large ? 150.0f : 112.0f; }

    /** Ticks to the GRID step: rounded half away from zero, or floored. */
    int snapTicks (double ticks, bool floor) const;

    bool isSelected (int pad, int slot) const;
    void addToSelection (int pad, int slot);

    /** The open edit's undo name, empty when none is open. */
    juce::String openEditName() const { return editOpen ? editName : juce::String(); }
    int getDragMode() const noexcept { return dragMode; }
    juce::Rectangle<float> getRubberBand() const noexcept { return rubberBand; }
    double getLastPlayhead() const noexcept { return lastPlayhead; }
    /** Ends an open edit now (the menu's velocity items and the panel do so). */
    void endEdit();
    /** Ends the open edit and the drag in hand now, recording the edit's step: the history
        does so before any other step, undo or redo, the panel as it hides. The hand's further
        moves write nothing until it presses again. */
    void closeOpenEdit();
    /** The name of the step closeOpenEdit would record now, empty when it would record none. */
    juce::String openEditStep() const;

private:
    /** A velocity run ends after this long without a turn. */
    static constexpr double velocityRunPauseMs = 700.0;

    EditorServices& services;

    std::vector<SelectedNote> rubberBandBase;
    std::vector<DragItem> dragItems;
    int dragMode = dragNone;
    juce::Point<float> pressPosition;
    double pressBeat = 0.0;
    double dragStartView = 0.0;
    int pressLane = 0;
    int anchorItem = 0;
    bool copyMode = false, copied = false, moved = false, newNoteAdded = false, wasSelected = false;
    juce::Rectangle<float> rubberBand;
    int previewPad = -1;
    int lastAddedPad = -1, lastAddedSlot = -1;
    double lastAddedTime = 0.0;
    SeqSnapshot editBefore;
    std::vector<int> writtenPads; // ascending, of the open edit
    juce::String editName;
    bool editOpen = false;
    double lastVelocityEditTime = 0.0;
    /** The bank the hand took hold on: that of the open edit (the bank editBefore holds), or
        of the rubber band. The hand writes on it alone. */
    int handBank = -1;
    /** The last turn of a wheel whose velocity run was ended under it (an undo, a redo, a
        load, another bank shown); 0 once the wheel has rested. */
    double stoppedWheelTime = 0.0;
    /** The history's count of hand ends (an undo, a redo, a loaded project) as the open edit
        began: a close that leaves it is a step made elsewhere. */
    std::uint64_t handEndsAtEdit = 0;
    UndoHistory::OpenEdit openEdit;
    /** An arrow held to repeat a nudge of the selected notes: a hand on the notes of the bank
        shown. Each press is a step of its own, so letting go records nothing itself. */
    ControlHold keyHold;
    HeldKey heldKey;
    void pressHeldKey (int keyCode, const std::function<void()>& write);
    float wheelRemainder = 0.0f;
    int wheelPad = -1, wheelSlot = -1;
    double wheelTime = 0.0;
    int lastBank = -1, lastPatternLength = -1, lastPattern = -1;
    juce::uint64 lastHash = 0;
    double lastPlayhead = -1.0;

    // The model, as the processor holds it.
    SequencerModel& model() const;
    PatternStore* pattern() const;
    PatternStore& patternForWriting() const;
    int bank() const;
    int patternLength() const;
    double patternBeats() const;
    double beatsPerBar() const;
    int gridStep() const;
    int division() const;
    PatternWord wordAt (int pad, int slot) const;
    void writeWord (int pad, int slot, const NoteEvent& note);
    void clearSlot (int pad, int slot);
    int addNote (int pad, const NoteEvent& note);
    void clearLane (int pad);
    /** Each of the four writers above notes the pad whose lane it wrote. */
    void wroteLane (int pad);
    /** Records the open edit's step over the lanes the grid wrote since it began. */
    void commitWrittenLanes();
    std::vector<int> bankPads() const;
    bool bankHasNotes() const;
    bool currentLaneHasNotes (int pad) const;
    juce::StringArray bankNames() const;

    void beginEdit (const juce::String& name);
    /** Lets go of what the hand holds: the previewed note, the drag, the rubber band. */
    void releaseHand();
    void endGesture();
    /** The history closes the open edit before a step, an undo or a redo: an undo or a redo
        ends the hand's edit as closeOpenEdit does; a step made elsewhere records the edit so
        far and leaves the drag or the velocity run in hand, to go on in an edit of its own at
        its next move. */
    void closedByHistory();
    /** Forgets the open edit and the drag without a step (the project is being replaced). */
    void dropOpenEdit();
    juce::String dragStepName() const;
    /** The name the open edit's step takes when it is closed now. */
    juce::String closingStepName() const;
    /** The open edit's before snapshot of the lanes the grid wrote: its step's lanes. */
    SeqSnapshot writtenLanesBefore() const { return editBefore.onlyLanes (writtenPads); }
    bool patternChangedSinceEdit() const;
    /** A velocity run (the wheel's or VEL's) is open: it ends at its pause. */
    bool velocityRunOpen() const noexcept { return editOpen && lastVelocityEditTime > 0.0; }
    /** A velocity run ended under the wheel: the wheel writes nothing until it rests. */
    void stopWheelRun();
    /** A drag, a rubber band or a velocity run is in hand and another bank shows now. */
    bool handOnOtherBank() const;
    void rereadSelection();
    void setStatus (const juce::String& text, int level = 0);
    void showNoteStatus (int pad, const NoteEvent& note);
    void showEmptyMenu (int pad);
    void showNoteMenu (int pad, int slot);
    void dragNotes (const juce::MouseEvent& e);
    void wheelVelocity (const Hit& hit, const juce::MouseWheelDetails& wheel, float delta, bool fine);
    juce::uint64 changeHash() const;
    double now() const;

    void paintLabels (juce::Graphics& g, juce::Rectangle<float> area, const juce::StringArray& names);
    void paintRuler (juce::Graphics& g, juce::Rectangle<float> area);
    void paintNoteArea (juce::Graphics& g, juce::Rectangle<float> area);
    void paintBubble (juce::Graphics& g, juce::Rectangle<float> area);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteGrid)
};

} // namespace tsr::ui
