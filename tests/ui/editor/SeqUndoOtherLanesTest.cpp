// A sequence step writes back only the lanes its edit changed: a lane that the engine records
// into afterwards, while the pattern plays with OVERDUB armed and the window is closed (so no
// take, and no step, holds it), stays as it is when the step is undone, and Ctrl+Z then Ctrl+Y
// gives back the saved project as it was before Ctrl+Z. Every case starts from the same
// pattern 1, and the steps that take the whole pattern or a whole bank are the ones whose undo
// used to reach the other lane:
//
//   pattern 1   A01 |....X...|   A08 |..X.....|   (all else empty; pattern 2 holds A05)
//   step        changes lane "own"
//   later       hits on lane "other" recorded by the engine through MIDI
#include "EditorTestSupport.h"

#include "support/MessagePump.h"
#include "ui/look/MouseEvents.h"

#include <array>
#include <functional>

namespace
{
using tsr::test::EditorFixture;

class SeqUndoOtherLanes : public EditorFixture
{
protected:
    static constexpr int block = 480;

    tsr::PatternStore& patternAt (int index) { return processor->sequencerModel.getPattern (index); }

    juce::MemoryBlock savedProject()
    {
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        return saved;
    }

    void pressCtrl (juce::juce_wchar key)
    {
        ASSERT_TRUE (editor->keyPressed (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, key)));
        tsr::test::runPostedMessages();
    }

    void armOverdub (bool on)
    {
        if (editor == nullptr)
        {
            processor->sequencerModel.overdubMode.store (on);
            return;
        }
        editor->armRecording (true, on);
        machine.tick();
    }

    /** One block of the real processor with these MIDI messages at its start. */
    void runBlock (std::initializer_list<juce::MidiMessage> messages = {})
    {
        juce::AudioBuffer<float> audio (2, block);
        audio.clear();
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        processor->processBlock (audio, midi);
    }

    /** The sequencer plays the current pattern from here on. */
    void startPlaying()
    {
        if (playing)
            return;
        processor->prepareToPlay (48000.0, block);
        tsr::EngineCommand play;
        play.kind = tsr::EngineCommand::sequencerPlay;
        ASSERT_TRUE (processor->samplerEngine.pushCommand (play));
        runBlock();
        playing = true;
    }

    /** The pad is hit this many times through its MIDI note while the pattern plays, a few
        blocks apart, as a player keeps playing it; the engine records what OVERDUB lets it. */
    void playHits (int pad, int hits)
    {
        startPlaying();
        const int note = processor->midiMapping.padNotes[(size_t)pad].load();
        ASSERT_GE (note, 0);
        for (int hit = 0; hit < hits; ++hit)
        {
            runBlock ({juce::MidiMessage::noteOn (1, note, (juce::uint8)100)});
            runBlock();
            runBlock ({juce::MidiMessage::noteOff (1, note)});
            for (int rest = 0; rest < 6; ++rest)
                runBlock();
        }
    }

    tsr::ui::NoteGrid& grid() { return editor->getSeqPanel().getGrid(); }

    /** The note grid of the SEQ page at the beat on the lane of bank A. */
    juce::Point<float> gridPoint (int lane, double beat)
    {
        auto& g = grid();
        return {g.beatToX (beat), g.noteArea().getY() + ((float)lane + 0.5f) * g.laneHeight()};
    }

    /** A click on the note grid: a note on the lane of bank A at the beat. */
    void drawNote (int lane, double beat)
    {
        const auto at = gridPoint (lane, beat);
        grid().mouseDown (tsr::test::mouseAt (grid(), at));
        grid().mouseUp (tsr::test::mouseAt (grid(), at));
    }

    /** A note of the grid dragged from a beat to another, the button still down. */
    void dragNote (int lane, double from, double to)
    {
        const auto down = gridPoint (lane, from);
        grid().mouseDrag (
            tsr::test::mouseAt (grid(), gridPoint (lane, to), tsr::test::leftButton(), 1, down));
    }

    /** One mouse-wheel notch up over the grid at the beat on the lane. */
    void turnWheel (int lane, double beat)
    {
        grid().mouseWheelMove (tsr::test::mouseAt (grid(), gridPoint (lane, beat), {}),
                               tsr::test::wheel (0.5f));
    }

    /** A new processor whose patterns hold these notes (pattern, pad, start tick; a quarter
        beat each at velocity 100), its editor on the SEQ page. */
    struct Seed
    {
        int pattern, pad, start;
    };
    void openSeqPage (std::initializer_list<Seed> notes)
    {
        editor.reset();
        playing = false;
        processor = std::make_unique<tsr::TSRProcessor>();
        for (const auto& n : notes)
            patternAt (n.pattern).addEvent (n.pad, {n.start, 240, 100, false});
        showSeqPage();
    }

    /** The editor opened on the processor as it is, on the SEQ page. */
    void showSeqPage()
    {
        open();
        editor->showPage (2);
        machine.tick();
    }

    bool playing = false;
};

TEST_F (SeqUndoOtherLanes, UndoLeavesTheLanesTheStepDidNotChange)
{
    struct Case
    {
        const char* name;
        const char* stepName;
        int pattern; // where the step's lane and the other lane are read
        int own;
        int other;
        std::function<void()> step;
        std::function<void()> later;
    };
    const std::array<Case, 5> cases{{
        {"a note drawn on A02 while OVERDUB records A03", "Add note", 0, 1, 2,
         [this]
         {
             armOverdub (true);
             startPlaying();
             drawNote (1, 1.0);
         },
         [this] { playHits (2, 3); }},
        {"a take on A01, then a take on A03", "Record", 0, 0, 2,
         [this]
         {
             armOverdub (true);
             playHits (0, 2);
             armOverdub (false);
         },
         [this]
         {
             armOverdub (true);
             playHits (2, 3);
         }},
        {"Copy pattern 1 to 2, then OVERDUB on its A16", "Copy pattern", 1, 0, 15,
         [this] { editor->getSeqPanel().handlePatternMenuResult (0, 101); },
         [this]
         {
             processor->sequencerModel.selectPattern (1, true);
             armOverdub (true);
             playHits (15, 2);
         }},
        {"Clear pattern, then OVERDUB on A03", "Clear pattern", 0, 0, 2,
         [this]
         {
             editor->getSeqPanel().getClearAllKey().onClick();
             auto& overlay = editor->getAskOverlay();
             ASSERT_TRUE (overlay.isVisible());
             overlay.getKey (0).onClick(); // CLEAR
             tsr::test::runPostedMessages();
         },
         [this]
         {
             armOverdub (true);
             playHits (2, 2);
         }},
        {"Clear pad notes of A01, then OVERDUB on A03", "Clear pad notes", 0, 0, 2,
         [this] { editor->getSeqPanel().getClearPadKey().onClick(); },
         [this]
         {
             armOverdub (true);
             playHits (2, 2);
         }},
    }};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openSeqPage ({{0, 0, 1920}, {0, 7, 960}, {1, 4, 480}});

        const auto ownBefore = patternAt (c.pattern).laneWords (c.own);
        c.step();
        ASSERT_EQ (processor->getUndoManager().getUndoDescription(), juce::String (c.stepName));
        const auto ownAfter = patternAt (c.pattern).laneWords (c.own);
        ASSERT_NE (ownAfter, ownBefore);
        // An open window would hold what the engine records in a take of its own.
        editor.reset();
        c.later();
        showSeqPage();
        const auto otherLater = patternAt (c.pattern).laneWords (c.other);
        ASSERT_FALSE (otherLater.empty()) << "the engine recorded the other lane";
        const auto before = savedProject();

        pressCtrl ('z');
        EXPECT_EQ (patternAt (c.pattern).laneWords (c.own), ownBefore) << "the step went";
        EXPECT_EQ (patternAt (c.pattern).laneWords (c.other), otherLater) << "the recorded notes stay";
        pressCtrl ('y');
        EXPECT_TRUE (savedProject() == before) << "Ctrl+Y gives back the project";
        processor->releaseResources();
    }
}

// A grid gesture stays open while the pattern plays: a note dragged, the wheel turned over a
// note in a velocity run. Its step holds only the lanes the grid wrote, so the notes the engine
// records meanwhile on another lane of the same bank stay when the step is undone.
//
//   pattern 1   A08 |..X.....| (beat 1), dragged to beat 2 or its velocity raised twice
//   halfway     hits on A03 recorded by the engine through MIDI (OVERDUB armed, playing)
TEST_F (SeqUndoOtherLanes, AGridGestureLeavesWhatTheEngineRecordedMeanwhile)
{
    constexpr int own = 7, other = 2;
    struct Case
    {
        const char* name;
        const char* stepName;
        std::function<void()> begin, end;
    };
    const std::array<Case, 2> cases{{
        {"a note dragged", "Move notes",
         [this]
         {
             grid().mouseDown (tsr::test::mouseAt (grid(), gridPoint (own, 1.1)));
             dragNote (own, 1.1, 1.6);
         },
         [this]
         {
             dragNote (own, 1.1, 2.1);
             grid().mouseUp (tsr::test::mouseAt (grid(), gridPoint (own, 2.1), tsr::test::leftButton(), 1,
                                                 gridPoint (own, 1.1)));
         }},
        {"a velocity run", "Note velocity", [this] { turnWheel (own, 1.1); },
         [this]
         {
             turnWheel (own, 1.1);
             machine.advance (701.0); // the run rests
             grid().refresh();
         }},
    }};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openSeqPage ({{0, 0, 1920}, {0, own, 960}});
        armOverdub (true);
        startPlaying();

        const auto ownBefore = patternAt (0).laneWords (own);
        c.begin();
        ASSERT_NE (grid().openEditName(), juce::String()) << "the gesture is open";
        playHits (other, 3);
        const auto recorded = patternAt (0).laneWords (other);
        ASSERT_FALSE (recorded.empty()) << "the engine recorded the other lane";
        c.end();
        ASSERT_EQ (processor->getUndoManager().getUndoDescription(), juce::String (c.stepName));
        ASSERT_NE (patternAt (0).laneWords (own), ownBefore);
        ASSERT_EQ (patternAt (0).laneWords (other), recorded);

        pressCtrl ('z');
        EXPECT_EQ (patternAt (0).laneWords (own), ownBefore) << "the step went";
        EXPECT_EQ (patternAt (0).laneWords (other), recorded) << "the recorded notes stay";
        processor->releaseResources();
    }
}

} // namespace
