/*
 * Builds the instrument's window and keeps it in step with the engine. The constructor puts the
 * controls on a chassis of fixed size, joins their callbacks to the processor and starts the
 * ticker; from then on tick() polls the engine, updates lamps, faders and fields, and closes edits
 * that have paused. Edits go the other way: jogs, faders, region fields and the DATA wheel end in
 * quickSet() or in the focused target, with holds and regionGesture grouping the writes of one
 * hand. The window's scale is a transform on the chassis, so positions are in unscaled units.
 */
#include "TSREditor.h"
#include "ui/editor/ParamMenus.h"
#include "ui/editor/KeyLegends.h"

#include "ui/look/EditorEnvironment.h"
#include "ui/editor/RegionText.h"
#include "ui/look/LookSettings.h"
#include "ui/look/ThemePalette.h"

#include <cmath>
#include <utility>

namespace tsr
{
namespace
{
constexpr int shortestRegion = 32; // frames between region start and end

const juce::Colour ledAmber{0xffffb020};
const juce::Colour ledRed{0xffff3b30};

/** NOTE VARIATION's reach as the engine applies it at the control's ends. */
juce::String noteVariationTip()
{
    const auto whole = [] (float value) { return juce::String (juce::roundToInt (value)); };
    // Attack and decay reach are given in octaves, so exp2 turns them into factors: a reach of 2
    // octaves reads as x4. The numbers come from the engine's constants, so the tip follows when
    // those change.
    return "NOTE VARIATION: offsets the next hits (tune +-" + whole (SamplerEngine::variationSemitones) +
           " st, attack x" + whole (std::exp2 (SamplerEngine::variationAttackOctaves)) + ", decay x" +
           whole (std::exp2 (SamplerEngine::variationDecayOctaves)) + ", filter +-" +
           whole (SamplerEngine::variationFilterOctaves) +
           " oct) in what TARGET chooses; with TARGET OFF it does nothing. Double-click = centre.";
}
} // namespace

void TSREditor::ActivityListener::noteUse()
{
    editor.activityTime = ui::EditorEnvironment::current().highResolutionMillis();
    editor.noteActivity();
}

TSREditor::TSREditor (TSRProcessor& p)
    : juce::AudioProcessorEditor (p), tsrProcessor (p), textures (ui::MouldTextures::shared())
{
    // The window's settings live in the processor's state and not in the editor, so they survive
    // closing the window and building a new one.
    auto& settings = tsrProcessor.getUiState();

    setLookAndFeel (&lookAndFeel);

    // This must come before the LCD key is set up further down, which takes its toggle state from
    // the screenTheme written here.
    applyTheme (settings.getProperty ("theme", "color").toString() == "lcd");
    ui::setPadLightMode (settings.getProperty ("padLight", 0));
    // The colour is stored as hexadecimal text. Its alpha is forced to full, so a stored "ff8800"
    // becomes opaque and not invisible.
    if (settings.hasProperty ("padColour"))
        ui::customPadColour = juce::Colour ((juce::uint32)settings["padColour"].toString().getHexValue64())
                                  .withAlpha ((juce::uint8)0xff);

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 650);
    setWantsKeyboardFocus (true); // a click on the body lets the computer keyboard play pads
    keepFaceAsPicture();

    addAndMakeVisible (chassis);
    chassis.setBounds (0, 0, chassisWidth, chassisHeight);
    chassis.onPaint = [this] (juce::Graphics& g) { paintChassis (g); };
    // The chassis itself lets clicks fall through to the editor, whose mouseDown() takes the
    // keyboard focus, while the controls on it still receive theirs.
    chassis.setInterceptsMouseClicks (false, true);

    // The global keys.
    for (auto* key : {&polyKey, &clipGuardKey, &midiOutKey, &keysKey, &lcdKey})
    {
        // The lamp reads the key's own toggle state, so a change that comes from a parameter
        // attachment or from setToggleState lights it too.
        key->setClickingTogglesState (true);
        key->setLed (ledGreen, [key] { return key->getToggleState(); });
        chassis.addAndMakeVisible (*key);
    }
    auto& params = tsrProcessor.getParamState();
    // The attachment keeps key and parameter equal in both directions. If the parameter is not
    // found, the key simply has no attachment.
    if (auto* poly = params.getParameter ("global_poly"))
        polyAttachment = std::make_unique<juce::ButtonParameterAttachment> (*poly, polyKey);
    if (auto* guard = params.getParameter ("clip_guard"))
        clipGuardAttachment = std::make_unique<juce::ButtonParameterAttachment> (*guard, clipGuardKey);
    polyKey.setTooltip (
        "Global MONO / POLY for pads set to GLOBAL. MONO: one voice shared by all GLOBAL pads; "
        "POLY: they overlap.");
    clipGuardKey.setTooltip ("Soft ceiling on the output: transparent below -1 dBFS, never above 0 dBFS.");
    midiOutKey.setTooltip (
        "Send pad and sequencer notes to the plug-in's MIDI output (host routing required).");
    keysKey.setTooltip ("Play pads from the computer keyboard while this window has focus.");
    lcdKey.setTooltip ("Switch the display between COLOR and backlit LCD.");
    // The stored states are set without notification, so putting them on the keys does not count
    // as the user pressing them.
    keysKey.setToggleState ((bool)settings.getProperty ("keyboard", true), juce::dontSendNotification);
    lcdKey.setToggleState (screenTheme, juce::dontSendNotification);

    // The display, its soft keys, the job strip and the page keys.
    chassis.addAndMakeVisible (display);
    display.onWaveClick = [this]
    {
        sampleEditor.openPad (selectedPad(), ui::SampleEditor::trim);
        showSampleEditor();
    };
    chassis.addChildComponent (jobStrip);

    for (int i = 0; i < 6; ++i)
    {
        const auto& legend = ui::softKeyLegends[(size_t)i];
        auto* key = softKeys.add (new ui::HardwareButton (legend.name, i == 1 ? 0 : 4, 0));
        key->setTooltip (legend.tip);
        chassis.addAndMakeVisible (*key);
    }

    for (int i = 0; i < 6; ++i)
    {
        const auto& legend = ui::pageKeyLegends[(size_t)i];
        auto* key = pageKeys.add (new ui::HardwareButton (legend.name, 4, 1));
        key->setCapText (juce::String (i + 1));
        key->legendHeight = 12.0f;
        // The lamp compares with currentPage when it is asked, so changing the page needs no call
        // to the keys.
        key->setLed (ledAmber, [this, i] { return currentPage == i; });
        key->setTooltip (legend.tip);
        key->onClick = [this, i] { showPage (i); };
        chassis.addAndMakeVisible (*key);
    }

    // The region controls, the DATA wheel and the CURSOR pad.
    for (auto* jog : {&regionStartJog, &regionEndJog})
    {
        jog->setTooltip (
            "Jog: turn (drag around it or scroll) to move the point precisely - one turn = 100 ms, "
            "SHIFT = 10 ms.");
        // One loop serves both points: end is worked out per jog and captured by value. A press
        // takes the hold for the selected pad, the notches go through turn(), and letting go
        // closes both the hold and the region gesture.
        const bool end = jog == &regionEndJog;
        jog->onPress = [this, jog] { hand (jog->hand()).take (selectedTarget()); };
        jog->onTurn = [this, jog, end] (int direction, bool fine)
        {
            turn (*jog,
                  [this, jog, end, direction, fine]
                  {
                      regionJog (end, direction, fine);
                      // This comes after regionJog(), because the quickSet() inside it touches the
                      // gesture that is then marked as held.
                      holdWhileHeld (*jog);
                  });
        };
        jog->onTurnEnd = [this, jog] { letGoOfQuickEdit (jog->hand()); };
        chassis.addAndMakeVisible (*jog);
    }
    for (auto* fader : {&regionStartFader, &regionEndFader})
    {
        // The range is a share of the sample's length, so it need not change with the pad: 0.25 on
        // a sample of 48000 frames asks for frame 12000.
        fader->setRange (0.0, 1.0, 0.0);
        fader->widthsPerRange = 4.0f;
        // A hand on the fader is a gesture of its own, held until it lets go.
        fader->onDragStart = [this, fader]
        {
            auto& gesture = tsrProcessor.regionGesture;
            gesture.open (this, selectedPad(), ui::EditorEnvironment::current().highResolutionMillis());
            gesture.hold();
            hand (fader->hand()).take (selectedTarget());
        };
        // Only a hand on the fader writes: the tick moving it to follow the pad never does, nor
        // a hand whose hold has ended.
        fader->onValueChange = [this, fader, end = fader == &regionEndFader]
        {
            if (const auto* sample = selectedSample(); sample != nullptr && fader->isDragging())
                hand (fader->hand())
                    .move (selectedTarget(),
                           [this, sample, fader, end]
                           {
                               quickSet (end, (int)(sample->length * fader->getValue()));
                               tsrProcessor.regionGesture.hold();
                           });
        };
        fader->onDragEnd = [this, fader] { letGoOfQuickEdit (fader->hand()); };
        chassis.addAndMakeVisible (*fader);
    }
    regionStartFader.setTooltip (
        "START of the pad's region. Drag: a full sweep moves it a quarter of the sample "
        "(SHIFT = 10x finer). Jog / field for exact values.");
    regionEndFader.setTooltip ("END of the pad's region. Drag: a full sweep moves it a quarter of the sample "
                               "(SHIFT = 10x finer). Jog / field for exact values.");
    for (auto* field : {&regionStartField, &regionEndField})
    {
        const bool end = field == &regionEndField;
        field->display = [this, end] { return regionText (end); };
        field->onTextEntered = [this, end] (const juce::String& text) { return regionParse (end, text); };
        // A nudge calls regionJog() directly and marks no gesture as held, so a burst of nudges
        // ends through the pause that tick() checks.
        field->onNudge = [this, end] (int direction, bool fine) { regionJog (end, direction, fine); };
        field->refreshText();
        chassis.addAndMakeVisible (*field);
    }
    dataWheel.setTooltip (
        "DATA wheel: adjusts the last touched control (SHIFT = fine). Mouse wheel works too.");
    dataWheel.onPress = [this] { hand (dataWheel.hand()).take (selectedTarget()); };
    dataWheel.onTurn = [this] (int direction, bool fine)
    {
        turn (dataWheel,
              [this, direction, fine]
              {
                  // On a parameter the wheel moves no region: a burst another control left
                  // open goes on to its pause.
                  const auto moves = tsrProcessor.regionGesture.moveCount();
                  nudgeFocus (direction, fine);
                  if (tsrProcessor.regionGesture.moveCount() != moves)
                      holdWhileHeld (dataWheel);
              });
    };
    // Unlike the jogs, the DATA wheel only lets go of its hand and does not call
    // letGoOfQuickEdit(), since what it moved may have been a parameter and not the region.
    dataWheel.onTurnEnd = [this] { hand (dataWheel.hand()).letGo(); };
    chassis.addAndMakeVisible (dataWheel);
    // Left and right held to repeat are a hand on the focused control, as the DATA wheel is;
    // up and down only select.
    cursorPad.onHold = [this] (int direction)
    {
        // Directions count clockwise from up: 0 is up, 1 right, 2 down and 3 left, as
        // cursorPressed() reads them.
        cursorHolds = direction == 1 || direction == 3;
        if (cursorHolds)
            handHold.take (selectedTarget());
    };
    cursorPad.onPress = [this] (int direction) { cursorPressed (direction); };
    cursorPad.onRelease = [this]
    {
        // The flag is cleared and tested in one step. After up or down it is false, so releasing
        // those does not end a hold that something else has taken on handHold.
        if (std::exchange (cursorHolds, false))
            handHold.letGo();
    };
    cursorPad.setTooltip ("CURSOR: left / right = decrease / increase the last touched control, up / down = "
                          "previous / next pad. Hold to repeat.");
    chassis.addAndMakeVisible (cursorPad);

    // The six pages, all hidden until showPage picks one.
    padPanel = std::make_unique<ui::PadPanel> (*this);
    fxPanel = std::make_unique<ui::FxPanel> (*this);
    seqPanel = std::make_unique<ui::SeqPanel> (*this);
    midiPanel = std::make_unique<ui::MidiPanel> (*this);
    projectPanel = std::make_unique<ui::ProjectPanel> (*this);
    helpPanel = std::make_unique<ui::HelpPanel> (*this);
    helpPanel->onOpenPage = [this] (int page) { openAbout (page); };
    // getPage() returns null until the panels exist, so this loop has to follow their
    // construction. The order of the panels is the order of the page keys.
    for (int i = 0; i < 6; ++i)
        chassis.addChildComponent (getPage (i));
    // The panel's choice applies the theme itself; the LCD key is then brought into line without
    // notification, so its click handling does not run as well.
    projectPanel->onThemeChange = [this] (bool lcd)
    {
        applyTheme (lcd);
        lcdKey.setToggleState (lcd, juce::dontSendNotification);
    };
    projectPanel->onScaleChange = [this] (float s) { setEditorScale (s); };
    projectPanel->onPadLightChange = [this] (int) { padGrid.repaint(); };
    connectHeaderKeys();

    // Transport and tempo.
    for (auto* key : {&recKey, &overdubKey, &stopKey, &playKey, &fromStartKey, &tapTempoKey, &clickKey})
    {
        key->legendHeight = 11.5f;
        chassis.addAndMakeVisible (*key);
    }
    recKey.glyph = 4;
    overdubKey.glyph = 4;
    stopKey.glyph = 3;
    playKey.glyph = 2;
    fromStartKey.glyph = 2;
    clickKey.glyph = 9;
    fromStartKey.setCapText ("START");
    tapTempoKey.setCapText ("TAP");
    // The lamp function gets the atomic flag itself and not a copy of its value, so it sees the
    // mode as it is at the moment of asking.
    recKey.setLed (ledRed, [this] { return recordLampLit (tsrProcessor.sequencerModel.recordMode); });
    overdubKey.setLed (ledRed, [this] { return recordLampLit (tsrProcessor.sequencerModel.overdubMode); });
    playKey.setLed (ledGreen, [this] { return tsrProcessor.samplerEngine.playing.load(); });
    clickKey.setLed (ledGreen, [this] { return tsrProcessor.samplerEngine.metronome.load(); });
    clickKey.setTooltip (
        "Metronome: clicks on every beat of the TEMPO (first beat of the bar higher). With TAP "
        "CHOP it clicks on the beats of the sample after the count-in.");
    recKey.setTooltip (
        "REC: lights up, and the first pad you hit starts the recording (with the sequencer "
        "stopped) - or PLAY / the host starts it. The take does not loop: at the end of the "
        "pattern the pattern grows bar by bar. STOP (or REC again) ends the take; the pattern ends "
        "at the bar where you stopped. The pads you play replace their part.");
    overdubKey.setTooltip ("OVERDUB: hits you play are added to the pattern, which keeps looping (with the "
                           "sequencer stopped the first hit starts it).");
    stopKey.setTooltip (
        "Stop the internal sequencer (a REC / OVERDUB take ends). Press again while stopped: all "
        "notes off.");
    playKey.setTooltip (
        "Play the internal sequencer (when the host transport is stopped; with the host playing "
        "it follows the host).");
    fromStartKey.setTooltip ("Play from the start of the pattern.");
    tapTempoKey.setTooltip ("Tap the internal tempo (used when the host does not provide one / is stopped).");

    chassis.addAndMakeVisible (tempoField);
    noteVariation.setRange (-1.0, 1.0);
    noteVariation.setValue (tsrProcessor.samplerEngine.variationAmount.load(), juce::dontSendNotification);
    noteVariation.setDoubleClickReturnValue (true, 0.0);
    noteVariation.setTooltip (noteVariationTip());
    chassis.addAndMakeVisible (noteVariation);
    targetStepper.setTooltip (
        "What NOTE VARIATION changes; OFF: nothing. It is saved with the project; a new project starts at OFF.");
    targetStepper.onChange = [this] (int index) { tsrProcessor.samplerEngine.variationTarget.store (index); };
    // The stepper takes over the engine's value without notification, since the change hook set
    // just above would store it straight back.
    targetStepper.setIndex (tsrProcessor.samplerEngine.variationTarget.load(), juce::dontSendNotification);
    chassis.addAndMakeVisible (targetStepper);

    // Performance keys, RATE, MAIN VOLUME and the meters.
    for (auto* key : {&maxVelocityKey, &sixteenStepsKey, &noteRepeatKey})
    {
        key->legendHeight = 11.5f;
        chassis.addAndMakeVisible (*key);
    }
    maxVelocityKey.setLed (ledGreen, [this] { return tsrProcessor.samplerEngine.fullLevel.load(); });
    sixteenStepsKey.setLed (ledGreen, [this] { return tsrProcessor.samplerEngine.sixteenLevels.load(); });
    noteRepeatKey.setLed (ledAmber, [this] { return tsrProcessor.samplerEngine.noteRepeat.load(); });
    maxVelocityKey.setTooltip ("MAX VELOCITY: every live hit plays at maximum velocity.");
    sixteenStepsKey.setTooltip ("16 STEPS: the 16 pads play the selected pad in 16 velocity steps (pad 1 "
                                "softest, pad 16 loudest).");
    noteRepeatKey.setTooltip ("NOTE REPEAT: held pads retrigger in time at the RATE next to it.");

    // noteRepeatDiv is a position in this list: 0 is 1/32 and 2 is 1/16. Reordering the entries
    // would change what a stored position means, so new rates have to agree with how the engine
    // reads the number.
    rateStepper.setChoices (
        {"1/32", "1/16T", "1/16", "1/8T", "1/16D", "1/8", "1/4T", "1/8D", "1/4", "1/4D", "1/2", "1 BAR"});
    rateStepper.setTooltip ("NOTE REPEAT rate. Click / wheel to change, right-click for the list.");
    rateStepper.setIndex (tsrProcessor.samplerEngine.noteRepeatDiv.load(), juce::dontSendNotification);
    rateStepper.onChange = [this] (int index) { tsrProcessor.samplerEngine.noteRepeatDiv.store (index); };
    chassis.addAndMakeVisible (rateStepper);

    chassis.addAndMakeVisible (mainVolume);
    mainVolume.getSlider().getProperties().set ("whiteCap", true);
    meterLeft.level = [this] { return tsrProcessor.samplerEngine.meterLeft.load(); };
    meterRight.level = [this] { return tsrProcessor.samplerEngine.meterRight.load(); };
    // Both meters share one clip flag, so an overload lights them together whichever side caused
    // it.
    meterLeft.clip = meterRight.clip = [this] { return tsrProcessor.samplerEngine.clipped.load(); };
    chassis.addAndMakeVisible (meterLeft);
    chassis.addAndMakeVisible (meterRight);

    // Bank keys.
    for (int i = 0; i < 4; ++i)
    {
        // The keys are all made as "A"; updateBankKeys(), called before the constructor ends,
        // gives them their letters and greys out banks that do not exist.
        auto* key = bankKeys.add (new BankKey ("A", 0, 0));
        key->setLed (ledGreen, [] { return false; });
        key->setTooltip (
            "Pad bank. While dragging a slice, hover here to reach this bank's pads. Ctrl+click: "
            "sample bank.");
        chassis.addAndMakeVisible (*key);
    }
    bankPreviousKey.glyph = 5;
    bankNextKey.glyph = 6;
    bankPreviousKey.setTooltip ("Show the previous four banks.");
    bankNextKey.setTooltip ("Show the next four banks.");
    bankAddKey.setTooltip ("Create the next bank.");
    for (auto* key : {&bankPreviousKey, &bankNextKey, &bankAddKey})
        chassis.addAndMakeVisible (*key);

    chassis.addAndMakeVisible (padGrid);

    // Instrument keys.
    chassis.addChildComponent (keepLengthKey);
    for (auto* key : {&instrumentKey, &octaveDownKey, &octaveUpKey})
        chassis.addAndMakeVisible (*key);
    keepLengthKey.setLed (ledGreen, [this] { return keepLengthOn(); });
    instrumentKey.setLed (ledAmber, [this] { return tsrProcessor.samplerEngine.instrument.load(); });
    keepLengthKey.setTooltip (
        "KEEP LENGTH (INSTRUMENT): every key plays the sound at its own length - higher keys "
        "sound higher, not faster (TIME = STRETCH on the instrument pad). Off: like a tape, "
        "every octave up plays twice as fast (RESAMPLE).");
    instrumentKey.setTooltip (
        "INSTRUMENT: the 16 pads play the selected pad's sound chromatically, like keys (pad 1 "
        "= the root, one semitone up per pad). OCT - / OCT + shift by octaves over the whole "
        "keyboard (down to C0). Right-click a pad to tune that key alone; TUNE / FINE of the "
        "pad tune the whole instrument.");
    octaveDownKey.setTooltip ("INSTRUMENT: one octave down - all the way to C0 on pad 1.");
    octaveUpKey.setTooltip ("INSTRUMENT: one octave up - to the top of the MIDI range on pad 16.");

    // Sample keys, the sample editor and the sequencer layer.
    for (auto* key : {&loadKey, &newKey, &trimKey, &copyKey, &pasteKey, &clearKey})
        chassis.addAndMakeVisible (*key);
    newKey.setTooltip (
        "NEW+: a new, empty project - every pad emptied and every setting back to its default "
        "(sounds, effects, the sequencer, banks, tempo, MAX VELOCITY, 16 STEPS, the RATE and TARGET "
        "beside NOTE REPEAT and NOTE VARIATION; MIDI OUT off). The MIDI controller set-up, NOTE "
        "REPEAT, NOTE VARIATION and the window stay. It asks whether the sample banks (the samples "
        "you see with Ctrl) stay or go too. Ctrl+Z brings the old project back.");
    loadKey.setTooltip (
        "Load audio files into the sample banks (hold Ctrl to see them on the pads). The first one "
        "opens in CHOP, ready to cut onto pads. Right-click a pad > Load sample onto this pad: "
        "straight onto a pad.");
    trimKey.setTooltip ("Trim the selected pad (Sample Editor). The CHOP key slices the file.");
    clearKey.setTooltip (
        "CLEAR (or the Delete key): take the sample off the selected pad. Ctrl+Z brings it back.");

    chassis.addChildComponent (sampleEditor);
    connectSampleEditor();
    chassis.addChildComponent (seqLayer);
    seqLayer.onClose = [this] { showSeqEditor (false); };
    connectTransport();

    // FX page keys, shown by the FX page.
    for (auto* key : {&padChainKey, &playWithFxKey, &fxStopKey})
    {
        key->legendHeight = 11.0f;
        chassis.addChildComponent (*key);
    }
    playWithFxKey.glyph = 2;
    fxStopKey.glyph = 3;
    playWithFxKey.setTooltip (
        "PLAY WITH FX: plays what this page edits with its effects - the pad (its sample's "
        "chain, then its own), or the whole sample through its chain. Every press starts "
        "it again from the beginning; STOP ends it.");
    fxStopKey.setTooltip ("Stops PLAY WITH FX.");
    padChainKey.setTooltip (
        "Which effect chain FX edits: the selected pad's own, or the chain of its sample "
        "(every pad that plays the sample goes through it first, then through its own "
        "chain). Ctrl+click a sample also switches to its chain, a click on a pad back to the "
        "pad.");

    // The logo, the About and update overlays and the question overlay.
    logoHotspot.setTooltip ("About ovrix Tessara");
    logoHotspot.onClick = [this] { openAbout (0); };
    chassis.addAndMakeVisible (logoHotspot);
    chassis.addChildComponent (aboutOverlay);
    chassis.addChildComponent (updateOverlay);
    aboutOverlay.onUpdateAvailable = [this]
    {
        aboutOverlay.close();
        openUpdateOverlay();
    };
    chassis.addChildComponent (askOverlay);

    addAndMakeVisible (grainOverlay);
    grainOverlay.setOpacity (0.5f);

    // The second argument asks for the events of nested children too, so use of a control deep
    // inside a panel also reaches the listener.
    addMouseListener (&activityListener, true);
    bankHitTimes.fill (-1.0e9); // no bank hit yet
    lastActivityTime = ui::EditorEnvironment::current().highResolutionMillis();

    connectBankAndSampleKeys();
    // The controls are placed in chassis units before the window has its size. That works because
    // resized() changes only the transform and needs no new layout.
    layoutChassis();
    updateBankKeys();
    showPage (settings.getProperty ("panel", 0));

    scale = initialScale();
    setResizable (true, true);
    setResizeLimits (840, 540, 2240, 1440);
    // The ratio is fixed because resized() works out the scale from the width alone; a free height
    // would cut off the chassis or leave a gap below it.
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio ((double)chassisWidth / chassisHeight);
    setSize (juce::roundToInt (chassisWidth * scale), juce::roundToInt (chassisHeight * scale));
    // Until this is set, resized() neither adopts nor saves a scale, so the size changes made
    // during construction cannot overwrite the one the user stored.
    constructed = true;

    // A download may already be under way or finished when the window opens, in which case the
    // overlay comes back at once instead of waiting for an offer.
    const auto status = updateManager->getStatus();
    if (status == UpdateStatus::downloading || status == UpdateStatus::downloaded)
        openUpdateOverlay();

    // The ticker starts last, because tick() uses the panels, the layout and the connections made
    // above.
    ticker = ui::EditorEnvironment::current().startTicker (timerPeriodMs, [this] { tick(); });
}

TSREditor::~TSREditor()
{
    // What the window's panels still hold open would wait for a tick that no longer comes, to
    // be recorded much later and out of order: it is recorded now, while they are all here.
    EditHistory::closeOpenEdits (tsrProcessor.getUndoManager());
    // The ticker stops before the teardown below, so no tick can reach a panel or an attachment
    // that is already gone.
    ticker.reset();
    removeMouseListener (&activityListener);
    tsrProcessor.midiMapping.cancelLearn();
    // An attachment refers to both its key and its parameter, so it is dropped while the two still
    // exist.
    polyAttachment.reset();
    clipGuardAttachment.reset();
    helpPanel.reset();
    // A component must not keep pointing at a look-and-feel that is being destroyed, and
    // lookAndFeel is a member of this editor.
    setLookAndFeel (nullptr);
}

//==============================================================================
float TSREditor::initialScale() const
{
    // A stored scale wins. Without one, the window is fitted into 92 % of the main display's width
    // and 88 % of its height, taking the smaller result and going no higher than 1: if the width
    // allows 0.8 and the height 0.7, it opens at 0.7. With no display known, it stays at 0.9.
    const auto& settings = tsrProcessor.getUiState();
    float s = 0.9f;
    if (settings.hasProperty ("scale"))
        s = (float)settings["scale"];
    else if (const auto area = ui::EditorEnvironment::current().mainDisplayArea())
        s = std::min ({1.0f, 0.92f * (float)area->getWidth() / chassisWidth,
                       0.88f * (float)area->getHeight() / chassisHeight});
    // This has to come before the limit, because a NaN compares false with both bounds and would
    // pass through jlimit unchanged.
    if (!std::isfinite (s))
        s = 1.0f;
    return juce::jlimit (minScale, maxScale, s);
}

// The new scale is stored in the member before setSize(), so resized() finds no more than a
// rounding difference and does not treat the change as one made by dragging the window.
void TSREditor::setEditorScale (float newScale)
{
    scale = juce::jlimit (minScale, maxScale, std::isfinite (newScale) ? newScale : 1.0f);
    setSize (juce::roundToInt (chassisWidth * scale), juce::roundToInt (chassisHeight * scale));
}

void TSREditor::resized()
{
    const float s = (float)getWidth() / chassisWidth;
    chassis.setTransform (juce::AffineTransform::scale (s));
    grainOverlay.setBounds (getLocalBounds());
    // tick() compares this time with liveResizeMs to put off the costly rebuild of the relief
    // while the window is still being dragged.
    lastResizeTime = ui::EditorEnvironment::current().highResolutionMillis();

    // The tolerance absorbs the rounding of the width to whole pixels. Without it, a scale set by
    // setEditorScale() would be replaced by a slightly different one read back from the window.
    if (constructed && std::abs (s - scale) > 0.001f)
    {
        scale = s;
        auto& settings = tsrProcessor.getUiState();
        if (!settings.hasProperty ("scale") || (float)settings["scale"] != s)
            settings.setProperty ("scale", s, nullptr);
    }
}

void TSREditor::paint (juce::Graphics& g)
{
    // The chassis' relief covers every pixel that lies wholly inside it: only the edges a
    // scale leaves between pixels, and what lies beyond, need the ground colour.
    g.excludeClipRegion (chassis.getBoundsInParent().reduced (1));
    g.fillAll (ui::ThemePalette::get()[1]);
}

juce::Component* TSREditor::getPage (int page) const
{
    // These numbers are also the page keys' positions and the stored "panel" setting, so
    // renumbering the pages would make a saved setting open another page. A number outside 0..5
    // gives null.
    switch (page)
    {
        case 0:
            return padPanel.get();
        case 1:
            return fxPanel.get();
        case 2:
            return seqPanel.get();
        case 3:
            return midiPanel.get();
        case 4:
            return projectPanel.get();
        case 5:
            return helpPanel.get();
        default:
            return nullptr;
    }
}

//==============================================================================
void TSREditor::applyTheme (bool lcd)
{
    // The flag in the ui namespace and the editor's own copy have to change together. The waveform
    // is kept as a drawn image in the old colours, so it must be thrown away before the repaint.
    ui::screenThemeIsLcd = lcd;
    screenTheme = lcd;
    display.getWaveform().invalidateCache();
    repaint();
    repaintForTheme (chassis);
}

// Goes through the whole tree, because repainting a parent does not refresh a child that keeps a
// cached image of itself.
void TSREditor::repaintForTheme (juce::Component& c)
{
    c.repaint();
    for (auto* child : c.getChildren())
        repaintForTheme (*child);
}

void TSREditor::openAbout (int page)
{
    aboutOverlay.setPage (page);
    aboutOverlay.setVisible (true);
    aboutOverlay.toFront (false);
    // Focus can be taken only by a component that is really on the screen, and the overlay may be
    // opened while the window is not.
    if (aboutOverlay.isShowing())
        aboutOverlay.grabKeyboardFocus();
}

void TSREditor::openUpdateOverlay()
{
    updateOverlay.open();
}

// Runs on each tick. The first call starts the check, later ones wait for its result, and the
// offered flag makes sure that an update found is put forward once. These flags sit in the update
// manager and not in the editor.
void TSREditor::offerUpdate()
{
    auto& updates = *updateManager;
    if (!updates.checkStarted)
    {
        updates.checkStarted = true;
        updates.check (false);
    }
    if (updates.getStatus() != UpdateStatus::available || updates.offered)
        return;

    // The skip file is read once per release version while it is skipped, not on every tick.
    const auto version = updates.getInfo().version;
    // The comparison with skippedSeen comes first, so the file behind getSkippedVersion() is not
    // read again for a version already known as skipped. A check the user asked for by hand
    // ignores the skip.
    if (!updates.manual && (version == skippedSeen || version == UpdateManager::getSkippedVersion()))
    {
        skippedSeen = version;
        return;
    }
    updates.offered = true;
    openUpdateOverlay();
}

//==============================================================================
void TSREditor::updateBankKeys()
{
    if (bankView.sampleBankView)
    {
        // The pads' title names the current sample bank: whatever chose another one (a key, a
        // drag hovering over a key, a sample loaded into another bank), the title shows it.
        if (const int bank = tsrProcessor.sampleBanks.getCurrentBank(); bank != bankView.titleSampleBank)
        {
            bankView.titleSampleBank = bank;
            chassis.repaint (instrumentRow);
        }
        // The sample banks fill two pages of four keys, so on page 1 the third key is 'A' + 4 + 2
        // = G.
        bankView.sampleBankPage = juce::jlimit (0, 1, bankView.sampleBankPage);
        for (int i = 0; i < bankKeys.size(); ++i)
        {
            // setButtonText repaints only when the text changes.
            bankKeys[i]->setButtonText (
                juce::String::charToString ((juce::juce_wchar) ('A' + 4 * bankView.sampleBankPage + i)));
            bankKeys[i]->setEnabled (true);
        }
        bankPreviousKey.setEnabled (bankView.sampleBankPage > 0);
        bankNextKey.setEnabled (bankView.sampleBankPage == 0);
        bankAddKey.setEnabled (false);
        return;
    }

    const auto& pads = tsrProcessor.padTable;
    const int banks = juce::jlimit (1, PadTable::maxBanks, pads.getNumBanks());
    // Rounds down from the last bank's index: 4 banks give page 0, 5 give page 1 and 9 give page
    // 2.
    const int lastPage = (banks - 1) / 4;
    bankView.padBankPage = juce::jlimit (0, lastPage, bankView.padBankPage);

    const int active = pads.getActiveBank();
    const auto now = ui::EditorEnvironment::current().systemMillis();
    const bool pageKeyRecentlyUsed = now - bankView.lastPageKeyTime <= 3000u;
    // The page follows the active bank, except while a page key is down or was used in the last
    // three seconds. Without that pause, the next update would pull the view back before the user
    // could pick a bank on the page just opened.
    if (active / 4 != bankView.padBankPage && !bankPreviousKey.isDown() && !bankNextKey.isDown() &&
        !pageKeyRecentlyUsed)
        bankView.padBankPage = juce::jlimit (0, lastPage, active / 4);

    for (int i = 0; i < bankKeys.size(); ++i)
    {
        // On page 1 the second key stands for bank 5, shown as F. After 26 banks the letters start
        // again, so bank 26 is also shown as A.
        const int bank = 4 * bankView.padBankPage + i;
        bankKeys[i]->setButtonText (juce::String::charToString ((juce::juce_wchar) ('A' + bank % 26)));
        bankKeys[i]->setEnabled (bank < banks);
    }
    bankPreviousKey.setEnabled (bankView.padBankPage > 0);
    // There is a next page if a bank exists beyond the four shown: with 6 banks, page 0 gives 4 <
    // 6 and page 1 gives 8 < 6, which is false.
    bankNextKey.setEnabled (4 * bankView.padBankPage + 4 < banks);
    bankAddKey.setEnabled (banks < PadTable::maxBanks);
}

//==============================================================================
const SampleAsset* TSREditor::selectedSample()
{
    // Null when the pad has no sample, which callers have to check. The pointer gives no ownership
    // and is fetched anew for each use.
    return tsrProcessor.padTable.row (selectedPad()).sample.load();
}

int TSREditor::regionValue (bool end)
{
    const auto& row = tsrProcessor.padTable.row (PadTable::clampRow (selectedPad()));
    return end ? row.regionEnd.load() : row.regionStart.load();
}

// The one place where the region controls write: faders, jogs, fields and the focused target all
// end here. It limits the point, touches the gesture, stores both points together and makes the
// moved point the DATA wheel's target.
void TSREditor::quickSet (bool end, int value)
{
    const auto* sample = selectedSample();
    if (sample == nullptr)
        return;
    const int row = selectedPad();
    const int length = sample->length;
    const double rate = sample->sampleRate > 0.0 ? sample->sampleRate : 44100.0;
    int start = regionValue (false);
    int stop = regionValue (true);
    // The point being moved gives way and the other one stays put. With the start at 1000, an end
    // of 1010 becomes 1032; with the end at 1000, a start of 990 becomes 968. The inner max keeps
    // the limits in order when the end lies below 32.
    if (end)
        stop = value < start + shortestRegion ? start + shortestRegion : std::min (value, length);
    else
        start = juce::jlimit (0, std::max (0, stop - shortestRegion), value);
    // The touch comes before the write and uses the same clock that tick() later passes to
    // endIfPaused(), so the pause after the last write can be measured.
    tsrProcessor.regionGesture.touch (this, row, ui::EditorEnvironment::current().highResolutionMillis());
    tsrProcessor.padTable.setRegion (row, start, stop);

    ui::FocusTarget target;
    target.label = end ? "Region end" : "Region start";
    // At least 1, because the target's functions divide by it. They work in shares of the length,
    // as the faders do: frame 12000 of 48000 is 0.25.
    const double frames = std::max (1, length);
    target.get = [this, end, frames] { return (float)(regionValue (end) / frames); };
    target.set = [this, end, frames] (float v) { quickSet (end, (int)(v * frames)); };
    target.text = [this, end, rate]
    {
        const int point = regionValue (end);
        return juce::String (point) + " smp  " + juce::String (point / rate, 4) + " s";
    };
    // One step is 32 frames whatever the sample's length, since the share is worked out from that
    // length.
    target.step = (float)(shortestRegion / frames);
    setFocus (target);
}

void TSREditor::regionJog (bool end, int steps, bool fine)
{
    const auto* sample = selectedSample();
    if (sample == nullptr)
        return;
    const double rate = sample->sampleRate > 0.0 ? sample->sampleRate : 44100.0;
    // A notch is 1/480 s, or 1/4800 s when fine: at 48000 Hz that is 100 or 10 frames. The lower
    // limit of one frame matters at low rates, where a fine notch at 4000 Hz would be 0.83 frames
    // and might not move the point.
    const double step = std::max (1.0, rate / (fine ? 4800.0 : 480.0));
    quickSet (end, juce::roundToInt (regionValue (end) + steps * step));
}

// A wheel turned by scrolling is not held, so its gesture stays free to end with the pause; a held
// one keeps it open even while the hand rests.
void TSREditor::holdWhileHeld (const DataWheel& wheel)
{
    if (wheel.isHeld())
        tsrProcessor.regionGesture.hold();
}

HeldTarget TSREditor::selectedTarget()
{
    return HeldTarget::of (tsrProcessor, selectedPad());
}

// Chooses who groups the writes. While the wheel is held they belong to that hand's hold and end
// when it lets go; scrolled notches have no such end, so they go to the notches collector, which
// tick() releases after a rest.
void TSREditor::turn (const DataWheel& wheel, const std::function<void()>& write)
{
    if (wheel.isHeld())
        hand (wheel.hand()).move (selectedTarget(), write);
    else
        notches.notch (&wheel, selectedTarget(), write);
}

// Ends an edit made by hand on a jog or fader: first the hand's hold, then the region gesture,
// which takes the name "Trim". The source must be the one that took the hold.
void TSREditor::letGoOfQuickEdit (int source)
{
    hand (source).letGo();
    tsrProcessor.regionGesture.endFrom (this, "Trim");
}

// Gives the hold that belongs to one pointer, so that two fingers on two controls do not end each
// other's edit. Source 0 shares handHold with the cursor pad; the others are made on first use and
// kept. They sit behind unique_ptr, so a returned reference stays valid when more are added.
ControlHold& TSREditor::hand (int source)
{
    if (source == 0)
        return handHold;
    auto& hold = otherHands[source];
    if (hold == nullptr)
        hold = std::make_unique<ControlHold> (tsrProcessor.getUndoManager(),
                                              [this] { tsrProcessor.regionGesture.letGo(); });
    return *hold;
}

// The first of three calls a parameter control makes: take on press, moveParamHold() for its
// writes, letGoParamHold() on release. All three need the same source, and the row is the caller's
// own, which may differ from the selected pad.
void TSREditor::takeParamHold (int row, int source)
{
    hand (source).take (HeldTarget::of (tsrProcessor, row));
}

bool TSREditor::moveParamHold (int row, const std::function<void()>& write, int source)
{
    return hand (source).move (HeldTarget::of (tsrProcessor, row), write);
}

void TSREditor::letGoParamHold (int source)
{
    hand (source).letGo();
}

juce::String TSREditor::regionText (bool end)
{
    const auto* sample = selectedSample();
    if (sample == nullptr)
        return "-";
    return ui::regionPositionText (regionValue (end), sample->sampleRate);
}

// Returns false, with the region untouched, when the pad is empty or the text cannot be read; true
// means the value was written, possibly limited by quickSet().
bool TSREditor::regionParse (bool end, const juce::String& text)
{
    const auto* sample = selectedSample();
    if (sample == nullptr)
        return false;
    const auto frames =
        ui::parseRegionPosition (text, sample->sampleRate > 0.0 ? sample->sampleRate : 44100.0);
    if (!frames)
        return false;
    // A typed value is a step of its own, named as the sample editor names it.
    auto& gesture = tsrProcessor.regionGesture;
    // Closes a gesture that may still be open from a jog or nudge, so the typed value does not
    // become part of it. quickSet() then touches a fresh one, which is closed right away under its
    // own name.
    gesture.end ("Trim");
    quickSet (end, *frames);
    gesture.end (end ? "Trim end" : "Trim start");
    return true;
}

bool TSREditor::recordLampLit (const std::atomic<bool>& armed) const
{
    if (!armed.load())
        return false;
    if (tsrProcessor.samplerEngine.playing.load())
        return true;
    // Armed but not yet playing, the lamp blinks in halves of 300 ms: lit from 0 to 299, dark from
    // 300 to 599 and lit again at 600. Once playback runs, it stays lit.
    return (ui::EditorEnvironment::current().systemMillis() / 300u) % 2u == 0u;
}

//==============================================================================
int TSREditor::selectedPad()
{
    return tsrProcessor.padTable.getSelectedPad();
}

void TSREditor::selectPad (int pad)
{
    auto& pads = tsrProcessor.padTable;
    const auto page = layoutAreas[pageBlock];
    if (bankView.selectedSampleSlot >= 0)
    {
        // The FX page goes back from the slot's chain to the pad's.
        bankView.selectedSampleSlot = -1;
        chassis.repaint (page);
    }
    const int p = PadTable::clampPad (pad);
    pads.setSelectedPad (p);
    // The bank follows the pad only if it exists. With 16 pads to a bank, pad 37 lies in bank 2,
    // so with just two banks the active one is left alone.
    if (p / PadTable::padsPerBank < pads.getNumBanks())
        pads.setActiveBank (p / PadTable::padsPerBank);
    padGrid.repaint();
    display.repaint();
    // The pad info strip and the page's title (which names the pad on the PAD page) are part of
    // the face: they show the new pad now, not at the tick's next slow round.
    chassis.repaint (layoutAreas[padInfoBlock]);
    chassis.repaint (page.withHeight (26));
}

void TSREditor::setFocus (const ui::FocusTarget& target)
{
    // The wheel works on dataFocus and the display shows its own copy, so both must be set
    // together or the screen would name another control than the one that moves.
    dataFocus = target;
    display.focus = target;
    display.repaint();
}

void TSREditor::nudgeFocus (int direction, bool fine)
{
    if (ui::nudgeFocusTarget (dataFocus, direction, fine))
        repaint();
}

void TSREditor::cursorPressed (int direction)
{
    // Left and right always move the fine step; up and down walk the pads of the bank.
    if (direction == 1 || direction == 3)
        handHold.move (selectedTarget(), [this, direction] { nudgeFocus (direction == 1 ? 1 : -1, true); });
    else if (direction == 0 || direction == 2)
    {
        const int selected = selectedPad();
        const int bankStart = selected / PadTable::padsPerBank * PadTable::padsPerBank;
        // Going up adds one less than a full bank instead of subtracting 1, because a negative
        // remainder would leave the bank. With 16 pads, up from pad 16 gives 0 + 15 and lands on
        // 31, and down from 31 wraps to 16.
        const int step = direction == 0 ? PadTable::padsPerBank - 1 : 1;
        selectPad (bankStart + (selected - bankStart + step) % PadTable::padsPerBank);
    }
}

void TSREditor::showPadParamMenu (int paramIndex, juce::Component& anchor)
{
    // Row and bank are fixed now: selecting another pad while the menu is open changes nothing.
    const int row = paramRow (paramIndex);
    // The menu answers later, and the window may be closed by then; the SafePointer turns null in
    // that case and the answer is dropped. A result of 0 means the menu was dismissed.
    juce::Component::SafePointer<TSREditor> self (this);
    ui::buildPadParamMenu (tsrProcessor, paramIndex, row)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                        [self, paramIndex, row] (int result)
                        {
                            if (self != nullptr && result != 0)
                                ui::handlePadParamMenuResult (*self, paramIndex, row, result);
                        });
}

void TSREditor::showHostParamMenu (const juce::String& paramId, juce::Component& anchor)
{
    auto menu = ui::buildHostParamMenu (tsrProcessor, paramId);
    // An empty menu means that the id is not a host parameter, so nothing is opened.
    if (menu.getNumItems() == 0)
        return;
    juce::Component::SafePointer<TSREditor> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                        [self, paramId] (int result)
                        {
                            if (self != nullptr && result != 0)
                                ui::handleHostParamMenuResult (self->tsrProcessor, paramId, result);
                        });
}

void TSREditor::ask (const juce::String& title, const juce::String& message, const juce::StringArray& choices,
                     std::function<void (int)> onChoice)
{
    askOverlay.show (title, message, choices, std::move (onChoice));
}


//==============================================================================
void TSREditor::tick()
{
    // Read once, so the steps below that are handed the time measure against the same moment.
    const double now = ui::EditorEnvironment::current().highResolutionMillis();

    offerUpdate();
    releaseHeldKeys();
    followBulkAssignment();
    followBankHits (now);
    followAutoBank (now);
    followCtrlBankView (now);
    followEngineReplies();
    followRecordTake();
    // A burst of jog notches, field nudges or DATA wheel steps ends with its pause; a hand still
    // on a wheel or a fader holds the gesture open.
    if (tsrProcessor.regionGesture.isOpenFrom (this))
        tsrProcessor.regionGesture.endIfPaused (now);
    notches.letGoIfRested();

    // Incoming MIDI counts as activity and lights the header's MIDI IN lamp, which the chassis
    // repaints until it has gone dark again.
    const int midiCount = tsrProcessor.samplerEngine.midiActivity.load (std::memory_order_relaxed);
    // The counter is only tested for a change, so several messages between two ticks count as one
    // sign of activity and its size does not matter.
    if (midiCount != lastMidiActivity)
    {
        lastMidiActivity = midiCount;
        lastMidiActivityTime = now;
        noteActivity();
    }
    // The two extra timer periods make sure that a repaint still comes after the lamp's time is
    // over; otherwise its last lit picture could stay on the face.
    if (now - lastMidiActivityTime < midiLampMs + 2.0 * timerPeriodMs)
        chassis.repaint (804, 21, 20, 16);
    followLearnReminder();

    // A relief stretched during a live resize is rebuilt at the new scale once the window has
    // rested for 300 ms.
    if (panelCache.isStale() && now - lastResizeTime >= liveResizeMs)
        chassis.repaint();

    followControls();
    followOpenRequest();
    followFxKeys();
    // The walk comes after the steps above, so the panels read the state those have just brought
    // up to date.
    refreshables.refreshShowing();
    // The job strip hides while no job runs and shows itself when one starts, so it is asked
    // while hidden too; once shown, the walk above reaches it.
    if (!jobStrip.isVisible() && refreshables.isShowing (chassis))
        jobStrip.refresh();
    // Controls pulse while a learn waits for the player's controller.
    if (tsrProcessor.midiMapping.isLearning())
        refreshables.repaintShowing();
    followIdleLights (now);

    followLeds (chassis);
    followInstrumentKeys();
    followHeaderKeys();
    followClipHold (now);
    followTriggers();
}

void TSREditor::followLearnReminder()
{
    // The face is kept as a picture: the MIDI LEARN reminder in the top readout appears, blinks
    // and goes only through the repaints asked here, every tick while a learn waits and once
    // after it ended.
    const bool learning = tsrProcessor.midiMapping.isLearning();
    if (learning || learnReminderShown)
        chassis.repaint (layoutAreas[topReadout]);
    learnReminderShown = learning;
}

void TSREditor::followControls()
{
    // The region faders follow the selected pad unless a hand holds them.
    if (const auto* sample = selectedSample(); sample != nullptr && sample->length > 0)
        for (auto* fader : {&regionStartFader, &regionEndFader})
            if (!fader->isDragging())
                fader->setValue ((double)regionValue (fader == &regionEndFader) / sample->length,
                                 juce::dontSendNotification);
    for (auto* field : {&regionStartField, &regionEndField, &tempoField})
        field->refreshText();

    // The steppers mirror the engine without calling their change hooks.
    const auto& engine = tsrProcessor.samplerEngine;
    // Comparing first avoids setting a stepper that already agrees. A negative engine value is
    // shown as entry 0, as the steppers have no place for it.
    for (auto [stepper, value] : {std::pair{&targetStepper, engine.variationTarget.load()},
                                  std::pair{&rateStepper, engine.noteRepeatDiv.load()}})
        if (value != stepper->getIndex())
            stepper->setIndex (std::max (0, value), juce::dontSendNotification);

    // The meters repaint when a segment lights or goes dark.
    meterLeft.followLevel();
    meterRight.followLevel();
}

void TSREditor::mouseDown (const juce::MouseEvent&)
{
    // Clicks on the bare chassis arrive here, and the focus they take is what lets the computer
    // keyboard play pads.
    if (isShowing())
        grabKeyboardFocus();
}

bool TSREditor::keyPressed (const juce::KeyPress& key)
{
    return handleComputerKey (key);
}

// Key releases are dealt with here, since keyPressed() reports only presses. It returns false even
// after acting, so other components still get to see the change.
bool TSREditor::keyStateChanged (bool isKeyDown)
{
    if (!isKeyDown)
    {
        releaseComputerKeys();
        // A key held to repeat an edit lets go with its own key, not with another one (the Z of
        // a Ctrl+Z) let go while it repeats.
        releaseHeldKeys();
    }
    return false;
}

} // namespace tsr
