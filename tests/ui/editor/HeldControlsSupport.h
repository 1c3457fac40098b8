#pragma once

// The fixture of the held controls' tables: a hand on a control, on the real processor inside the
// real editor. The control acts on the pad (sample, bank) it was taken on; when its edit is closed (an undo), dropped (a host restores a
// project) or what it points at changes (another pad selected, another bank shown, another
// sample opened), the hand's edit ends as letting go ends it, and the rest of the movement writes
// nothing until the hand lets go and takes hold again.
//
//   pad A01: tone.wav, 1 s at 48 kHz, region 0 .. 10000, volume -9 dB, markers 20000 and 40000
//   pad A02: tone.wav, region 12000 .. 42000
//   tone.wav untuned
//   in the pool: short.wav, a quarter second, marker 3000
//   pattern 1: A01 and B01 each hold a note at beat 1 (velocity 100 and 80)
//   earlier step: a sample put on A03 ("Earlier step")
//   the loaded project: A01's region 4000 .. 30000 and volume -3 dB, the rest as above
//   then a hand takes a control on A01 and moves it, the event comes, the hand moves on and
//   lets go
#include "EditorTestSupport.h"
#include "LayerGridSupport.h"

#include "SyntheticSamples.h"
#include "engine/model/PadParamRules.h"
#include "engine/model/SliceStore.h"
#include "sample/AudioFileFixtures.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "ui/editors/SampleEditor.h"
#include "ui/look/CursorPad.h"
#include "ui/look/DragDescriptions.h"
#include "ui/look/MouseEvents.h"
#include "ui/look/PadParamKnob.h"
#include "ui/panels/FxChainStrip.h"
#include "ui/panels/SampleTuneGroup.h"

#include <cmath>
#include <functional>
#include <thread>

namespace tsr::test
{

class HeldControls : public tsr::test::EditorFixture
{
protected:
    static constexpr int rate = 48000;
    static constexpr int shortSlot = 5;
    const int volume = tsr::paramIndexForId ("volume");

    void SetUp() override
    {
        tsr::test::AudioFileFixtures::write (file, tsr::test::AudioFileFixtures::tones (1, rate, rate), rate);
        processor->padTable.setSelectedPad (0);
        for (const int pad : {0, 1})
        {
            processor->padLoader.loadFileToPad (file, pad);
            ASSERT_TRUE (tsr::test::pumpMessagesUntil ([this, pad] { return padLoaded (pad); }, 20000));
        }
        tsr::test::AudioFileFixtures::write (shortFile,
                                             tsr::test::AudioFileFixtures::tones (1, rate / 4, rate), rate);
        processor->poolEdits.loadPoolSlot (shortSlot, shortFile, false);
        ASSERT_TRUE (tsr::test::pumpMessagesUntil ([this] { return shortSample() != nullptr; }, 20000));
        open().setSize (1400, 900);
        machine.tick();

        startingState();
        processor->padTable.setRegion (0, 4000, 30000);
        processor->padTable.setParam (0, volume, -3.0f);
        processor->getStateInformation (loaded);
    }

    void TearDown() override { editor.reset(); }

    bool padLoaded (int pad)
    {
        const juce::ScopedLock lock (processor->padTable.getLock());
        return processor->padTable.pad (pad).state == tsr::LoadState::loaded &&
               processor->padTable.row (pad).publishedSample() != nullptr;
    }
    juce::UndoManager& history() { return processor->getUndoManager(); }
    juce::String steps() { return history().getUndoDescriptions().joinIntoString ("|"); }
    juce::String redoSteps() { return history().getRedoDescriptions().joinIntoString ("|"); }
    int regionEnd (int pad = 0) { return processor->padTable.row (pad).regionEnd.load(); }

    /** The project as the tests compare it: without the editor's own settings and without
        which pad is selected, which bank shows and which pool slot is current, which no step
        holds. */
    juce::String model()
    {
        auto tree = processor->buildStateTree();
        tree.removeChild (tree.getChildWithName ("UI"), nullptr);
        tree.getChildWithName ("Global").removeProperty ("selectedPad", nullptr);
        tree.getChildWithName ("Global").removeProperty ("activeBank", nullptr);
        tree.getChildWithName ("SampleBanks").removeProperty ("current", nullptr);
        return tree.toXmlString();
    }

    tsr::SampleAsset::Ptr shortSample()
    {
        const juce::ScopedLock lock (processor->sampleBanks.getLock());
        const auto& slot = processor->sampleBanks.slot (shortSlot);
        return slot.state == tsr::LoadState::loaded ? slot.asset : nullptr;
    }
    tsr::SliceSet& slices (const tsr::SampleAsset& sample)
    {
        return processor->sliceStore[tsr::sampleKey (sample)];
    }

    /** What the hands here move, to name in a failure: "A01 0..9700 -9.00dB, A02 12000..42000
        0.00dB". */
    juce::String padsText()
    {
        const auto& pads = processor->padTable;
        const auto pad = [this, &pads] (int p)
        {
            return juce::String (pads.row (p).regionStart.load()) + ".." +
                   juce::String (pads.row (p).regionEnd.load()) + " " +
                   juce::String (pads.param (p, volume), 2) + "dB";
        };
        return "A01 " + pad (0) + ", A02 " + pad (1);
    }

    /** The project every case starts from, on the main screen, with A01 selected, the DATA wheel
        on A01's region end and an empty history. */
    void startingState()
    {
        editor->showPage (0);
        editor->closeSampleEditor();
        editor->selectPad (0);
        processor->padTable.setActiveBank (0);
        auto& pattern = processor->sequencerModel.getPattern (0);
        pattern.clearLane (0);
        pattern.addEvent (0, {960, 240, 100, false});
        pattern.clearLane (16);
        pattern.addEvent (16, {960, 240, 80, false});
        slices (*processor->padTable.row (0).publishedSample()).markers = {20000, 40000};
        slices (*shortSample()).markers = {3000};
        processor->sliceStore.setTune (tsr::sampleKey (*processor->padTable.row (0).publishedSample()), 0.0f,
                                       0.0f);
        processor->padTable.setRegion (0, 0, 10000);
        processor->padTable.setRegion (1, 12000, 42000);
        processor->padTable.setParam (0, volume, -9.0f);
        editor->quickSet (true, 10000);
        pause();
        tsr::EditHistory::clear (history());
    }

    /** The step every case keeps beneath the hand's edit. */
    void earlierStep()
    {
        processor->padEdits.setPadSample (2, tsr::test::sineAsset (4800, 400), 0, 0, -1, "Earlier step",
                                          true);
    }

    /** Every pause runs out on the editor's clock. */
    void pause()
    {
        machine.advance (1600.0);
        machine.tick();
        editor->getDisplay().refresh();
    }

    void ctrl (juce::juce_wchar key)
    {
        editor->keyPressed (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, key));
    }

    /** A host restores the loaded project from its own thread; the editor catches up. */
    void hostRestore()
    {
        std::thread host ([this]
                          { processor->setStateInformation (loaded.getData(), (int)loaded.getSize()); });
        host.join();
        ASSERT_TRUE (tsr::test::runPostedMessages());
        ASSERT_TRUE (tsr::test::pumpMessagesUntil ([this] { return padLoaded (0) && padLoaded (1); }, 20000));
        machine.tick();
        ASSERT_EQ (regionEnd(), 30000);
    }

    // A wheel (a jog or the DATA wheel) turned by dragging around it: the pointer at `detents`
    // steps of 7.5 degrees from the top, clockwise.
    static juce::Point<float> around (tsr::DataWheel& wheel, float detents)
    {
        const auto centre = wheel.getLocalBounds().toFloat().getCentre();
        const float radius = (float)wheel.getWidth() * 0.4f;
        const float a = juce::degreesToRadians (7.5f * detents + 0.5f);
        return centre + juce::Point<float> (radius * std::sin (a), -radius * std::cos (a));
    }
    static void wheelDown (tsr::DataWheel& wheel) { wheel.mouseDown (mouseAt (wheel, around (wheel, 0.0f))); }
    static void wheelTo (tsr::DataWheel& wheel, float detents)
    {
        wheel.mouseDrag (mouseAt (wheel, around (wheel, detents), juce::ModifierKeys::leftButtonModifier, 1,
                                  around (wheel, 0.0f)));
    }
    static void wheelUp (tsr::DataWheel& wheel, float detents)
    {
        wheel.mouseUp (mouseAt (wheel, around (wheel, detents), juce::ModifierKeys::leftButtonModifier, 1,
                                around (wheel, 0.0f)));
    }

    // The QUICK EDIT START fader, dragged `pixels` to the right of where it was pressed.
    juce::Point<float> faderDown()
    {
        auto& fader = editor->getRegionFader (false);
        return {fader.getWidth() * 0.5f, fader.getHeight() * 0.5f};
    }
    void faderTo (float pixels)
    {
        auto& fader = editor->getRegionFader (false);
        fader.mouseDrag (mouseAt (fader, faderDown().translated (pixels, 0.0f),
                                  juce::ModifierKeys::leftButtonModifier, 1, faderDown()));
    }

    // The PAD page's VOLUME knob and its dial.
    tsr::ui::PadParamKnob& volumeKnob()
    {
        auto* knob = findKnob (*editor->getPage (0), volume);
        EXPECT_NE (knob, nullptr);
        return *knob;
    }
    juce::Slider& volumeDial() { return volumeKnob().getSlider(); }
    static tsr::ui::PadParamKnob* findKnob (juce::Component& parent, int paramIndex)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* knob = dynamic_cast<tsr::ui::PadParamKnob*> (child);
                knob && knob->getParamIndex() == paramIndex)
                return knob;
            if (auto* deeper = findKnob (*child, paramIndex))
                return deeper;
        }
        return nullptr;
    }

    // A knob's dial pressed, dragged `pixels` up from where it was pressed, and let go 60 pixels
    // up.
    static constexpr juce::Point<float> dialPress{15.0f, 15.0f};
    static void dialDown (juce::Slider& dial) { dial.mouseDown (mouseAt (dial, dialPress)); }
    static void dialTo (juce::Slider& dial, float pixels)
    {
        dial.mouseDrag (mouseAt (dial, dialPress.translated (0.0f, -pixels), juce::ModifierKeys::leftButtonModifier,
                                 1, dialPress));
    }
    static void dialUp (juce::Slider& dial)
    {
        dial.mouseUp (mouseAt (dial, dialPress.translated (0.0f, -60.0f), juce::ModifierKeys::leftButtonModifier, 1,
                               dialPress));
    }

    /** The display's E flag, pressed at frame 10000, dragged to frame `to` (ALT: exactly). */
    void flagTo (int to)
    {
        auto& wave = editor->getDisplay().getWaveform();
        editor->getDisplay().getWaveMouse().mouseDrag (
            mouseAt (wave, {wave.frameToX (to), 60.0f}, flagMods(), 1,
                     juce::Point<float> (wave.frameToX (10000), 60.0f)));
    }
    static juce::ModifierKeys flagMods()
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    }

    /** A control a hand can hold: the step its edit records when the hand lets go (empty when its
        moves are no step of their own), how the hand takes it and moves it, moves on, and lets
        go. */
    struct Control
    {
        const char* name;
        const char* step;
        std::function<void()> take;
        std::function<void()> moveOn;
        std::function<void()> letGo;
    };

    std::vector<Control> controls()
    {
        auto& endJog = editor->getRegionJog (true);
        auto& dataWheel = editor->getDataWheel();
        auto& fader = editor->getRegionFader (false);
        return {
            {"the END jog dragged", "Trim",
             [&endJog]
             {
                 wheelDown (endJog);
                 wheelTo (endJog, -3.0f);
             },
             [&endJog] { wheelTo (endJog, -6.0f); }, [&endJog] { wheelUp (endJog, -6.0f); }},
            {"the DATA wheel dragged on a region point", "Trim",
             [&dataWheel]
             {
                 wheelDown (dataWheel);
                 wheelTo (dataWheel, -3.0f);
             },
             [&dataWheel] { wheelTo (dataWheel, -6.0f); }, [&dataWheel] { wheelUp (dataWheel, -6.0f); }},
            {"the START fader", "Trim",
             [this, &fader]
             {
                 fader.mouseDown (mouseAt (fader, faderDown()));
                 faderTo (30.0f);
             },
             [this] { faderTo (60.0f); },
             [this, &fader]
             {
                 fader.mouseUp (mouseAt (fader, faderDown().translated (60.0f, 0.0f),
                                         juce::ModifierKeys::leftButtonModifier, 1, faderDown()));
             }},
            {"the PAD page's VOLUME knob", "",
             [this]
             {
                 volumeKnob().refresh();
                 dialDown (volumeDial());
                 dialTo (volumeDial(), 30.0f);
             },
             [this] { dialTo (volumeDial(), 60.0f); }, [this] { dialUp (volumeDial()); }},
            {"the display's E flag dragged", "Trim",
             [this]
             {
                 auto& wave = editor->getDisplay().getWaveform();
                 editor->getDisplay().getWaveMouse().mouseDown (
                     mouseAt (wave, {wave.frameToX (10000), 60.0f}, flagMods()));
                 flagTo (8000);
             },
             [this] { flagTo (7000); },
             [this]
             {
                 auto& wave = editor->getDisplay().getWaveform();
                 editor->getDisplay().getWaveMouse().mouseUp (
                     mouseAt (wave, {wave.frameToX (7000), 60.0f}, flagMods(), 1,
                              juce::Point<float> (wave.frameToX (10000), 60.0f)));
             }},
        };
    }

    /** What happens while the hand holds: its edit closed (undone), dropped (the project
        replaced), or what the control points at changed. */
    enum Kind
    {
        closes,
        drops,
        retargets
    };
    struct Event
    {
        const char* name;
        Kind kind;
        std::function<void()> act;
    };

    std::vector<Event> events()
    {
        return {
            {"Ctrl+Z", closes, [this] { ctrl ('z'); }},
            {"a host restore", drops, [this] { hostRestore(); }},
            {"A02 selected", retargets, [this] { editor->selectPad (1); }},
        };
    }

    // The note grid of the sequencer layer, and a point on the top lane (A01, or B01 once bank B
    // shows) at a beat.
    tsr::ui::NoteGrid& grid() { return editor->getSeqPanel().getGrid(); }
    juce::Point<float> notePoint (double beat) { return tsr::test::topLanePoint (grid(), beat); }
    void showGrid() { tsr::test::showLayerGrid (*editor); }
    void gridDragTo (double beat)
    {
        grid().mouseDrag (
            mouseAt (grid(), notePoint (beat), juce::ModifierKeys::leftButtonModifier, 1, notePoint (1.0)));
    }
    void velocityTurn()
    {
        grid().mouseWheelMove (mouseAt (grid(), notePoint (1.0), {}), tsr::test::wheel (0.5f));
    }

    /** CHOP's first marker taken at 20000 and dragged `pixels` to the right. */
    void markerTo (float pixels)
    {
        auto& wave = editor->getSampleEditor().getWaveform();
        const juce::Point<float> down (wave.frameToX (20000), 100.0f);
        editor->getSampleEditor().waveDrag (
            mouseAt (wave, down.translated (pixels, 0.0f), juce::ModifierKeys::leftButtonModifier, 1, down));
    }

    Control gridDrag()
    {
        return {"a grid drag of A01's note", "Move notes",
                [this]
                {
                    showGrid();
                    grid().mouseDown (mouseAt (grid(), notePoint (1.0)));
                    gridDragTo (2.0);
                },
                [this] { gridDragTo (3.0); },
                [this]
                {
                    grid().mouseUp (mouseAt (grid(), notePoint (3.0), juce::ModifierKeys::leftButtonModifier,
                                             1, notePoint (1.0)));
                }};
    }

    /** The wheel turns on within the run's pause; letting go is resting longer. */
    Control velocityRun()
    {
        return {"a velocity run on A01's note", "Note velocity",
                [this]
                {
                    showGrid();
                    velocityTurn();
                    velocityTurn();
                },
                [this]
                {
                    machine.advance (100.0);
                    velocityTurn();
                },
                [this]
                {
                    pause();
                    grid().refresh();
                }};
    }

    /** The sequencer panel's VEL knob, with A01's note selected by a click; letting go ends
        with a rest past the run's pause. */
    juce::Slider& velocityDial() { return editor->getSeqPanel().getVelocityKnob().getSlider(); }
    Control velocityKnob()
    {
        return {"the VEL knob on A01's selected note", "Note velocity",
                [this]
                {
                    selectNote();
                    ASSERT_EQ (grid().selection.size(), 1u);
                    dialDown (velocityDial());
                    dialTo (velocityDial(), 30.0f);
                },
                [this] { dialTo (velocityDial(), 60.0f); },
                [this]
                {
                    dialUp (velocityDial());
                    pause();
                    grid().refresh();
                }};
    }

    Control chopMarkerDrag()
    {
        return {"a CHOP marker drag", "Move marker",
                [this]
                {
                    pressFirstMarker();
                    markerTo (40.0f);
                },
                [this] { markerTo (80.0f); },
                [this]
                {
                    auto& wave = editor->getSampleEditor().getWaveform();
                    editor->getSampleEditor().waveUp (mouseAt (wave, {wave.frameToX (30000), 100.0f}));
                }};
    }

    /** Bank B shown by the `]` key, which the grid has the focus for and passes on. */
    Event bankShown()
    {
        return {"bank B shown", retargets,
                [this]
                {
                    const juce::KeyPress bracket (']', {}, ']');
                    if (!grid().keyPressed (bracket))
                        editor->keyPressed (bracket);
                    ASSERT_EQ (processor->padTable.getActiveBank(), 1);
                }};
    }

    /** A pool load that finished asks the editor to open its sample, as here short.wav. */
    Event sampleOpened()
    {
        return {"short.wav opened by its finished load", retargets,
                [this]
                {
                    auto& request = processor->poolEdits.openSlotRequest;
                    request.slot = shortSlot;
                    request.serial += 1;
                    machine.tick();
                    ASSERT_EQ (editor->getSampleEditor().getShownAsset(), shortSample().get());
                }};
    }

    /** Runs every control against every event. */
    void runTable (const std::vector<Control>& rows, const std::vector<Event>& during)
    {
        for (const auto& control : rows)
            for (const auto& event : during)
            {
                SCOPED_TRACE (juce::String (control.name) + ", " + event.name + " while held");
                runRow (control, event);
            }
    }

    /** The hand takes the control, the event comes, the hand moves on and lets go: what the
        rest of its movement did. */
    void runRow (const Control& control, const Event& event)
    {
        startingState();
        earlierStep();
        const auto beneath = model();
        control.take();
        const auto taken = model();
        ASSERT_NE (taken, beneath) << "the hand moved the control";
        ASSERT_EQ (steps(), "Earlier step") << "and its edit is open";

        event.act();
        const auto after = model();
        SCOPED_TRACE ("after the event: " + padsText());
        const auto undoAfter = steps();
        const auto redoAfter = redoSteps();

        writesNothingMore (control, after, redoAfter);

        const juce::String step = control.step;
        const juce::String ended = step.isEmpty() ? "Earlier step" : step + "|Earlier step";
        switch (event.kind)
        {
            case closes:
                EXPECT_EQ (steps(), undoAfter);
                EXPECT_EQ (undoAfter, step.isEmpty() ? juce::String() : "Earlier step");
                EXPECT_EQ (redoAfter, step.isEmpty() ? "Earlier step" : step);
                redoThenUndo (taken, after);
                break;
            case drops:
                historyDropped (steps(), redoAfter);
                break;
            case retargets:
                EXPECT_EQ (steps(), ended) << "the edit ended as letting go ends it";
                EXPECT_EQ (redoAfter, juce::String());
                EXPECT_EQ (after, taken) << "the event itself writes nothing";
                // Undo and redo walk back through the hand's edit as it was.
                EXPECT_TRUE (tsr::EditHistory::undo (history()));
                if (step.isNotEmpty())
                    EXPECT_EQ (model(), beneath);
                EXPECT_TRUE (tsr::EditHistory::redo (history()));
                EXPECT_EQ (model(), after);
                break;
        }
    }

    // A hand that writes on through a step something else records while it holds (a burst's or
    // a run's pause, a finished load): a knob goes on writing, a control whose moves make an
    // edit opens a new one on the same target.

    /** A hand on a control, a step made by something else while it holds, what the control
        writes (read to see its further moves reach the target) and the history once the hand
        has let go. */
    struct WriteOn
    {
        Control control;
        const char* event;
        std::function<void()> act;
        std::function<juce::String()> written;
        const char* steps;
    };

    void runWriteOn (const WriteOn& row)
    {
        SCOPED_TRACE (juce::String (row.control.name) + ", " + row.event + " while held");
        startingState();
        earlierStep();
        row.control.take();
        const auto taken = row.written();
        row.act();
        const auto after = row.written();
        ASSERT_EQ (after, taken) << "the step itself writes nothing of the hand's";
        EXPECT_NE (steps(), "Earlier step") << "the event recorded its step";
        row.control.moveOn();
        EXPECT_NE (row.written(), after) << "the further moves reach the target: " << padsText();
        row.control.letGo();
        pause();
        EXPECT_EQ (steps(), row.steps);
        EXPECT_EQ (redoSteps(), juce::String());
    }

    /** A control taken after something else began (a burst still open). */
    static Control after (std::function<void()> before, Control control)
    {
        control.take = [before = std::move (before), take = control.take]
        {
            before();
            take();
        };
        return control;
    }

    /** Three notches of the mouse wheel on the END jog: a burst that ends at its pause. */
    void endJogBurst()
    {
        auto& jog = editor->getRegionJog (true);
        for (int i = 0; i < 3; ++i)
            jog.mouseWheelMove (mouseAt (jog, {20.0f, 20.0f}, {}), tsr::test::wheel (-0.5f));
    }

    /** A pause on the editor's clock that the sample editor sees too. */
    void sampleEditorPause()
    {
        pause();
        editor->getSampleEditor().refresh();
    }

    /** A tone loaded onto A04, as a drop or LOAD does: its finished load records "Load tone.wav". */
    void padLoadFinishes()
    {
        processor->padLoader.loadFileToPad (file, 3);
        ASSERT_TRUE (tsr::test::pumpMessagesUntil ([this] { return padLoaded (3); }, 20000));
        machine.tick();
    }

    juce::String padParam (int pad, int index)
    {
        return juce::String (processor->padTable.param (pad, index), 3);
    }
    juce::String laneText (int pad)
    {
        juce::String text;
        for (const auto& [slot, note] : processor->sequencerModel.getPattern (0).laneEvents (pad))
            text << note.start << ":" << note.velocity << " ";
        return text;
    }

    /** The sample editor's FADE IN knob, taken after a nudge. */
    tsr::ui::PadParamKnob& fadeKnob()
    {
        auto* knob = findKnob (editor->getSampleEditor(), fadeIn);
        EXPECT_NE (knob, nullptr);
        return *knob;
    }
    Control fadeInKnob()
    {
        return {"the sample editor's FADE IN knob", "",
                [this]
                {
                    fadeKnob().refresh();
                    dialDown (fadeKnob().getSlider());
                    dialTo (fadeKnob().getSlider(), 30.0f);
                },
                [this] { dialTo (fadeKnob().getSlider(), 60.0f); },
                [this] { dialUp (fadeKnob().getSlider()); }};
    }

    /** The DATA wheel on A01's VOLUME (its dial pressed gives it the focus), dragged round after
        a nudge. */
    Control dataWheelOnVolume()
    {
        auto& dataWheel = editor->getDataWheel();
        return {"the DATA wheel dragged on VOLUME after a nudge", "",
                [this, &dataWheel]
                {
                    tsr::test::nudgeInSampleEditor (*editor);
                    volumeKnob().refresh();
                    dialDown (volumeDial());
                    dialUp (volumeDial());
                    wheelDown (dataWheel);
                    wheelTo (dataWheel, 3.0f);
                },
                [&dataWheel] { wheelTo (dataWheel, 6.0f); }, [&dataWheel] { wheelUp (dataWheel, 6.0f); }};
    }

    const int fadeIn = tsr::paramIndexForId ("fadein");
    const int pan = tsr::paramIndexForId ("pan");

    // Two hands at once: the mouse on one knob, a pen on another.

    /** A second input source, as a finger or a pen is: the machine makes one when the first of
        its events reaches a window. */
    static juce::MouseInputSource pen()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (const auto& source : desktop.getMouseSources())
            if (source.isPen())
                return source;
        juce::Component window;
        window.setBounds (0, 0, 20, 20);
        window.addToDesktop (0);
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, {5.0f, 5.0f}, {},
                                            0.0f, 0.0f, juce::Time::currentTimeMillis());
        window.removeFromDesktop();
        for (const auto& source : desktop.getMouseSources())
            if (source.isPen())
                return source;
        ADD_FAILURE() << "no pen";
        return desktop.getMainMouseSource();
    }

    /** An event of the given input source on a dial: pressed, or dragged `pixels` up. */
    static juce::MouseEvent dialEvent (juce::MouseInputSource source, juce::Slider& dial, float pixels)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto at = dialPress.translated (0.0f, -pixels);
        return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &dial, &dial, now, dialPress, now, 1, pixels != 0.0f);
    }

    tsr::test::TempFolder temp;
    juce::File file = temp.file ("tone.wav");
    juce::File shortFile = temp.file ("short.wav");
    juce::MemoryBlock loaded;

    // TRIM's nudge keys, the CURSOR pad, SAMPLE TUNE and FINE, an effect tile dragged and CHOP's
    // SENSITIVITY.

    /** TRIM's END field, its - key held to repeat on A01: letting go leaves its burst to pause
        out, which TRIM's refresh ends. */
    tsr::ui::NudgeField& endField()
    {
        auto* field = dynamic_cast<tsr::ui::NudgeField*> (editor->getSampleEditor().findControl ("END"));
        EXPECT_NE (field, nullptr);
        return *field;
    }
    Control nudgeKey()
    {
        return {"TRIM's END - key held", "Trim",
                [this]
                {
                    editor->openSampleEditor (tsr::ui::SampleEditor::trim);
                    endField().minusKey().setState (juce::Button::buttonDown);
                    machine.advance (tsr::ui::NudgeField::firstRepeatMs);
                },
                [this] { machine.advance (3 * tsr::ui::NudgeField::repeatMs); },
                [this]
                {
                    endField().minusKey().setState (juce::Button::buttonNormal);
                    pause();
                    editor->getSampleEditor().refresh();
                }};
    }

    /** The CURSOR pad's right arm held to repeat, the DATA focus on A01's region end. */
    tsr::ui::CursorPad& cursorPad()
    {
        auto* pad = tsr::test::findInside<tsr::ui::CursorPad> (*editor);
        EXPECT_NE (pad, nullptr);
        return *pad;
    }
    juce::Point<float> rightArm()
    {
        auto& pad = cursorPad();
        const float side = (float)std::min (pad.getWidth(), pad.getHeight());
        return pad.getLocalBounds().toFloat().getCentre().translated (0.3f * side, 0.0f);
    }
    Control cursorRight()
    {
        return {"the CURSOR pad's right arm held", "Trim",
                [this]
                {
                    ASSERT_EQ (cursorPad().directionAt (rightArm()), 1);
                    cursorPad().mouseDown (mouseAt (cursorPad(), rightArm()));
                    machine.advance (tsr::ui::CursorPad::firstRepeatMs);
                },
                [this] { machine.advance (3 * tsr::ui::CursorPad::repeatMs); },
                [this] { cursorPad().mouseUp (mouseAt (cursorPad(), rightArm())); }};
    }

    /** The PAD page's SAMPLE TUNE (or SAMPLE FINE) dial, which tunes the sample A01 plays. */
    tsr::ui::SampleTuneGroup& tuneGroup()
    {
        auto* group = tsr::test::findInside<tsr::ui::SampleTuneGroup> (*editor->getPage (0));
        EXPECT_NE (group, nullptr);
        return *group;
    }
    juce::Slider& tuneDial (bool fine)
    {
        return (fine ? tuneGroup().fineKnob() : tuneGroup().tuneKnob()).getSlider();
    }
    Control sampleTune (bool fine)
    {
        return {fine ? "the PAD page's SAMPLE FINE knob" : "the PAD page's SAMPLE TUNE knob", "",
                [this, fine]
                {
                    // The dial shows the tune as the case starts.
                    tuneGroup().refresh();
                    dialDown (tuneDial (fine));
                    dialTo (tuneDial (fine), 30.0f);
                },
                [this, fine] { dialTo (tuneDial (fine), 60.0f); },
                [this, fine] { dialUp (tuneDial (fine)); }};
    }

    /** A01's first effect tile pressed on its LED (switching the module) and dragged to the end
        of the chain. */
    tsr::ui::FxChainStrip& fxStrip()
    {
        auto* strip =
            tsr::test::findInside<tsr::ui::FxChainStrip> (*editor->getPage (tsr::TSREditor::fxPage));
        EXPECT_NE (strip, nullptr);
        return *strip;
    }
    static constexpr juce::Point<float> tileLed{10.0f, 10.0f};
    void tileTo (float x)
    {
        fxStrip().mouseDrag (
            mouseAt (fxStrip(), {x, tileLed.y}, juce::ModifierKeys::leftButtonModifier, 1, tileLed));
    }
    Control fxTileDrag()
    {
        return {"A01's first effect tile dragged", "",
                [this]
                {
                    editor->showPage (tsr::TSREditor::fxPage);
                    fxStrip().refresh();
                    fxStrip().mouseDown (mouseAt (fxStrip(), tileLed));
                    tileTo (0.5f * (float)fxStrip().getWidth());
                },
                [this] { tileTo ((float)fxStrip().getWidth() - 2.0f); },
                [this]
                {
                    fxStrip().mouseUp (mouseAt (fxStrip(), {(float)fxStrip().getWidth() - 2.0f, tileLed.y},
                                                juce::ModifierKeys::leftButtonModifier, 1, tileLed));
                }};
    }

    /** CHOP's SENSITIVITY dial on tone.wav; its searches find nothing. */
    juce::Slider& sensitivityDial()
    {
        auto* knob = dynamic_cast<tsr::ui::Knob*> (editor->getSampleEditor().findControl ("SENSITIVITY"));
        EXPECT_NE (knob, nullptr);
        return knob->getSlider();
    }
    Control sensitivityKnob()
    {
        return {"CHOP's SENSITIVITY knob", "",
                [this]
                {
                    editor->openSampleEditor (tsr::ui::SampleEditor::chop);
                    editor->getSampleEditor().detector = [] (tsr::SliceSet&, const tsr::SampleAsset&,
                                                             const std::function<bool()>&) { return true; };
                    dialDown (sensitivityDial());
                    dialTo (sensitivityDial(), 30.0f);
                },
                [this] { dialTo (sensitivityDial(), 60.0f); }, [this] { dialUp (sensitivityDial()); }};
    }

    /** The END jog, the DATA wheel (on A01's region end) or the QUICK EDIT END field turned by
        the mouse wheel, no button held; letting go is resting past a burst's pause. */
    static void notch (juce::Component& wheel)
    {
        wheel.mouseWheelMove (mouseAt (wheel, wheel.getLocalBounds().toFloat().getCentre(), {}),
                              tsr::test::wheel (-0.5f));
    }
    Control notches (const char* name, juce::Component& wheel)
    {
        return {name, "Trim",
                [this, &wheel]
                {
                    notch (wheel);
                    notch (wheel);
                },
                [this, &wheel]
                {
                    machine.advance (100.0);
                    notch (wheel);
                },
                [this] { pause(); }};
    }

    /** TRIM's END field on A01 turned by the mouse wheel; its burst pauses out at TRIM's
        refresh. */
    Control trimFieldNotches()
    {
        return {"TRIM's END field's mouse wheel", "Trim",
                [this]
                {
                    editor->openSampleEditor (tsr::ui::SampleEditor::trim);
                    notch (endField().field());
                    notch (endField().field());
                },
                [this]
                {
                    machine.advance (100.0);
                    notch (endField().field());
                },
                [this]
                {
                    pause();
                    editor->getSampleEditor().refresh();
                }};
    }

    /** A drag carrying a pad's sound, a pool sample or a slice, dropped on pad A05 (emptied
        first) as the pad grid hands it on. Its moves write nothing: only the drop does, as one step. */
    struct Drag
    {
        const char* name;
        const char* step; // what the drop records
        juce::String description;
        std::function<void()> prepare;
        std::function<void()> drop;
    };
    std::vector<Drag> drags()
    {
        return {
            {"A01's sound dragged", "Copy sound to pad", tsr::ui::padDragDescription (0), [] {},
             [this] { editor->dropRegionOnPad (0, 4); }},
            {"short.wav's pool slot dragged", "Sample to pad",
             juce::String (tsr::ui::sampleDragPrefix) + juce::String (shortSlot), [] {},
             [this] { editor->dropSampleOnPad (shortSlot, 4); }},
            sliceDrag(),
        };
    }
    /** tone.wav's first slice, dragged from CHOP's strip. */
    Drag sliceDrag()
    {
        return {"tone.wav's first slice dragged", "Assign slice",
                juce::String (tsr::ui::sliceDragPrefix) + "0",
                [this] { editor->openSampleEditor (tsr::ui::SampleEditor::chop); },
                [this] { editor->dropSliceOnPad (0, 4); }};
    }

    /** The drag begins, the event comes, the drop and the drag's end: what the drop did. Without
        an event the drop records its step. */
    void runDrags (const std::vector<Drag>& rows, const std::vector<Event>& during)
    {
        for (const auto& drag : rows)
        {
            SCOPED_TRACE (drag.name);
            const juce::DragAndDropTarget::SourceDetails details (drag.description, editor.get(), {});
            processor->padEdits.clearPad (4);
            startingState();
            earlierStep();
            drag.prepare();
            const auto beneath = model();
            editor->dragOperationStarted (details);
            drag.drop();
            editor->dragOperationEnded (details);
            EXPECT_NE (model(), beneath) << "the drop writes";
            EXPECT_EQ (steps(), juce::String (drag.step) + "|Earlier step");

            for (const auto& event : during)
            {
                SCOPED_TRACE (juce::String (event.name) + " while dragged");
                processor->padEdits.clearPad (4);
                startingState();
                earlierStep();
                drag.prepare();
                const auto started = model();
                editor->dragOperationStarted (details);
                event.act();
                const auto after = model();
                const auto undoAfter = steps();
                const auto redoAfter = redoSteps();
                drag.drop();
                editor->dragOperationEnded (details);
                pause();
                EXPECT_EQ (model(), after) << "the drop writes nothing";
                EXPECT_EQ (steps(), undoAfter);
                EXPECT_EQ (redoSteps(), redoAfter) << "the redo stays";
                switch (event.kind)
                {
                    case closes:
                        EXPECT_EQ (undoAfter, juce::String());
                        EXPECT_EQ (redoAfter, "Earlier step");
                        redoThenUndo (started, after);
                        break;
                    case drops:
                        historyDropped (undoAfter, redoAfter);
                        break;
                    case retargets:
                        EXPECT_EQ (undoAfter, "Earlier step");
                        EXPECT_EQ (after, started) << "the event itself writes nothing";
                        break;
                }
            }
        }
    }

    // Computer keys held to repeat an edit: the arrows in TRIM, in CHOP and on the note grid. A
    // key is down for the machine (the seam) from its press until its release.

    /** A computer key pressed, then repeated `repeats` times, as the machine sends it. */
    void keyDown (int code, int repeats)
    {
        machine.keysDown.insert (code);
        for (int i = 0; i <= repeats; ++i)
            editor->keyPressed (juce::KeyPress (code));
    }
    void keyRepeats (int code, int repeats)
    {
        for (int i = 0; i < repeats; ++i)
            editor->keyPressed (juce::KeyPress (code));
    }
    void keyUp (int code)
    {
        machine.keysDown.erase (code);
        editor->keyStateChanged (false);
    }

    /** Ctrl+Z as keys: pressed and let go while the held key stays down. */
    Event ctrlZKeys()
    {
        return {"Ctrl+Z pressed and let go", closes,
                [this]
                {
                    machine.keysDown.insert ('Z');
                    ctrl ('z');
                    machine.keysDown.erase ('Z');
                    editor->keyStateChanged (false);
                }};
    }

    /** TRIM's right arrow held on A01: its repeats nudge the focused region point, a burst that
        pauses out. */
    Control trimArrow()
    {
        return {"TRIM's right arrow held", "Trim",
                [this]
                {
                    editor->openSampleEditor (tsr::ui::SampleEditor::trim);
                    keyDown (juce::KeyPress::rightKey, 1);
                },
                [this] { keyRepeats (juce::KeyPress::rightKey, 3); },
                [this]
                {
                    keyUp (juce::KeyPress::rightKey);
                    sampleEditorPause();
                }};
    }

    /** CHOP's right arrow held on tone.wav's first marker (clicked at 20000): each repeat a
        step of its own. */
    Control chopArrow()
    {
        return {"CHOP's right arrow held on a marker", "Nudge marker",
                [this]
                {
                    pressFirstMarker();
                    auto& wave = editor->getSampleEditor().getWaveform();
                    editor->getSampleEditor().waveUp (mouseAt (wave, {wave.frameToX (20000), 100.0f}));
                    ASSERT_EQ (editor->getSampleEditor().getSelectedMarker(), 0);
                    keyDown (juce::KeyPress::rightKey, 1);
                },
                [this] { keyRepeats (juce::KeyPress::rightKey, 3); },
                [this]
                {
                    keyUp (juce::KeyPress::rightKey);
                    sampleEditorPause();
                }};
    }

    /** The note grid's right (or down) arrow held on A01's selected note: each repeat a step of
        its own. */
    Control gridArrow (int code)
    {
        return {code == juce::KeyPress::rightKey ? "the grid's right arrow held on a note"
                                                 : "the grid's down arrow held on a note",
                "Nudge notes",
                [this, code]
                {
                    selectNote();
                    ASSERT_EQ (grid().selection.size(), 1u);
                    keyDown (code, 1);
                },
                [this, code] { keyRepeats (code, 3); },
                [this, code]
                {
                    keyUp (code);
                    pause();
                    grid().refresh();
                }};
    }

    /** The hand moves on and lets go after the event: nothing more is written, and the redo
        stays. */
    void writesNothingMore (const Control& control, const juce::String& after, const juce::String& redoAfter)
    {
        control.moveOn();
        EXPECT_EQ (model(), after) << "the rest of the movement writes nothing: " << padsText();
        control.letGo();
        pause();
        EXPECT_EQ (model(), after) << "nor does letting go: " << padsText();
        EXPECT_EQ (redoSteps(), redoAfter) << "the redo stays";
    }

    /** A replaced project came with a history of its own, empty: nothing to undo or redo. */
    static void historyDropped (const juce::String& undo, const juce::String& redo)
    {
        EXPECT_EQ (undo, juce::String());
        EXPECT_EQ (redo, juce::String());
    }

    /** CHOP opened on A01's sample and pressed on its first marker, at 20000. */
    void pressFirstMarker()
    {
        editor->openSampleEditor (tsr::ui::SampleEditor::chop);
        auto& wave = editor->getSampleEditor().getWaveform();
        editor->getSampleEditor().waveDown (mouseAt (wave, {wave.frameToX (20000), 100.0f}));
    }

    /** The grid shown and A01's note selected by a click. */
    void selectNote()
    {
        showGrid();
        grid().mouseDown (mouseAt (grid(), notePoint (1.0)));
        grid().mouseUp (mouseAt (grid(), notePoint (1.0)));
    }

    /** Redo then undo walk through the hand's step as it was: the project is `redone` after
        the redo and `undone` after the undo. */
    void redoThenUndo (const juce::String& redone, const juce::String& undone)
    {
        EXPECT_TRUE (tsr::EditHistory::redo (history()));
        EXPECT_EQ (model(), redone);
        EXPECT_TRUE (tsr::EditHistory::undo (history()));
        EXPECT_EQ (model(), undone);
    }

    /** Delete held on the main screen with A01 selected: its first press clears A01, and a
        repeat finds it empty. */
    Control deleteHeld()
    {
        return {"Delete held on the main screen", "Clear pad",
                [this]
                {
                    editor->showSeqEditor (false);
                    keyDown (juce::KeyPress::deleteKey, 1);
                    ASSERT_EQ (steps(), "Clear pad|Earlier step");
                },
                [this] { keyRepeats (juce::KeyPress::deleteKey, 3); },
                [this] { keyUp (juce::KeyPress::deleteKey); }};
    }

    /** The key held, the event, the key repeating on and let go: what the repeats did. Each
        press of a key may be a step of its own, so the history is read as the key left it. */
    void runKeyTable (const std::vector<Control>& rows, const std::vector<Event>& during)
    {
        for (const auto& control : rows)
            for (const auto& event : during)
            {
                SCOPED_TRACE (juce::String (control.name) + ", " + event.name + " while held");
                startingState();
                earlierStep();
                const auto beneath = model();
                control.take();
                const auto taken = model();
                const auto stepsTaken = steps();
                ASSERT_NE (taken, beneath) << "the key moved what it acts on";

                event.act();
                const auto after = model();
                const auto undoAfter = steps();
                const auto redoAfter = redoSteps();
                writesNothingMore (control, after, redoAfter);
                EXPECT_EQ (steps(), undoAfter) << "the history holds the steps made";
                switch (event.kind)
                {
                    case closes:
                        EXPECT_TRUE (redoAfter.startsWith (control.step)) << redoAfter;
                        redoThenUndo (taken, after);
                        break;
                    case drops:
                        historyDropped (undoAfter, redoAfter);
                        break;
                    case retargets:
                        EXPECT_EQ (after, taken) << "the event itself writes nothing";
                        EXPECT_EQ (undoAfter, stepsTaken);
                        EXPECT_TRUE (tsr::EditHistory::undo (history()));
                        EXPECT_TRUE (tsr::EditHistory::redo (history()));
                        EXPECT_EQ (model(), after);
                        break;
                }
            }
    }
};

} // namespace tsr::test
