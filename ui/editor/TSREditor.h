#pragma once

#include "processor/ControlHold.h"
#include "processor/TSRProcessor.h"
#include "ui/editor/BankKey.h"
#include "ui/editor/Chassis.h"
#include "ui/editor/DataWheel.h"
#include "ui/editor/EditorServices.h"
#include "ui/editor/HelpPanel.h"
#include "ui/editor/LogoHotspot.h"
#include "ui/editor/RefreshList.h"
#include "ui/editor/TransportRules.h"
#include "ui/editors/NotchHold.h"
#include "ui/editors/SampleEditor.h"
#include "ui/editors/SeqEditorLayer.h"
#include "ui/editors/SeqPanel.h"
#include "ui/look/AskOverlay.h"
#include "ui/look/CachedLayer.h"
#include "ui/look/ChoiceStepper.h"
#include "ui/look/CursorPad.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/FineFader.h"
#include "ui/look/GrainOverlay.h"
#include "ui/look/HardwareButton.h"
#include "ui/look/HeldKey.h"
#include "ui/look/HostParamKnob.h"
#include "ui/look/JobStrip.h"
#include "ui/look/LedMeter.h"
#include "ui/look/MouldTextures.h"
#include "ui/look/PanelCache.h"
#include "ui/look/TSRLookAndFeel.h"
#include "ui/look/ValueField.h"
#include "ui/panels/DisplayPanel.h"
#include "ui/panels/FxPanel.h"
#include "ui/panels/MidiPanel.h"
#include "ui/panels/PadGrid.h"
#include "ui/panels/PadPanel.h"
#include "ui/panels/ProjectPanel.h"
#include "update/UpdateManager.h"
#include "update/overlays/AboutOverlay.h"
#include "update/overlays/UpdateOverlay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tsr
{

/** The instrument's own editor: the whole face drawn as one 1400 by 900 piece of hardware,
    scaled as a whole by a transform on the chassis. It owns every key, wheel, panel and
    overlay of the face and is the EditorServices of all of them.

    Construction builds the members in declaration order, so the refreshable list exists
    before the first panel registers; destruction stops the tick first, so no refresh
    reaches a half-destroyed panel, and the members go in reverse, each panel unregistering
    itself. Message thread only. */
class TSREditor : public juce::AudioProcessorEditor,
                  public ui::EditorServices,
                  public juce::FileDragAndDropTarget,
                  public juce::DragAndDropContainer
{
public:
    static constexpr int chassisWidth = 1400;
    static constexpr int chassisHeight = 900;
    static constexpr float minScale = 0.6f;
    static constexpr float maxScale = 1.6f;
    static constexpr int timerPeriodMs = 33;
    /** How long a stretched relief is kept after the last resize, and how long the MIDI IN lamp
        stays lit after an input. */
    static constexpr double liveResizeMs = 300.0;
    static constexpr double midiLampMs = 120.0;

    /** The layout areas of the chassis, in the order the editor stores them. */
    enum ChassisArea
    {
        softKeyColumn,
        topStrip,
        displayBlock,
        pageKeyBlock,
        regionBlock,
        dataBlock,
        pageBlock,
        performanceStrip,
        repeatBlock,
        volumeBlock,
        bankRow,
        padBlock,
        padInfoBlock,
        leftColumn,
        topReadout,
        numChassisAreas
    };

    explicit TSREditor (TSRProcessor& processor);
    ~TSREditor() override;

    //==============================================================================
    // juce::Component
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

    // juce::FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    // EditorServices, in their fixed order
    TSRProcessor& processor() override { return tsrProcessor; }
    int selectedPad() override;
    void selectPad (int pad) override;
    void setFocus (const ui::FocusTarget& target) override;
    void showPadParamMenu (int paramIndex, juce::Component& anchor) override;
    void showHostParamMenu (const juce::String& paramId, juce::Component& anchor) override;
    void addRefreshable (ui::Refreshable* r) override { refreshables.add (r); }
    void removeRefreshable (ui::Refreshable* r) override { refreshables.remove (r); }
    bool isMidiLearnTarget (int paramIndex) override;
    void ask (const juce::String& title, const juce::String& message, const juce::StringArray& choices,
              std::function<void (int)> onChoice) override;
    void showPadMenu (int pad, juce::Component& anchor) override;
    juce::String padBadge (int pad) override;
    bool interceptPadPress (int pad) override;
    void dropSliceOnPad (int slice, int pad) override;
    /** A pad's sound, a pool sample or a slice dragged is a hand on what it carries: the drop
        acts only while the hand's hold stands (the pad or slot as the drag began, the sample
        the sample editor showed), and the drag's end lets go. */
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;
    void editPadSample (int pad) override;
    void dropRegionOnPad (int fromPad, int toPad) override;
    juce::String instrumentKeyLabel (int key) override;
    void noteActivity() override;
    int fxChain() override;
    juce::String fxChainName() override;
    bool sampleBankMode() override { return bankView.sampleBankView; }
    void pressSampleSlot (int position) override;
    void moveSampleSlot (int fromSlot, int position) override;
    void dropSampleOnPad (int slot, int pad) override;
    void markCtrlUsed() override { bankView.ctrlUsed = true; }
    bool isSeqEditorShown() override { return seqLayer.isVisible(); }
    void takeParamHold (int row, int hand = 0) override;
    bool moveParamHold (int row, const std::function<void()>& write, int hand = 0) override;
    void letGoParamHold (int hand = 0) override;

    /** The ways into the sample editor open content first, then show it and give the shell
        the keyboard focus back; closing stops any audition and hides it. */
    void openSampleEditor (int mode);
    /** Shows a loaded slot's sample in the sample editor; nothing for any other slot. */
    void openSampleInEditor (int slot);
    void showSampleEditor();
    void closeSampleEditor();

    /** Moves the focused value by direction steps (fine: a quarter step, a whole one for a
        whole-step target); nothing without a focus. */
    void nudgeFocus (int direction, bool fine);
    /** The CURSOR pad: right and left nudge the focus finely, up and down select the previous
        and the next pad of the selected pad's bank, wrapping within it. */
    void cursorPressed (int direction);

    //==============================================================================
    /** Puts the whole sample of a loaded slot on the pad as one undo step and selects the pad;
        nothing when the slot is not loaded (any more). */
    void putSampleOnPad (int slot, int pad);
    /** The file choosers: audio onto a pad and the free pads after it, into the sample pool
        (slot -1: the first free slot), and a new file for a missing or failed slot. */
    void chooseFilesToLoad (int pad);
    void chooseFilesToPool (int slot);
    void relinkSample (int slot);
    ui::PadGrid& getPadGrid() noexcept { return padGrid; }
    ui::DisplayPanel& getDisplay() noexcept { return display; }

    //==============================================================================
    /** Relabels and enables the bank keys and the bank page keys. */
    void updateBankKeys();

    /** Moves a region point of the selected pad by steps jog detents (1/480 s each, 1/4800 s
        when fine, at least one frame). */
    void regionJog (bool end, int steps, bool fine);
    /** The region point as its field shows it; "-" without a sample. */
    juce::String regionText (bool end);
    /** Sets the region point from typed text; false (and nothing changed) without a sample
        or when the text holds no number or an unknown unit. */
    bool regionParse (bool end, const juce::String& text);
    /** The region start or end of the selected pad, in frames. */
    int regionValue (bool end);
    /** Sets one region point of the selected pad and hands it to the DATA wheel. */
    void quickSet (bool end, int value);

    /** The REC and OVERDUB lamp: dark unless armed; steady while the sequencer runs; else
        300 ms on, 300 ms off by the system clock. */
    bool recordLampLit (const std::atomic<bool>& armed) const;

    /** Arms or disarms REC (or OVERDUB). Arming a take first captures the current pattern,
        before the audio thread can record into it; the tick commits the take as one "Record"
        undo step once both are disarmed. */
    void armRecording (bool overdub, bool on);

    /** How long the engine's clip flag is held after the tick first saw it. */
    static constexpr double clipHoldMs = 1500.0;

    /** The FX page's number in showPage, and the LED colour of a key that is on. */
    static constexpr int fxPage = 1;
    static inline const juce::Colour ledGreen{0xff3ddc5a};

    /** Shows page 0..5 (PAD, FX, SEQ, MIDI, PROJECT, HELP) and keeps it as "panel". */
    void showPage (int page);
    int getCurrentPage() const noexcept { return currentPage; }

    float getScale() const noexcept { return scale; }
    bool isScreenThemeLcd() const noexcept { return screenTheme; }
    const ui::FocusTarget& getFocus() const noexcept { return dataFocus; }
    const ui::RefreshList& getRefreshables() const noexcept { return refreshables; }
    Chassis& getChassis() noexcept { return chassis; }

    /** Where the bank keys stand and what the pads show. */
    struct BankView
    {
        int padBankPage = 0;              // the first shown bank is 4 x page
        int sampleBankPage = 0;           // 0 or 1
        juce::uint32 lastPageKeyTime = 0; // system milliseconds of the last page key use
        bool sampleBankView = false;
        bool ctrlUsed = false;
        double ctrlDownTime = 0.0;
        int selectedSampleSlot = -1; // -1: a pad is the FX and edit target
        int lastOpenRequest = 0;
        int titleSampleBank = -1; // the sample bank the pads' title last asked to show
    };
    BankView& getBankView() noexcept { return bankView; }

    ui::HardwareButton& getBankKey (int index) { return *bankKeys[index]; }
    ui::HardwareButton& getBankPreviousKey() noexcept { return bankPreviousKey; }
    ui::HardwareButton& getBankNextKey() noexcept { return bankNextKey; }
    ui::HardwareButton& getBankAddKey() noexcept { return bankAddKey; }
    ui::HardwareButton& getLcdKey() noexcept { return lcdKey; }
    ui::HardwareButton& getKeysKey() noexcept { return keysKey; }
    ui::ProjectPanel& getProjectPanel() noexcept { return *projectPanel; }
    ui::SampleEditor& getSampleEditor() noexcept { return sampleEditor; }
    ui::AboutOverlay& getAboutOverlay() noexcept { return aboutOverlay; }
    ui::AskOverlay& getAskOverlay() noexcept { return askOverlay; }
    ui::JobStrip& getJobStrip() noexcept { return jobStrip; }
    ui::UpdateOverlay& getUpdateOverlay() noexcept { return updateOverlay; }
    ui::GrainOverlay& getGrainOverlay() noexcept { return grainOverlay; }
    LogoHotspot& getLogoHotspot() noexcept { return logoHotspot; }
    const ui::PanelCache& getPanelCache() const noexcept { return panelCache; }
    /** The display's bezel with the relief under it, kept as one picture. */
    const ui::CachedLayer& getBezelPicture() const noexcept { return bezelPicture; }
    juce::Component* getPage (int page) const;
    const std::array<juce::Rectangle<int>, numChassisAreas>& getLayoutAreas() const noexcept
    {
        return layoutAreas;
    }
    /** The relief of the chassis in drawing order: the groove under the top strip, the page
        window, the pad card and the screw heads. */
    std::vector<ui::MouldFeature> mouldFeatures() const;

    /** Where the pad info block's lines go: onto a graphics context, or into a key of what they
        show (so the tick's sweep repaints the block only when that changed). */
    struct InfoPen
    {
        virtual ~InfoPen() = default;
        virtual void line (const juce::String& text, juce::Rectangle<float> box, int typeface, float height,
                           juce::Colour colour,
                           juce::Justification justification = juce::Justification::centredLeft) = 0;
        virtual void codeAndName (juce::Rectangle<float> box, const juce::String& code, juce::Colour codeColour,
                                  const juce::String& name) = 0;
    };

private:
    /** Notes the time of every mouse press, drag or wheel anywhere on the face. */
    struct ActivityListener : juce::MouseListener
    {
        explicit ActivityListener (TSREditor& e) : editor (e) {}
        void mouseDown (const juce::MouseEvent&) override { noteUse(); }
        void mouseDrag (const juce::MouseEvent&) override { noteUse(); }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { noteUse(); }
        void noteUse();
        TSREditor& editor;
    };

    /** A REC or OVERDUB take: the pattern as it was when recording was armed, so the take's
        one undo step holds every note recorded from the first on. */
    struct RecordTake
    {
        bool running = false;
        SeqSnapshot before;
    };

    /** The periodic work: the MIDI IN lamp, the rested relief, the panels' refresh and the
        learn pulse. Called by the environment's ticker every timerPeriodMs. */
    void tick();
    /** The region faders and fields, the steppers and the meters follow the model. */
    void followControls();
    /** The top readout repaints while a MIDI learn waits and once after, for its reminder. */
    void followLearnReminder();
    // The tick's duties that follow the engine and the model, in the order the tick runs them.
    void followBulkAssignment();
    void followBankHits (double now);
    void followAutoBank (double now);
    void followCtrlBankView (double now);
    void followRecordTake();
    /** A take opens on the current pattern; ending it records it as one "Record" step. It is
        an open edit of the history: any other step, undo or redo ends it first (while still
        armed, the next tick opens the next take on what is there then), and a project
        replacement drops it, as its snapshot would write the old project's pattern into the
        new one. */
    void startRecordTake();
    void endRecordTake();
    /** The name of the step endRecordTake would record now, empty when it would record none. */
    juce::String recordTakeStep() const;
    // The engine's playhead replies: TAP CHOP cuts, and slot presses in the sample-bank view.
    void followEngineReplies();
    void followLeds (juce::Component& parent);
    void followClipHold (double now);
    void followTriggers();
    void applyTheme (bool lcd);
    void repaintForTheme (juce::Component& c);
    void paintChassis (juce::Graphics& g);
    void paintDisplayBezel (juce::Graphics& g);
    /** The display block with the bezel's shadow around it. */
    juce::Rectangle<float> bezelArea() const;
    void paintPadsTitle (juce::Graphics& g);
    void paintPadInfo (juce::Graphics& g);
    /** The pad info block's lines, handed to a pen that paints them or keys what they show. */
    void writePadInfo (InfoPen& pen);
    /** Keys of what the pad info block and the page title show now. */
    std::uint64_t padInfoLook();
    std::uint64_t pageTitleLook();
    void layoutChassis();
    void openAbout (int page);
    // Header keys and the PROJECT page's hooks (TSREditorHeader.cpp).
    void connectHeaderKeys();
    void openUpdateOverlay();
    /** Starts the one automatic update check and offers its result once. */
    void offerUpdate();
    void setEditorScale (float newScale);
    float initialScale() const;
    /** Wires the shell's keys that open the sample editor, and its hooks. */
    void connectSampleEditor();
    /** Opens a pool slot the processor announced, once per announcement. */
    void followOpenRequest();
    const SampleAsset* selectedSample();
    /** After files were loaded with the sample editor open, it shows the selected pad again
        500 ms later, once the sample has had time to arrive. */
    void reopenSampleEditorLater();
    juce::File chooserStartFolder();
    void setDisplayDropHighlight (bool hint);
    /** The chosen files' full paths; the first one's folder becomes "lastDir". */
    juce::StringArray takeChosenFiles (const juce::Array<juce::File>& files);
    void launchChooser (const juce::String& title, const juce::File& start, bool many,
                        std::function<void (const juce::Array<juce::File>&)> onChosen);

    // Drawing speed: the whole face kept as one picture between repaints.
    /** Keeps the face as one picture, redrawn only where a repaint was asked for. */
    void keepFaceAsPicture();

    /** A wheel turned with its button down holds the region gesture it moves open until the
        button comes up, however slowly it turns. */
    void holdWhileHeld (const DataWheel& wheel);

    /** The selected pad as a hand on a region control or the DATA wheel takes hold of it. */
    HeldTarget selectedTarget();
    /** A turn of a wheel moves through the hand's hold while it drags the wheel, through the
        notches' while the mouse wheel turns it. */
    void turn (const DataWheel& wheel, const std::function<void()>& write);
    /** What a drag of a pad's sound or of a pool sample carries: the pad's row or the slot's. */
    std::optional<HeldTarget> carriedTarget (const juce::var& description);
    HeldTarget slotTarget (int slot);
    void askToCopySound (int fromPad, int toPad);
    void askToPutSample (int slot, int pad);
    void swapSampleSlots (int fromSlot, int position);
    /** The hand leaves a jog or a region fader: the turn it made, or one made without it
        (notches), ends. */
    void letGoOfQuickEdit (int hand);

    /** The page area of the chassis, whose top line names the edited pad or chain. */
    static juce::Rectangle<int> pageArea() { return {20, 548, 856, 290}; }

    //==============================================================================
    TSRProcessor& tsrProcessor;
    std::shared_ptr<ui::MouldTextures> textures;
    ui::TSRLookAndFeel lookAndFeel;
    Chassis chassis;
    ui::PanelCache panelCache;
    ui::CachedLayer bezelPicture;
    ui::GrainOverlay grainOverlay;
    ui::RefreshList refreshables;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    ui::HardwareButton polyKey{"POLY", 4, 0};
    ui::HardwareButton clipGuardKey{"CLIP GUARD", 4, 0};
    ui::HardwareButton midiOutKey{"MIDI OUT", 4, 0};
    ui::HardwareButton keysKey{"KEYS", 4, 0};
    ui::HardwareButton lcdKey{"LCD", 4, 0};
    std::unique_ptr<juce::ButtonParameterAttachment> polyAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> clipGuardAttachment;

    ui::DisplayPanel display{*this};
    juce::OwnedArray<ui::HardwareButton> softKeys;
    ui::JobStrip jobStrip{*this};
    juce::OwnedArray<ui::HardwareButton> pageKeys;
    int currentPage = 0;

    DataWheel regionStartJog;
    DataWheel regionEndJog;
    ui::FineFader regionStartFader;
    ui::FineFader regionEndFader;
    ui::ValueField regionStartField;
    ui::ValueField regionEndField;
    DataWheel dataWheel;
    ui::CursorPad cursorPad;
    ui::FocusTarget dataFocus;
    /** The mouse's hand on a jog, a region fader, the DATA wheel, the CURSOR pad, a
        pad-parameter knob, SAMPLE TUNE or FINE, an effect tile, a pad's sound or a pool sample
        dragged. Letting go ends the region gesture a hand holds. */
    ControlHold handHold{tsrProcessor.getUndoManager(), [this] { tsrProcessor.regionGesture.letGo(); }};
    /** The holds of the other hands (fingers, a pen) on those controls, by ui::handOf. */
    std::map<int, std::unique_ptr<ControlHold>> otherHands;
    ControlHold& hand (int source);
    bool cursorHolds = false; // the CURSOR pad's left or right arm is held through handHold
    /** A jog, the DATA wheel or a region field turned by the mouse wheel, from its first notch
        until it rests. A notch names no hand of its own, so it holds apart from the button's
        hand. */
    ui::NotchHold notches{tsrProcessor.getUndoManager()};

    std::unique_ptr<ui::PadPanel> padPanel;
    std::unique_ptr<ui::FxPanel> fxPanel;
    std::unique_ptr<ui::SeqPanel> seqPanel;
    std::unique_ptr<ui::MidiPanel> midiPanel;
    std::unique_ptr<ui::ProjectPanel> projectPanel;
    std::unique_ptr<ui::HelpPanel> helpPanel;

    ui::HardwareButton recKey{"REC", 3, 2};
    ui::HardwareButton overdubKey{"OVERDUB", 3, 2};
    ui::HardwareButton stopKey{"STOP", 0, 2};
    ui::HardwareButton playKey{"PLAY", 0, 2};
    ui::HardwareButton fromStartKey{"FROM START", 0, 2};
    ui::HardwareButton tapTempoKey{"TAP TEMPO", 0, 2};
    ui::HardwareButton clickKey{"CLICK", 0, 2};
    ui::ValueField tempoField;
    juce::Slider noteVariation{juce::Slider::LinearHorizontal, juce::Slider::NoTextBox};
    ui::ChoiceStepper targetStepper{"TARGET", {"OFF", "TUNE", "DECAY", "ATTACK", "FILTER"}};

    ui::HardwareButton maxVelocityKey{"MAX VELOCITY", 0, 2};
    ui::HardwareButton sixteenStepsKey{"16 STEPS", 0, 2};
    ui::HardwareButton noteRepeatKey{"NOTE REPEAT", 0, 2};
    ui::ChoiceStepper rateStepper{"RATE", {}};
    ui::HostParamKnob mainVolume{*this, "master_volume", "MAIN VOLUME"};
    ui::LedMeter meterLeft;
    ui::LedMeter meterRight;
    juce::OwnedArray<BankKey> bankKeys;
    ui::HardwareButton bankPreviousKey{"", 0, 0};
    ui::HardwareButton bankNextKey{"", 0, 0};
    ui::HardwareButton bankAddKey{"+", 0, 0};
    BankView bankView;

    ui::HardwareButton padChainKey{"PAD CHAIN", 5, 0};
    ui::HardwareButton playWithFxKey{"PLAY WITH FX", 5, 0};
    ui::HardwareButton fxStopKey{"STOP", 5, 0};
    int auditionPad = -1;

    ui::PadGrid padGrid{*this};

    ui::HardwareButton keepLengthKey{"KEEP LENGTH", 4, 0};
    ui::HardwareButton instrumentKey{"INSTRUMENT", 4, 0};
    ui::HardwareButton octaveDownKey{"OCT -", 4, 0};
    ui::HardwareButton octaveUpKey{"OCT +", 4, 0};
    int bulkAnnounced = -1;
    std::array<int, PadTable::maxBanks> lastBankHits{};
    std::array<double, PadTable::maxBanks> bankHitTimes{};
    double activityTime = 0.0;
    ActivityListener activityListener{*this};
    /** The row of the KEEP LENGTH, INSTRUMENT and OCT keys at the top of the pad block. */
    static inline const juce::Rectangle<int> instrumentRow{896, 222, 484, 44};
    double lastActivityTime = 0.0;

    ui::HardwareButton newKey{"NEW+", 4, 0};
    ui::HardwareButton loadKey{"LOAD", 4, 0};
    ui::HardwareButton trimKey{"TRIM", 4, 0};
    ui::HardwareButton copyKey{"COPY", 4, 0};
    ui::HardwareButton pasteKey{"PASTE", 4, 0};
    ui::HardwareButton clearKey{"CLEAR", 4, 0};
    ui::SampleEditor sampleEditor{*this};
    ui::SeqEditorLayer seqLayer{*this};
    RecordTake recordTake;
    UndoHistory::OpenEdit recordTakeEdit{tsrProcessor.getUndoManager(), [this] { return recordTakeStep(); },
                                         [this] { endRecordTake(); }, [this] { recordTake = {}; }};

    ui::AboutOverlay aboutOverlay;
    LogoHotspot logoHotspot;
    std::shared_ptr<UpdateManager> updateManager = UpdateManager::getInstance();
    ui::UpdateOverlay updateOverlay{*updateManager};
    juce::String skippedSeen; // a release version found skipped: not read from disk again
    ui::AskOverlay askOverlay;

    std::array<juce::Rectangle<int>, numChassisAreas> layoutAreas{};
    std::unique_ptr<ui::EditorEnvironment::Ticker> fileChooser;
    std::unique_ptr<ui::EditorEnvironment::Ticker> reopenCall;
    std::map<int, int> heldKeys;
    /** Delete held to repeat on the main screen: a hand on the selected pad, which its first
        press clears. Each press is a step of its own, so letting go records nothing itself. */
    ControlHold deleteHold{tsrProcessor.getUndoManager(), nullptr};
    ui::HeldKey deleteKey;

    int lastMidiActivity = 0;
    int lastInstrumentState = -1;
    int lastTriggerCount = -1;
    /** What the pad info block and the page title showed when last painted whole (0: not). */
    std::uint64_t paintedPadInfo = 0, paintedPageTitle = 0;
    inline static const juce::Rectangle<int> pageTitleBand{20, 548, 856, 26};
    double lastMidiActivityTime = 0.0;
    bool learnReminderShown = false; // the MIDI LEARN reminder as the last tick left it
    double lastResizeTime = -1.0e9;
    float scale = 1.0f;
    bool screenTheme = false;
    bool constructed = false;
    std::unique_ptr<ui::EditorEnvironment::Ticker> ticker;

    //==============================================================================
    // Bank, sample and effect keys, the pad, key and sample-slot menus, and the computer keyboard.
public:
    /** Sets the press, LED and drag hooks of the bank row and the sample and effect keys. */
    void connectBankAndSampleKeys();
    void pressBankKey (int index);
    void dragEnterBankKey (int index);
    void pressBankPage (bool next);
    void pressAddBank();
    void pressNewProject();
    void pressPaste();
    void pressPadChain();
    bool bankKeyLit (int index) const;

    /** PLAY WITH FX plays what the FX page edits once; STOP ends it at once. */
    void playWithFx();
    void stopAudition();
    void setInstrumentMode (bool on);
    void setGlobalPadLight (int mode);
    ui::FocusTarget keyTuneFocus (int key, bool semitones);

    void showSampleMenu (int position, juce::Component& anchor) override;

    /** A pad's record as a menu saw it when it opened. */
    struct PadSnapshot
    {
        PadRecord record;
        juce::String displayName;
    };
    PadSnapshot takePadSnapshot (int pad);
    SampleSlot takeSlotSnapshot (int slot);
    /** The menus, built from what the pad, key or slot holds now; the handlers act on the
        snapshot taken when the menu opened and do nothing when that has changed since. */
    juce::PopupMenu buildPadMenu (int pad, const PadSnapshot& snapshot);
    void handlePadMenuResult (int pad, const PadSnapshot& snapshot, int result);
    juce::PopupMenu buildKeyMenu (int key);
    void handleKeyMenuResult (int key, int result);
    juce::PopupMenu buildSampleMenu (int slot, const SampleSlot& snapshot);
    void handleSampleMenuResult (int slot, const SampleSlot& snapshot, int result);
    /** What the rename dialogs do on OK; false when the pad or slot changed meanwhile. */
    bool renamePad (int pad, const PadSnapshot& snapshot, const juce::String& text);
    bool renameSample (int slot, const SampleSlot& snapshot, const juce::String& text);
    /** The open name dialog, if any (it deletes itself when answered). */
    juce::AlertWindow* getNameDialog() const noexcept { return nameDialog.getComponent(); }

private:
    bool padChanged (int pad, const PadSnapshot& snapshot);
    bool slotChanged (int slot, const SampleSlot& snapshot);
    void relinkPad (int pad);
    void launchRelinkChooser (const juce::String& storedPath, std::function<void (const juce::File&)> onChosen);
    void askForName (const juce::String& title, const juce::String& message, const juce::String& initial,
                     std::function<void (TSREditor&, const juce::String&)> onOk);
    void clearSelectedPadByKey();
    bool pressKeyBlock (const juce::KeyPress& key);
    bool pressCtrlKey (const juce::KeyPress& key);
    /** keyPressed and keyStateChanged: the computer keyboard as a second pad surface. */
    bool handleComputerKey (const juce::KeyPress& key);
    void releaseComputerKeys();
    /** The keys held to repeat an edit (Delete here, the arrows in the sample editor and on the
        note grid) let go once the machine says they are up: as a key is released, and at each
        tick, which finds a release the editor never heard. */
    void releaseHeldKeys();

    std::unique_ptr<ui::EditorEnvironment::Ticker> auditionOff;
    juce::Component::SafePointer<juce::AlertWindow> nameDialog;
    //==============================================================================

    // Soft keys, pages, the sequencer layer, transport and tempo, performance keys and the DATA
    // wheel (TSREditorTransport.cpp, TSREditorPages.cpp).
public:
    /** A soft key under the display: 0 TRIM, 1 PLAY, 2 CHOP, 3 LOAD, 4 RESAMPLE, 5 EXPORT. */
    void softKey (int key);
    void showSeqEditor (bool show) override;
    /** Moves the instrument octave, held where key 0 stays at or above note 0 and key 15 at or
        below 127. */
    void shiftInstrumentOctave (int delta);
    /** The DATA wheel's target for a bank's tune: semitones, or cents. */
    ui::FocusTarget bankTuneFocus (int bank, bool semitones);

    ui::HardwareButton& getSoftKey (int key) { return *softKeys[key]; }
    ui::HardwareButton& getPageKey (int page) { return *pageKeys[page]; }
    ui::HardwareButton& getRecKey() noexcept { return recKey; }
    ui::HardwareButton& getOverdubKey() noexcept { return overdubKey; }
    ui::HardwareButton& getStopKey() noexcept { return stopKey; }
    ui::HardwareButton& getPlayKey() noexcept { return playKey; }
    ui::HardwareButton& getFromStartKey() noexcept { return fromStartKey; }
    ui::HardwareButton& getTapTempoKey() noexcept { return tapTempoKey; }
    ui::HardwareButton& getClickKey() noexcept { return clickKey; }
    ui::ValueField& getTempoField() noexcept { return tempoField; }
    juce::Slider& getNoteVariation() noexcept { return noteVariation; }
    ui::ChoiceStepper& getTargetStepper() noexcept { return targetStepper; }
    ui::HardwareButton& getMaxVelocityKey() noexcept { return maxVelocityKey; }
    ui::HardwareButton& getSixteenStepsKey() noexcept { return sixteenStepsKey; }
    ui::HardwareButton& getNoteRepeatKey() noexcept { return noteRepeatKey; }
    ui::HardwareButton& getKeepLengthKey() noexcept { return keepLengthKey; }
    ui::HardwareButton& getInstrumentKey() noexcept { return instrumentKey; }
    ui::HardwareButton& getOctaveDownKey() noexcept { return octaveDownKey; }
    ui::HardwareButton& getOctaveUpKey() noexcept { return octaveUpKey; }
    ui::HardwareButton& getPadChainKey() noexcept { return padChainKey; }
    ui::HardwareButton& getPlayWithFxKey() noexcept { return playWithFxKey; }
    ui::HardwareButton& getFxStopKey() noexcept { return fxStopKey; }
    ui::HardwareButton& getPolyKey() noexcept { return polyKey; }
    ui::HardwareButton& getMidiOutKey() noexcept { return midiOutKey; }
    ui::FineFader& getRegionFader (bool end) noexcept { return end ? regionEndFader : regionStartFader; }
    ui::ValueField& getRegionField (bool end) noexcept { return end ? regionEndField : regionStartField; }
    DataWheel& getRegionJog (bool end) noexcept { return end ? regionEndJog : regionStartJog; }
    DataWheel& getDataWheel() noexcept { return dataWheel; }
    ui::SeqPanel& getSeqPanel() noexcept { return *seqPanel; }
    ui::SeqEditorLayer& getSeqLayer() noexcept { return seqLayer; }

private:
    /** Sets the hooks of the soft keys, the transport and performance controls and the region
        fields. */
    void connectTransport();
    void pressRec();
    void pressOverdub();
    void pressStop();
    void pressTapTempo();
    void pressSixteenSteps();
    void pressKeepLength();
    /** KEEP LENGTH: the instrument pad plays STRETCH (TIME = 1). */
    bool keepLengthOn() const;
    void pushEngineCommand (int kind, int pad = 0, float velocity = 1.0f);
    /** Where a page panel sits on the chassis: the page block less its title band. */
    juce::Rectangle<int> pagePanelBounds() const;
    // Tick duties of this area, each acting only when what it shows changed.
    void followFxKeys();
    void followIdleLights (double now);
    void followInstrumentKeys();
    void followHeaderKeys();

    ui::TapTempo tapTempo;
    /** Where the sequencer panel lived before the layer took it. */
    juce::Component::SafePointer<juce::Component> seqHomeParent;
    int seqHomeIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TSREditor)
};

} // namespace tsr
