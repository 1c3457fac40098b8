#pragma once

#include "NotchHold.h"
#include "NudgeField.h"
#include "engine/model/SliceSet.h"
#include "platform/WorkerPool.h"
#include "processor/ControlHold.h"
#include "processor/UndoHistory.h"
#include "ui/editor/EditorServices.h"
#include "ui/look/ChoiceStepper.h"
#include "ui/look/DragOutKey.h"
#include "ui/look/HardwareButton.h"
#include "ui/look/HeldKey.h"
#include "ui/look/Knob.h"
#include "ui/look/PadParamKnob.h"
#include "ui/look/PadParamSwitch.h"
#include "ui/look/PanelCache.h"
#include "ui/look/ScreenGlass.h"
#include "ui/look/ValueField.h"
#include "ui/panels/WaveformView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tsr::ui
{

/** The sample editor laid over the left part of the face: TRIM sets what one pad plays of its
    sample, CHOP cuts the whole file of a sample into slices. It reaches the model only through
    EditorServices; the slice settings of a sample live in the processor's slice store under
    the sample's key, never here. Message thread only.

    The editor shell builds it once, hidden, opens content into it (openPad, openSample), shows
    it, routes keys to it (handleKey) and calls refresh every 33 ms while it is visible. */
class SampleEditor : public juce::Component, public Refreshable
{
public:
    enum Mode
    {
        trim = 0,
        chop = 1
    };

    /** The editor shell's rectangle for it in the 1400 by 900 design space. */
    static constexpr int designWidth = 856;
    static constexpr int designHeight = 776;

    explicit SampleEditor (EditorServices& services);
    ~SampleEditor() override;

    std::function<void()> onClose; // MAIN SCREEN and Esc; may be empty
    std::function<void()> onLoad;  // LOAD; may be empty

    /** Shows a pad's sample in a mode; a pad without a sample shows the empty state. */
    void openPad (int pad, int newMode);
    /** Shows a pool sample in CHOP for the selected pad; nothing for an empty asset. */
    void openSample (SampleAsset::Ptr asset);
    void setMode (int newMode);
    /** Visibility, enabling and values of the controls from the model. */
    void updateControls();
    void refresh() override;
    void setStatusText (const juce::String& text);

    /** The sample's stored slice set, created with the defaults when absent. Only while an
        asset is shown. */
    SliceSet& sliceSet();
    bool hasProposal() const;
    std::vector<std::pair<int, int>> currentSlices() const;
    /** Records the change of the stored set since before as one undo step of that name; an
        unchanged set records nothing. */
    void commit (const SliceSet& before, const juce::String& actionName);
    /** The shown pad's region start (0) or end (1). */
    int regionValue (int which) const;
    /** Closes a pending trim gesture as one undo step of that name. */
    void endTrim (const juce::String& name);
    /** A trim gesture of this editor is open (the processor's region gesture is its). */
    bool trimPending() const;
    /** Leaves CLICK PADS, a plan preview and TAP CHOP. */
    void cancelAssign();
    void stopTapChop (bool keep);
    void updateWaveMarkers();

    /** Offers a key while the editor is visible; true when the editor took it. A waiting bulk
        MIDI pad assignment keeps Esc for the editor shell. */
    bool handleKey (const juce::KeyPress& key, bool bulkMidiWaiting = false);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    // What the screen, the tests and the editor shell read.
    int getMode() const noexcept { return mode; }
    int getShownPad() const noexcept { return shownPad; }
    const SampleAsset* getShownAsset() const noexcept { return shownAsset.get(); }
    const juce::String& getSampleKey() const noexcept { return sampleKey; }
    juce::String getStatusText() const;
    int getSelectedSlice() const noexcept { return selectedSlice; }
    int getAssignMode() const noexcept { return assignMode; }
    bool isTapChopRunning() const noexcept { return tapChopRunning; }
    juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }
    juce::Rectangle<int> getScreenArea() const noexcept { return screenArea; }
    juce::Rectangle<int> getControlRow (int row) const noexcept { return controlRows[(size_t)row]; }
    WaveformView& getWaveform() noexcept { return waveform; }
    juce::Component& getOverview() noexcept { return overview; }
    juce::Component& getSliceStrip() noexcept { return sliceStrip; }
    /** The control built with this legend (the field's label for a value field), or null. */
    juce::Component* findControl (const juce::String& legend) const;
    /** The 48 controls in construction order. */
    const std::vector<juce::Component*>& getControls() const noexcept { return controls; }

    /** The info line's two texts and the row step guides, as the screen draws them. */
    juce::String infoLeftText() const;
    juce::String infoRightText() const;

    /** Calls of refresh that reached the every-tenth-call step, for this editor alone. */
    int getSlowTickCount() const noexcept { return slowTicks; }

    bool playHeld = false;     // PLAY held: TRIM does not follow the pad selection
    int dragKind = 0;          // a waveform gesture in progress

    // Slice-set editing, TRIM editing and waveform gestures ------------------------------------
    int sliceIndexAt (int position) const;
    void addMarker (int position);
    void deleteMarker();
    void nudgeMarker (int direction, bool coarse);
    /** One undoable edit of the selected marker under the slice store's lock; nothing while a
        proposal shows or no marker is selected. */
    void editSelectedMarker (const juce::String& name, const std::function<void (SliceSet&)>& change);
    /** One undoable edit of the shown sample's slice set under the slice store's lock. */
    void editSlices (const juce::String& name, const std::function<void (SliceSet&)>& change);
    /** Asks for a proposal with the current settings; it is worked out on the editor's detect
        thread and shown when it arrives, only if it is still the newest request and the sample
        it was asked for is still the one shown. A later request, opening another sample,
        closing the editor and every action that ends or replaces the proposal (APPLY, DISCARD,
        CLEAR ALL, an undo or redo of the set, a new range) make every earlier one stale, and a
        stale search stops early. */
    void detect();
    /** The search a DETECT request runs on the detect thread: a proposal into the set for the
        asset, false once cancelled says to stop (SliceSet::regenerateMarkers). Tests put their
        own in to hold a search or to count them. */
    std::function<bool (SliceSet&, const SampleAsset&, const std::function<bool()>& cancelled)> detector =
        [] (SliceSet& set, const SampleAsset& asset, const std::function<bool()>& cancelled)
    { return set.regenerateMarkers (asset, cancelled); };
    /** True from a DETECT request until its proposal (or a later request's) has arrived, or the
        undo history has written the set back meanwhile. */
    bool isDetecting() const noexcept;
    void applyProposal();
    void discardProposal();
    void clearAllMarkers();
    void selectMarker (int index);
    void stepMarker (int delta);
    void playRange (int start, int end);
    int getSelectedMarker() const noexcept { return selectedMarker; }
    /** Closes a burst of DATA-wheel marker moves as one "Move marker" step. */
    void endMarkerWheel();
    /** Ranges from the CHOP menu and the flags: start kept below the end - 64, end above start + 64. */
    void setRangeStart (int position);
    void setRangeEnd (int position);
    /** Moves the range's start or end edge to a position, kept 64 frames from the other edge
        and inside the sample; a range that changed drops the DETECT requests on their way. */
    void placeRangeEdge (SliceSet& set, bool endEdge, int position);
    void rangeFromPad();

    int nudgeStep (bool coarse) const;
    /** Opens a trim gesture, or goes on with this editor's open one; an edit that is a step of
        its own (ownStep: a flag pressed, a value typed or set at once) ends any open gesture
        first. */
    void beginTrim (bool ownStep = false);
    void setRegionValue (int which, int value, bool snap);
    void nudgeRegionValue (int which, int direction, bool coarse);
    void focusRegionValue (int which);
    /** Typed text for region value which; false (refused) without a sample. */
    bool typeRegionValue (int which, const juce::String& text);
    void wholeFile();
    void loopEqualsRegion();
    void setPlayHeld (bool down);
    void copyToNewPad();
    int getFocusedRegionValue() const noexcept { return focusedRegionValue; }

    enum DragKind
    {
        dragNone = 0,
        dragMarker,
        dragRangeStart,
        dragRangeEnd,
        dragTrimStart,
        dragTrimEnd,
        dragLoopStart,
        dragLoopEnd,
        dragPan,
        dragSlice_
    };
    int handleAt (float x, float y) const;
    int dragPosition (int current, const juce::MouseEvent& e);
    void waveDown (const juce::MouseEvent& e);
    void waveDrag (const juce::MouseEvent& e);
    void waveUp (const juce::MouseEvent& e);
    void waveDoubleClick (const juce::MouseEvent& e);
    void waveWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
    void waveMove (const juce::MouseEvent& e);
    /** The context menus, built and handled apart; t is the sample under the pointer. */
    juce::PopupMenu buildWaveMenu (int t);
    void handleWaveMenuResult (int result, int t);
    /** Shows a built menu and hands its result on; tests put their own in. */
    std::function<void (juce::PopupMenu, std::function<void (int)>)> showMenu;

    SliceSet dragBefore;
    int dragOrigin = 0;
    float dragDownX = 0.0f, dragDownY = 0.0f;
    bool dragFine = false;
    double dragViewStart = 0.0;
    bool dragMoved = false;
    int pressedSlice = -1;
    /** The history's count of hand ends (an undo, a redo, a loaded project) at the press. */
    std::uint64_t handEndsAtPress = 0;
    bool handEnded() const;
    /** The history closed a marker or range drag before a step, an undo or a redo: an undo or a
        redo ends it, a step made elsewhere records it so far and leaves it in hand, to go on
        in a drag of its own at its next move. */
    void sliceDragClosed();
    /** A marker or range drag whose edit a step made elsewhere recorded opens the next one. */
    void goOnSliceDrag();
    bool trimSnapZeroOn() const noexcept { return trimSnapZero; }

private:
    class WaveMouse : public juce::MouseListener
    {
    public:
        explicit WaveMouse (SampleEditor& e) : editor (e) {}
        void mouseMove (const juce::MouseEvent& e) override { editor.waveMove (e); }
        void mouseDown (const juce::MouseEvent& e) override { editor.waveDown (e); }
        void mouseDrag (const juce::MouseEvent& e) override { editor.waveDrag (e); }
        void mouseUp (const juce::MouseEvent& e) override { editor.waveUp (e); }
        void mouseDoubleClick (const juce::MouseEvent& e) override { editor.waveDoubleClick (e); }
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
        {
            editor.waveWheel (e, w);
        }

    private:
        SampleEditor& editor;
    };

    void wireSliceAndTrimControls();
    void wireTrimControls();
    void updateChopMarkers();
    void updateTrimMarkers();
    /** The flags TRIM shows for the shown pad's row now: region start and end, then loop start
        and end (both 0 while the pad's LOOP MODE is OFF). */
    std::array<int, 4> trimFlags() const;
    juce::String markerFieldText() const;
    juce::String bpmFieldText() const;
    juce::String slicesFieldText() const;
    juce::String regionFieldText (int which) const;
    juce::String lengthText() const;
    bool typeMarkerText (const juce::String& text);
    bool typeBpmText (const juce::String& text);
    void nudgeBpm (int direction, bool fine);
    void setDetectedChoice (int index);
    void settingChanged (bool redetect);
    void moveMarkerByWheel (float value);
    void showProposal (int generation, const juce::String& key, std::vector<int> proposal);
    /** Makes every DETECT request made so far stale: its result, if any, is dropped. */
    void dropDetectRequests();
    /** The key of the sample now shown; requests for another sample's go stale. */
    void showKey (const juce::String& key);
    bool regionPlaysShownAsset() const;
    int sampleAt (float x) const;
    int tolerance() const;
    bool loopFlagsShown() const;

    WaveMouse waveMouse{*this};
    int focusedRegionValue = 0;
    SliceSet markerWheelBefore;
    bool markerWheelPending = false;
    double lastMarkerWheel = 0.0;
    /** Puts the TAP CHOP piece in hand on its pad, ending at the frame. */
    void putTapPiece (int end);
    /** Ends a TAP CHOP run without the piece in hand (its project is being replaced). */
    void dropTapChop();
    /** Ends a CHOP drag of a marker or the range, recording it when it moved. */
    void endSliceDrag();
    /** The name of the step endMarkerWheel and endSliceDrag would record now, empty when they
        would record none. */
    juce::String markerWheelStep();
    juce::String sliceDragStep();
    /** The name commit would record the change of the shown set since before under, empty
        when it would record none. */
    juce::String sliceStep (const SliceSet& before, const juce::String& name);
    static juce::String sliceDragName (int kind);
    /** Records everything this editor holds open (it hides, or another sample or pad is
        about to show). */
    void closeOpenEdits();
    /** What a hand on a TRIM nudge key, on SENSITIVITY or on a dragged slice acts on: the shown
        pad (in TRIM the pad it follows) and its sample. */
    HeldTarget shownTarget();
    bool sensDragging = false;
    int detectWanted = 0, detectShown = 0;
    std::shared_ptr<std::atomic<int>> detectLatest = std::make_shared<std::atomic<int>> (0);
    // The store's count of history writes of the newest request's set, and its value then.
    std::shared_ptr<const std::atomic<std::uint32_t>> detectWrites;
    std::uint32_t detectWritesSeen = 0;
    std::unique_ptr<platform::WorkerPool> detectPool;
    // -----------------------------------------------------------------------------------------

    /** Whole-file strip under the waveform: shows where the view is, moves it by a press. */
    class Overview : public juce::Component
    {
    public:
        explicit Overview (SampleEditor& e) : editor (e) {}
        void mouseDown (const juce::MouseEvent& e) override { mouseDrag (e); }
        void mouseDrag (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        SampleEditor& editor;
    };

public:
    //==============================================================================
    // Slices to pads, TAP CHOP, slices to the sequencer and the MIDI drag.

    /** The row of slice tiles under the waveform: one tile per 104 pixels of width, scrolled
        sideways by a bar in its bottom 11 pixels or the mouse wheel. */
    class SliceStrip : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit SliceStrip (SampleEditor& e) : editor (e) {}

        static constexpr int barHeight = 11;
        /** Tiles that fit a strip this wide, at least 1. */
        static int tilesFor (int width) noexcept;
        float tileWidth() const noexcept;
        float maxScroll() const;
        juce::Rectangle<float> track() const noexcept;
        juce::Rectangle<float> thumb() const;
        /** The slice tile under x, or -1. */
        int tileAt (float x) const;
        float getScroll() const noexcept { return scroll; }
        void setScroll (float newScroll);
        /** Scrolls so that the tile lies wholly inside the strip. */
        void scrollToShow (int index);

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

        /** The context menu of a tile, and what its item ids do. */
        juce::PopupMenu buildMenu (int slice) const;
        void handleMenu (int slice, int id);

    private:
        int sliceCount() const;
        void jumpScroll (float x);

        SampleEditor& editor;
        float scroll = 0.0f;
        int pressed = -1;
        bool dragStarted = false;
        bool barGrabbed = false;
        float grabOffset = 0.0f;
        juce::Point<float> pressAt;
    };

    struct PlanEntry
    {
        int slice = 0;
        int pad = 0;
    };

    struct PieceOnPad
    {
        int pad = 0;
        int start = 0;
        int end = 0;
    };

    struct TapChopState
    {
        bool started = false;
        int lastCount = -1;
        int openPad = -1;
        int pieceStart = 0;
        int pieceCount = 0;
        int endPoint = 0;
        double stamp = 0.0;
        std::map<int, int> piecesByPad;
        bool stepOpen = false;     // the run's step has pieces, and the next one joins it
        SampleAsset::Ptr poolLoan; // the sample the pool holds only for this audition
    };

    void selectSlice (int index, bool play);
    void assignSlice (int slice, int pad);
    /** A slice dragged from the strip and dropped on a pad: assigned only while the hand's hold
        stands (takeHold as the drag starts, letGoOfHold as it ends). */
    void dropSlice (int slice, int pad);
    /** A hand takes one of this editor's controls (a nudge key, SENSITIVITY, a slice dragged)
        on what it shows, and lets go of it. Opening another pad or sample ends its hold. */
    void takeHold();
    void letGoOfHold();
    /** An arrow key's press: its first press takes hold as a nudge key does, and every press
        writes only while the hold stands. */
    void pressHeldKey (int keyCode, const std::function<void()>& write);
    /** The arrow key held lets go once the machine says it is up (the editor looks). */
    void releaseHeldKey();
    void startClickPads();
    void dragSlice (int slice, juce::Component& source);
    void buildPlan();
    void showPlanPreview();
    void confirmPlan();
    void rangeToPad();
    void startTapChop();
    void handleTapReply (int pad, float playhead);
    void slicesToSequencer();
    void sequenceAllSlices();
    void writePiecesToSequencer (const std::vector<PieceOnPad>& pieces, int putOnFree, bool openTransaction);
    std::vector<int> padsForSlices (const std::vector<std::pair<int, int>>& slices, bool allocate) const;
    std::vector<PieceOnPad> padsPlayingPieces() const;
    void dragMidiOut();
    /** The file DRAG MIDI writes for the shown sample, in the user's own temporary folder. */
    juce::File midiDragFile() const;
    /** The text over a pad in CHOP: plan destinations, PICK, or the TAP CHOP pieces. */
    juce::String padBadge (int pad) const;
    /** A pad press offered while the editor is visible; true when it was taken. */
    bool interceptPadPress (int pad);

    const std::vector<PlanEntry>& getPlan() const noexcept { return plan; }
    const TapChopState& getTapChop() const noexcept { return tapChop; }
    const std::map<int, juce::String>& getSlicePadLabels() const noexcept { return slicePadLabels; }
    SliceStrip& getStrip() noexcept { return sliceStrip; }

private:
    void wireSliceKeys();
    void followTapChop();
    /** Puts a slice's frames on a pad with the sample's tempo, inside the open undo step. */
    void putSliceOnPad (int pad, int start, int end, int slice, const juce::String& name, bool open);
    int sliceSetEnd();

    std::vector<PlanEntry> plan;
    TapChopState tapChop;

    void buildControls();
    void layoutControls();
    void undoOrRedo (bool redo);
    void zoom (double factor);
    void chopKeyClicked();
    void trimKeyClicked();
    void updateChopControls (bool hasAsset);
    void updateTrimControls (bool hasAsset);
    std::map<int, juce::String> buildSlicePadLabels() const;
    HardwareButton& addKey (HardwareButton& key, const juce::String& tooltip);

    GlassCache glassCache;
    EditorServices& services;
    // The history's open edits of this editor: a marker moved by the DATA wheel, and a marker
    // or the range dragged in CHOP (a flag dragged in TRIM is the processor's region gesture).
    UndoHistory::OpenEdit markerWheelEdit;
    UndoHistory::OpenEdit sliceDragEdit;
    UndoHistory::OpenEdit tapChopEdit;
    /** The hand on a TRIM nudge key or on SENSITIVITY. Their moves open no edit of their own
        (the nudges are a burst of the trim gesture, which ends at its pause), so letting go
        records nothing itself. */
    ControlHold handHold;
    bool handOn = false;
    HeldKey heldKey;   // an arrow held to repeat a nudge, on TRIM's region point or CHOP's marker
    NotchHold notches; // a region field turned by the mouse wheel
    WaveformView waveform;
    Overview overview{*this};
    SliceStrip sliceStrip{*this};
    PanelCache panelCache;

    // Header keys, then the CHOP keys, in construction order.
    HardwareButton mainScreenKey{"MAIN SCREEN", HardwareButton::orange, HardwareButton::onCap};
    HardwareButton trimKey{"TRIM", HardwareButton::grey, HardwareButton::onCap};
    HardwareButton chopKey{"CHOP", HardwareButton::grey, HardwareButton::onCap};
    HardwareButton undoKey{"UNDO", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton redoKey{"REDO", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton zoomInKey{"ZOOM +", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton zoomOutKey{"ZOOM -", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton fitKey{"FIT", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton loadKey{"LOAD", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton detectKey{"DETECT", HardwareButton::orange, HardwareButton::onCap};
    HardwareButton applyKey{"APPLY", HardwareButton::grey, HardwareButton::onCap};
    HardwareButton discardKey{"DISCARD", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton clearAllKey{"CLEAR ALL", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton addKey_{"ADD", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton deleteKey{"DELETE", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton snapGridKey{"SNAP GRID", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton snapZeroKey{"SNAP ZERO-X", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton playSliceKey{"PLAY SLICE", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton allToPadsKey{"ALL SLICES TO PADS", HardwareButton::grey, HardwareButton::onCap};
    HardwareButton clickPadsKey{"CLICK PADS", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton confirmKey{"CONFIRM", HardwareButton::orange, HardwareButton::onCap};
    HardwareButton cancelKey{"CANCEL", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton rangeToPadKey{"RANGE TO PAD", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton tapChopKey{"TAP CHOP", HardwareButton::red, HardwareButton::onCap};
    HardwareButton toSeqKey{"TO SEQ", HardwareButton::grey, HardwareButton::onCap};
    DragOutKey dragMidiKey{"DRAG MIDI"};

    bool tapChopRunning = false;

    // CHOP steppers, knob and fields, then the TRIM fields and keys.
    ChoiceStepper modeStepper{"MODE", {"GRID", "TRANSIENT", "SMART"}};
    ChoiceStepper gridStepper{"GRID",
                              {"1 BAR", "1/2 BAR", "BEAT", "1/2 BEAT", "1/4 BEAT", "1/8 BEAT", "1/16 BEAT"}};
    Knob sensKnob{"SENSITIVITY"};
    ValueField bpmField;
    ValueField slicesField;
    ChoiceStepper detectedStepper{"DETECTED", {"x1", "/2", "/4", "x2"}};
    NudgeField markerField{"SELECTED MARKER"};
    NudgeField startField{"START"};
    NudgeField endField{"END"};
    NudgeField loopStartField{"LOOP START"};
    NudgeField loopEndField{"LOOP END"};
    ValueField lengthField;
    HardwareButton trimSnapKey{"SNAP ZERO-X", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton wholeFileKey{"WHOLE FILE", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton loopRegionKey{"LOOP = REGION", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton playKey{"PLAY", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton copyToPadKey{"COPY TO NEW PAD", HardwareButton::grey, HardwareButton::onCap};
    HardwareButton chopRegionKey{"CHOP THIS REGION", HardwareButton::cream, HardwareButton::onCap};

    std::unique_ptr<PadParamSwitch> loopModeSwitch;
    std::unique_ptr<PadParamSwitch> reverseSwitch;
    std::unique_ptr<PadParamKnob> fadeInKnob;
    std::unique_ptr<PadParamKnob> fadeOutKnob;

    int mode = chop;
    std::set<juce::String> autoSlicedKeys; // sliced automatically once; never saved
    SampleAsset::Ptr shownAsset;
    juce::String sampleKey;
    int shownPad = 0;
    int selectedMarker = -1;
    int selectedSlice = -1;
    int assignMode = 0; // 0 none, 1 CLICK PADS, 2 plan preview
    std::map<int, juce::String> slicePadLabels;
    bool trimSnapZero = true;
    juce::String statusText;
    int slowTicks = 0; // this editor's own count, so two windows never skew each other
    juce::Rectangle<int> headerArea, screenArea;
    std::array<juce::Rectangle<int>, 3> controlRows;

    std::vector<juce::Component*> controls;             // all 48, in construction order
    std::vector<juce::Component*> chopGroup, trimGroup; // the 25 and the 15 of each mode

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditor)
};

} // namespace tsr::ui
