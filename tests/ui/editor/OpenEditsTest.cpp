// Edits still open are part of the undo history, on the real processor inside the real editor.
// An edit becomes a step only when it ends (a pause, a hand letting go), so before any undo,
// redo or other step it is recorded first; when a project is loaded over it, it is dropped; and
// a panel that hides, or the window that closes, records what it holds open at once.
//
//   pad A01: tone.wav, 1 s at 48 kHz, region 0 .. 10000, markers 20000 and 40000
//   pattern 1: A01 holds a note at beat 1 (velocity 100)
//   earlier step: a sample put on A02 ("Earlier step")
//   open edit: a velocity run, a grid drag, a marker wheel, a jog burst, a display flag drag,
//              a CHOP marker drag or a sample-editor nudge
#include "EditorTestSupport.h"
#include "LayerGridSupport.h"

#include "MenuItems.h"
#include "SyntheticSamples.h"
#include "engine/model/SliceStore.h"
#include "sample/AudioFileFixtures.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "ui/editor/PadMenus.h"
#include "ui/editors/SampleEditor.h"
#include "ui/look/MouseEvents.h"

#include <array>
#include <functional>
#include <thread>

namespace
{
using tsr::test::mouseAt;

constexpr int rate = 48000;

class OpenEdits : public tsr::test::EditorFixture
{
protected:
    void SetUp() override
    {
        tsr::test::AudioFileFixtures::write (file, tsr::test::AudioFileFixtures::tones (1, rate, rate), rate);
        processor->padTable.setSelectedPad (0);
        processor->padLoader.loadFileToPad (file, 0);
        ASSERT_TRUE (tsr::test::pumpMessagesUntil ([this] { return padLoaded(); }, 20000));
        open().setSize (1400, 900);
        machine.tick();
        startingState();
    }

    void TearDown() override { editor.reset(); }

    const tsr::SampleAsset* sample() { return processor->padTable.row (0).publishedSample(); }
    tsr::SampleAsset::Ptr padSample()
    {
        const juce::ScopedLock lock (processor->padTable.getLock());
        return processor->padTable.pad (0).asset;
    }
    bool padLoaded()
    {
        const juce::ScopedLock lock (processor->padTable.getLock());
        return processor->padTable.pad (0).state == tsr::LoadState::loaded && sample() != nullptr;
    }
    juce::UndoManager& history() { return processor->getUndoManager(); }
    juce::String steps() { return history().getUndoDescriptions().joinIntoString ("|"); }
    tsr::SliceSet& slices() { return processor->sliceStore[tsr::sampleKey (*sample())]; }
    tsr::PatternStore& pattern() { return processor->sequencerModel.getPattern (0); }
    int regionEnd() { return processor->padTable.row (0).regionEnd.load(); }
    juce::String regionEndText() { return juce::String (regionEnd()); }

    /** The sample's markers, as "20000 40000". */
    juce::String markerText()
    {
        juce::StringArray markers;
        for (const int m : slices().markers)
            markers.add (juce::String (m));
        return markers.joinIntoString (" ");
    }

    /** The model as the tests compare it: the project without the editor's own settings. */
    juce::String projectText()
    {
        auto tree = processor->buildStateTree();
        tree.removeChild (tree.getChildWithName ("UI"), nullptr);
        return tree.toXmlString();
    }

    /** A01's notes as "start:velocity" in slot order. */
    juce::String laneText (int pad = 0)
    {
        juce::StringArray notes;
        for (const auto& [slot, note] : pattern().laneEvents (pad))
            notes.add (juce::String (note.start) + ":" + juce::String (note.velocity));
        return notes.joinIntoString (" ");
    }

    /** The project every case starts from, with an empty history and the main screen shown. */
    void startingState()
    {
        editor->showSeqEditor (false);
        editor->closeSampleEditor();
        pattern().clearLane (0);
        pattern().addEvent (0, {960, 240, 100, false});
        processor->padTable.setRegion (0, 0, 10000);
        slices().markers = {20000, 40000};
        machine.advance (2000.0);
        machine.tick();
        tsr::EditHistory::clear (history());
    }

    /** The step every case keeps beneath the open edit. */
    void earlierStep()
    {
        processor->padEdits.setPadSample (1, tsr::test::sineAsset (4800, 400), 0, 0, -1, "Earlier step",
                                          true);
    }

    bool earlierStepInPlace() { return processor->padTable.row (1).publishedSample() != nullptr; }

    // The note grid of the sequencer layer, and the note of A01 on it.
    tsr::ui::NoteGrid& grid() { return editor->getSeqPanel().getGrid(); }
    juce::Point<float> notePoint (double beat) { return tsr::test::topLanePoint (grid(), beat); }
    void showGrid() { tsr::test::showLayerGrid (*editor); }

    void velocityRun()
    {
        showGrid();
        const auto at = notePoint (1.0);
        grid().mouseWheelMove (mouseAt (grid(), at, {}), tsr::test::wheel (0.5f));
        grid().mouseWheelMove (mouseAt (grid(), at, {}), tsr::test::wheel (0.5f));
    }

    void gridDrag()
    {
        showGrid();
        grid().mouseDown (mouseAt (grid(), notePoint (1.0)));
        gridDragTo (2.0);
    }

    void gridDragTo (double beat)
    {
        grid().mouseDrag (
            mouseAt (grid(), notePoint (beat), juce::ModifierKeys::leftButtonModifier, 1, notePoint (1.0)));
    }

    void gridUp()
    {
        grid().mouseUp (
            mouseAt (grid(), notePoint (3.0), juce::ModifierKeys::leftButtonModifier, 1, notePoint (1.0)));
    }

    void markerWheel()
    {
        editor->openSampleEditor (tsr::ui::SampleEditor::chop);
        editor->getSampleEditor().selectMarker (0);
        editor->getFocus().set (21000.0f / (float)rate);
        editor->getFocus().set (22000.0f / (float)rate);
    }

    /** Ten END jog notches down, 100 frames each. */
    void jogBurst()
    {
        auto& jog = editor->getRegionJog (true);
        for (int i = 0; i < 10; ++i)
            jog.mouseWheelMove (mouseAt (jog, {20.0f, 20.0f}, {}), tsr::test::wheel (-0.5f));
    }

    void sampleEditorNudge() { tsr::test::nudgeInSampleEditor (*editor); }

    /** Every pause runs out on the editor's clock, the sample editor's too. */
    void pause()
    {
        machine.advance (1600.0);
        machine.tick();
        editor->getSampleEditor().refresh();
        grid().refresh();
    }

    void ctrl (juce::juce_wchar key)
    {
        editor->keyPressed (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, key));
    }

    void click (juce::Component* key)
    {
        ASSERT_NE (key, nullptr);
        static_cast<juce::Button*> (key)->onClick();
    }

    /** An open edit: how to open it, what it changes, its step's name, how its hand
        finishes, and the next move of a hand that could go on writing (a drag), if any. */
    struct EditCase
    {
        const char* name;
        const char* stepName;
        std::function<void()> open;
        std::function<juce::String()> value;
        std::function<void()> finish;
        std::function<void()> moveOn;
    };

    EditCase velocityRunCase()
    {
        return {"a velocity run",          "Note velocity",
                [this] { velocityRun(); }, [this] { return laneText(); },
                [this] { pause(); },       nullptr};
    }

    EditCase gridDragCase()
    {
        return {"a grid drag",          "Move notes",
                [this] { gridDrag(); }, [this] { return laneText(); },
                [this] { gridUp(); },   [this] { gridDragTo (3.0); }};
    }

    EditCase markerWheelCase()
    {
        return {"a marker wheel",          "Move marker",
                [this] { markerWheel(); }, [this] { return markerText(); },
                [this] { pause(); },       nullptr};
    }

    /** The display's E flag taken from the region end to frame `to`, placed exactly (ALT). */
    void displayFlagDrag (bool press, int to)
    {
        auto& display = editor->getDisplay();
        auto& wave = display.getWaveform();
        if (press)
            display.refresh();
        const auto mods =
            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        const juce::Point<float> down (wave.frameToX (10000), 60.0f);
        if (press)
            display.getWaveMouse().mouseDown (mouseAt (wave, down, mods));
        display.getWaveMouse().mouseDrag (mouseAt (wave, {wave.frameToX (to), 60.0f}, mods, 1, down));
    }

    EditCase displayFlagCase()
    {
        return {"a display flag drag", "Trim", [this] { displayFlagDrag (true, 8000); },
                [this] { return regionEndText(); },
                [this]
                {
                    auto& wave = editor->getDisplay().getWaveform();
                    editor->getDisplay().getWaveMouse().mouseUp (mouseAt (wave, {wave.frameToX (7000), 60.0f}));
                },
                [this] { displayFlagDrag (false, 7000); }};
    }

    /** CHOP's first marker taken from 20000 by `pixels` to the right. */
    void markerDrag (bool press, float pixels)
    {
        auto& sampleEditor = editor->getSampleEditor();
        auto& wave = sampleEditor.getWaveform();
        if (press)
            editor->openSampleEditor (tsr::ui::SampleEditor::chop);
        const juce::Point<float> down (wave.frameToX (20000), 100.0f);
        if (press)
            sampleEditor.waveDown (mouseAt (wave, down));
        sampleEditor.waveDrag (mouseAt (wave, down + juce::Point<float> (pixels, 0.0f),
                                        juce::ModifierKeys::leftButtonModifier, 1, down));
    }

    EditCase markerDragCase()
    {
        return {"a CHOP marker drag", "Move marker", [this] { markerDrag (true, 40.0f); },
                [this] { return markerText(); },
                [this]
                {
                    auto& wave = editor->getSampleEditor().getWaveform();
                    editor->getSampleEditor().waveUp (mouseAt (wave, {wave.frameToX (30000), 100.0f}));
                },
                [this] { markerDrag (false, 80.0f); }};
    }

    EditCase jogBurstCase()
    {
        return {"a jog burst",          "Trim",
                [this] { jogBurst(); }, [this] { return regionEndText(); },
                [this] { pause(); },    nullptr};
    }

    EditCase nudgeCase()
    {
        return {"a sample-editor nudge",
                "Trim",
                [this] { sampleEditorNudge(); },
                [this] { return regionEndText(); },
                [this] { pause(); },
                nullptr};
    }

    /** OVERDUB armed and a note at beat 3 recorded into A01 (written as the engine writes it). */
    EditCase recordTakeCase()
    {
        return {"a record take",
                "Record",
                [this]
                {
                    editor->armRecording (true, true);
                    machine.tick();
                    pattern().addEvent (0, {1920, 240, 80, false});
                },
                [this] { return laneText(); },
                [this]
                {
                    editor->armRecording (true, false);
                    machine.tick();
                },
                nullptr};
    }

    tsr::test::TempFolder temp;
    juce::File file = temp.file ("tone.wav");
};

// What the undo keys offer is what they do: with an edit still open, an undo records it first
// and takes it back, so UNDO is lit and the slot menu names it, and its recording discards the
// redo, so REDO is grey. An open edit that changed nothing records nothing: the keys offer what
// lies beneath. Beneath each edit: nothing to undo, "Earlier step" to redo.
TEST_F (OpenEdits, TheUndoKeysOfferWhatAnUndoOrARedoWouldDoWithTheOpenEdit)
{
    const auto jogBack = [this]
    {
        auto& jog = editor->getRegionJog (true);
        jog.mouseWheelMove (mouseAt (jog, {20.0f, 20.0f}, {}), tsr::test::wheel (-0.5f));
        jog.mouseWheelMove (mouseAt (jog, {20.0f, 20.0f}, {}), tsr::test::wheel (0.5f));
    };
    auto newestOfTwo = velocityRunCase();
    newestOfTwo.name = "a jog burst, then a velocity run";
    newestOfTwo.open = [this]
    {
        jogBurst();
        velocityRun();
    };
    const std::array<EditCase, 11> edits{
        velocityRunCase(),
        gridDragCase(),
        markerWheelCase(),
        markerDragCase(),
        jogBurstCase(),
        displayFlagCase(),
        nudgeCase(),
        recordTakeCase(),
        newestOfTwo,
        {"a jog turned and back", "", jogBack, [this] { return regionEndText(); }, [this] { pause(); },
         nullptr},
        {"no open edit", "", [] {}, [this] { return regionEndText(); }, [] {}, nullptr},
    };
    enum Press
    {
        undoItem,
        redoKey
    };
    constexpr std::array<Press, 2> presses{undoItem, redoKey};

    auto& sampleEditor = editor->getSampleEditor();
    namespace Ids = tsr::ui::SlotMenuIds;
    for (const auto& edit : edits)
        for (const auto press : presses)
        {
            SCOPED_TRACE (juce::String (edit.name) + (press == undoItem ? ", the menu's Undo" : ", REDO"));
            startingState();
            earlierStep();
            tsr::EditHistory::undo (history());
            const auto before = edit.value();
            edit.open();
            ASSERT_FALSE (history().canUndo()) << "the edit is still open";
            ASSERT_EQ (history().getRedoDescription(), "Earlier step");

            const juce::String step (edit.stepName);
            const bool recordsStep = step.isNotEmpty();
            ASSERT_EQ (edit.value() != before, recordsStep) << "the edit changed something";
            sampleEditor.updateControls();
            const auto slotMenu =
                tsr::test::MenuItems (editor->buildSampleMenu (0, editor->takeSlotSnapshot (0)));
            EXPECT_EQ (sampleEditor.findControl ("UNDO")->isEnabled(), recordsStep);
            EXPECT_EQ (sampleEditor.findControl ("REDO")->isEnabled(), !recordsStep);
            EXPECT_EQ (slotMenu.text (Ids::undo), "Undo: " + (recordsStep ? step : "nothing") + "  (Ctrl+Z)");
            EXPECT_EQ (slotMenu.enabled (Ids::undo), recordsStep);

            // The keys told the truth: the undo took back what the menu named, the redo came
            // only where REDO was lit.
            if (press == undoItem)
            {
                editor->handleSampleMenuResult (0, editor->takeSlotSnapshot (0), Ids::undo);
                EXPECT_EQ (history().getRedoDescription(), recordsStep ? step : "Earlier step");
                EXPECT_EQ (edit.value(), before);
            }
            else
            {
                click (sampleEditor.findControl ("REDO"));
                EXPECT_EQ (earlierStepInPlace(), !recordsStep);
                EXPECT_EQ (history().getUndoDescription(), recordsStep ? step : "Earlier step");
            }
            edit.finish();
        }
}

// Whatever ends the open edit from outside, it is recorded first as its own step: an undo takes
// it back (and the step beneath stays), a redo finds nothing to redo after it, another step
// lands on top of it. After an undo or a redo its hand's pause or release records nothing more
// and a drag writes nothing more; after another step a drag goes on in an edit of its own. Redo
// and undo walk through it as through any step.
TEST_F (OpenEdits, UndoRedoAndOtherStepsRecordAnOpenEditFirst)
{
    enum Kind
    {
        undoes,
        redoes,
        stepsOver
    };
    struct Action
    {
        const char* name;
        Kind kind;
        std::function<void()> act;
    };
    auto& sampleEditor = editor->getSampleEditor();
    auto& layer = editor->getSeqLayer();
    const std::array<Action, 7> actions{{
        {"Ctrl+Z", undoes, [this] { ctrl ('z'); }},
        {"Ctrl+Y", redoes, [this] { ctrl ('y'); }},
        {"the sample editor's UNDO key", undoes,
         [this, &sampleEditor] { click (sampleEditor.findControl ("UNDO")); }},
        {"the sample editor's REDO key", redoes,
         [this, &sampleEditor] { click (sampleEditor.findControl ("REDO")); }},
        {"the sequencer layer's UNDO key", undoes, [this, &layer] { click (&layer.getUndoKey()); }},
        {"the sequencer layer's REDO key", redoes, [this, &layer] { click (&layer.getRedoKey()); }},
        {"a step begun elsewhere", stepsOver,
         [this]
         {
             processor->padEdits.setPadSample (2, tsr::test::sineAsset (4800, 400), 0, 0, -1,
                                               "Step elsewhere", true);
         }},
    }};
    const std::array<EditCase, 6> edits{velocityRunCase(), gridDragCase(),     markerWheelCase(),
                                        jogBurstCase(),    displayFlagCase(), markerDragCase()};

    for (const auto& edit : edits)
        for (const auto& action : actions)
        {
            SCOPED_TRACE (juce::String (edit.name) + ", then " + action.name);
            startingState();
            const auto before = edit.value();
            earlierStep();
            edit.open();
            const auto after = edit.value();
            ASSERT_NE (after, before) << "the edit changed something";
            ASSERT_EQ (steps(), "Earlier step") << "and is still open";

            action.act();
            const juce::String recorded = juce::String (edit.stepName) + "|Earlier step";
            if (action.kind == undoes)
            {
                EXPECT_EQ (edit.value(), before) << "the open edit is the one undone";
                EXPECT_EQ (steps(), "Earlier step");
                EXPECT_EQ (history().getRedoDescription(), edit.stepName);
            }
            else
            {
                EXPECT_EQ (edit.value(), after);
                EXPECT_EQ (steps(), action.kind == redoes ? recorded : "Step elsewhere|" + recorded);
            }
            EXPECT_TRUE (earlierStepInPlace());

            // A step made elsewhere leaves a hand dragging on its control, in an edit of its own.
            const auto settled = edit.value();
            const bool goesOn = action.kind == stepsOver && edit.moveOn != nullptr;
            if (edit.moveOn)
                edit.moveOn();
            if (goesOn)
                EXPECT_NE (edit.value(), settled) << "the drag goes on";
            else
                EXPECT_EQ (edit.value(), settled) << "the drag ended: the hand writes no more";
            const auto movedOn = edit.value();
            edit.finish();
            EXPECT_EQ (edit.value(), movedOn);
            const auto over = "Step elsewhere|" + recorded;
            EXPECT_EQ (steps(), action.kind == undoes   ? juce::String ("Earlier step")
                                : action.kind == redoes ? recorded
                                : goesOn                ? juce::String (edit.stepName) + "|" + over
                                                        : over)
                << "the pause or the release recorded nothing more than the drag's own";

            // Undo and redo walk through the recorded edit like any step.
            if (goesOn)
            {
                tsr::EditHistory::undo (history());
                EXPECT_EQ (edit.value(), settled);
            }
            if (action.kind == stepsOver)
                tsr::EditHistory::undo (history());
            if (action.kind != undoes)
                tsr::EditHistory::undo (history());
            EXPECT_EQ (edit.value(), before);
            EXPECT_TRUE (earlierStepInPlace());
            EXPECT_TRUE (tsr::EditHistory::redo (history()));
            EXPECT_EQ (edit.value(), after);
        }
}

// A project loaded over an open edit, by the standalone or by a host from its own thread, drops
// it: no step, and nothing of it written into the loaded project afterwards, though the loaded
// project has the same file on the pad (and other region, notes and markers). The sample stays
// held meanwhile (as a voice or another editor may hold it), so the load finds it in the pool
// and the loaded pad plays the very sample the edit began on: a region gesture kept open would
// record its "Trim" there.
TEST_F (OpenEdits, ALoadedProjectDropsEveryOpenEdit)
{
    // The project that is loaded: region 2000 .. 6000, A01 at beat 2 velocity 50, one marker.
    pattern().clearLane (0);
    pattern().addEvent (0, {1920, 240, 50, false});
    processor->padTable.setRegion (0, 2000, 6000);
    slices().markers = {30000};
    juce::MemoryBlock loaded;
    processor->getStateInformation (loaded);

    struct Load
    {
        const char* name;
        bool fromHostThread;
    };
    constexpr std::array<Load, 2> loads{
        {{"the standalone's load", false}, {"a host's restore, from its own thread", true}}};
    const std::array<EditCase, 7> edits{jogBurstCase(),  nudgeCase(),       velocityRunCase(), gridDragCase(),
                                        markerWheelCase(), displayFlagCase(), markerDragCase()};

    for (const auto& edit : edits)
        for (const auto& load : loads)
        {
            SCOPED_TRACE (juce::String (edit.name) + ", then " + load.name);
            startingState();
            const auto held = padSample();
            edit.open();

            if (load.fromHostThread)
            {
                std::thread host (
                    [&] { processor->setStateInformation (loaded.getData(), (int)loaded.getSize()); });
                host.join();
            }
            else
                processor->setStateInformation (loaded.getData(), (int)loaded.getSize());
            ASSERT_TRUE (tsr::test::runPostedMessages());
            ASSERT_TRUE (tsr::test::pumpMessagesUntil ([this] { return padLoaded(); }, 20000));
            machine.tick();
            ASSERT_EQ (regionEnd(), 6000);
            ASSERT_EQ (sample(), held.get()) << "the loaded pad plays the sample the edit began on";
            const auto loadedProject = projectText();

            if (edit.moveOn)
                edit.moveOn();
            edit.finish();
            pause();
            EXPECT_FALSE (history().canUndo()) << steps();
            EXPECT_EQ (projectText(), loadedProject) << "nothing of the old edit reached the loaded project";
            EXPECT_EQ (laneText(), "1920:50");
            EXPECT_EQ (slices().markers, std::vector<int>{30000});
        }
}

// What a panel or the window holds open is recorded as it goes out of sight, in order, not
// whenever some later step or undo would come across it.
TEST_F (OpenEdits, APanelThatHidesRecordsWhatItHoldsOpen)
{
    struct Case
    {
        const char* name;
        const char* stepName;
        std::function<void()> open;
        std::function<void()> hide;
    };
    const std::array<Case, 3> cases{{
        {"the window closed right after a jog notch", "Trim", [this] { jogBurst(); },
         [this] { editor.reset(); }},
        {"the sample editor hidden (Esc) right after a nudge", "Trim", [this] { sampleEditorNudge(); },
         [this] { editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }},
        {"the SEQ page left during a velocity run", "Note velocity",
         [this]
         {
             editor->showPage (2);
             grid().refresh();
             const auto at = notePoint (1.0);
             grid().mouseWheelMove (mouseAt (grid(), at, {}), tsr::test::wheel (0.5f));
         },
         [this] { editor->showPage (0); }},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (editor == nullptr)
        {
            open().setSize (1400, 900);
            machine.tick();
        }
        startingState();
        earlierStep();
        c.open();
        ASSERT_EQ (steps(), "Earlier step");
        c.hide();
        EXPECT_EQ (steps(), juce::String (c.stepName) + "|Earlier step");
    }
}

} // namespace
