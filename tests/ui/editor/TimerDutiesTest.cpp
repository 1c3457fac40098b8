// The editor's tick on a live processor and a simulated engine (its atomics written by the
// test) with the fake clocks: bulk-assignment texts, the automatic bank, the sample-bank view
// held by Ctrl, the record take's undo step, the clip hold, and the LED walk.
#include "EditorTestSupport.h"

#include <array>
#include <functional>

namespace
{
using tsr::test::EditorFixture;

class TimerDutiesTest : public EditorFixture
{
protected:
    TimerDutiesTest() { open(); }

    tsr::SamplerEngine& engine() { return processor->samplerEngine; }
    void hitBank (int bank) { engine().bankHits[(size_t)bank].fetch_add (1); }
};

TEST_F (TimerDutiesTest, BulkAssignmentAnnouncesEachPadAndTheEnd)
{
    auto& mapping = processor->midiMapping;
    mapping.bulkLearnStart.store (0);
    struct Case
    {
        int next;
        bool done;
        const char* status;
    };
    const std::array<Case, 4> cases{{
        {0, false, "ASSIGN PADS IN BULK: hit the pad on your controller for pad A01  -  Esc stops"},
        {2, false,
         "ASSIGN PADS IN BULK: hit the pad on your controller for pad A03  (pads A01-A02 done)  -  Esc "
         "stops"},
        {-1, true, "ASSIGN PADS IN BULK: done - pads A01-A16 have their notes (MIDI mode shows them)."},
        {5, false,
         "ASSIGN PADS IN BULK: hit the pad on your controller for pad A06  (pads A01-A05 done)  -  Esc "
         "stops"},
    }};
    for (const auto& c : cases)
    {
        mapping.bulkLearnDone.store (c.done);
        mapping.bulkLearnPad.store (c.next);
        machine.tick();
        EXPECT_EQ (processor->getStatus().text, juce::String (c.status)) << c.next;
    }
    mapping.bulkLearnDone.store (false);
    mapping.bulkLearnPad.store (-1);
    machine.tick();
    EXPECT_EQ (processor->getStatus().text, "ASSIGN PADS IN BULK stopped.");

    // Only a change of the next pad speaks: another status line stays.
    processor->setStatus ("Something else.");
    machine.tick();
    EXPECT_EQ (processor->getStatus().text, "Something else.");
}

TEST_F (TimerDutiesTest, AutoBankFollowsTheOneBankHitWhileTheActiveOneRests)
{
    processor->padTable.setNumBanks (3);
    editor->selectPad (5); // A06: bank A active
    engine().playing.store (true);
    machine.advance (5000.0); // no mouse for well over 3 s

    hitBank (0);
    machine.tick();
    machine.advance (1000.0);
    hitBank (1);
    machine.tick(); // bank A was hit 1 s ago: stays
    EXPECT_EQ (processor->padTable.getActiveBank(), 0);

    machine.advance (300.0);
    hitBank (1);
    hitBank (2);
    machine.tick(); // two banks within 600 ms: stays
    EXPECT_EQ (processor->padTable.getActiveBank(), 0);

    machine.advance (700.0); // bank A hit 2 s ago, B and C 700 ms ago
    hitBank (1);
    machine.tick(); // only B within 600 ms: B, same position
    EXPECT_EQ (processor->padTable.getActiveBank(), 1);
    EXPECT_EQ (editor->selectedPad(), 16 + 5);
}

// Each condition of the automatic bank on its own: the one-bank hit after the active bank has
// rested for rest milliseconds, with one thing changed from the case that switches.
TEST_F (TimerDutiesTest, AutoBankSwitchesOnlyWhenEveryConditionHolds)
{
    processor->padTable.setNumBanks (3);
    struct Case
    {
        const char* name;
        double rest;
        bool switches;
        std::function<void()> change;
    };
    auto& e = *editor;
    const std::array<Case, 9> cases{{
        {"the active bank rested 1.6 s", 1600.0, true, [] {}},
        {"the active bank rested only 1.4 s", 1400.0, false, [] {}},
        {"\"autoBank\" off", 1600.0, false, [this] { settings().setProperty ("autoBank", false, nullptr); }},
        {"nothing plays", 1600.0, false, [this] { engine().playing.store (false); }},
        {"only the host plays", 1600.0, true,
         [this]
         {
             engine().playing.store (false);
             engine().hostPlaying.store (true);
         }},
        {"the sample banks are shown", 1600.0, false,
         [this, &e]
         {
             machine.focused = &e;
             machine.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
             machine.tick();
             machine.advance (120.0);
             machine.tick();
             ASSERT_TRUE (e.sampleBankMode());
         }},
        {"the sample editor is open", 1600.0, false, [&e] { e.getSampleEditor().setVisible (true); }},
        {"a question is open", 1600.0, false, [&e] { e.getAskOverlay().setVisible (true); }},
        {"two banks hit at once", 1600.0, false, [this] { hitBank (2); }},
    }};
    for (const auto& c : cases)
    {
        processor->padTable.setActiveBank (0);
        e.selectPad (5);
        settings().setProperty ("autoBank", true, nullptr);
        engine().playing.store (true);
        engine().hostPlaying.store (false);
        e.getSampleEditor().setVisible (false);
        e.getAskOverlay().setVisible (false);
        machine.modifiers = {};
        machine.tick();
        machine.advance (5000.0); // no mouse for well over 3 s, every earlier hit long gone

        hitBank (0);
        machine.tick();
        c.change();
        machine.advance (c.rest);
        hitBank (1);
        machine.tick();
        EXPECT_EQ (processor->padTable.getActiveBank(), c.switches ? 1 : 0) << c.name;
        EXPECT_EQ (e.selectedPad(), c.switches ? 16 + 5 : 5) << c.name;
    }
}

TEST_F (TimerDutiesTest, CtrlHeldShowsTheSampleBanksAfter120Milliseconds)
{
    machine.focused = editor.get();
    machine.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    machine.tick();
    machine.advance (100.0);
    machine.tick();
    EXPECT_FALSE (editor->sampleBankMode());
    machine.advance (20.0);
    machine.tick();
    EXPECT_TRUE (editor->sampleBankMode());

    machine.modifiers = {};
    machine.tick();
    EXPECT_FALSE (editor->sampleBankMode());

    // Ctrl used for something else (a wheel on the notes) never shows them until released.
    machine.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    machine.tick();
    editor->markCtrlUsed();
    machine.advance (500.0);
    machine.tick();
    EXPECT_FALSE (editor->sampleBankMode());
    machine.modifiers = {};
    machine.tick();
    machine.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    machine.tick();
    machine.advance (120.0);
    machine.tick();
    EXPECT_TRUE (editor->sampleBankMode());
}

TEST_F (TimerDutiesTest, RecordArmedAndDisarmedWithoutNotesLeavesNoUndoStep)
{
    auto& undo = processor->getUndoManager();
    undo.clearUndoHistory();
    editor->armRecording (false, true);
    machine.tick();
    machine.tick();
    editor->armRecording (false, false);
    machine.tick();
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (TimerDutiesTest, NotesRecordedBeforeTheFirstTickGoWithTheUndoOfRecord)
{
    // The audio thread may record a note in the very block after REC was armed, before the
    // editor's next tick: the take's undo must still take it away.
    auto& undo = processor->getUndoManager();
    undo.clearUndoHistory();
    editor->armRecording (false, true);
    auto* pattern = processor->sequencerModel.currentPattern();
    ASSERT_NE (pattern, nullptr);
    pattern->addEvent (3, {0, 240, 100, false});
    machine.tick();
    pattern->addEvent (3, {960, 240, 100, false});
    machine.tick();
    editor->armRecording (false, false);
    machine.tick();

    ASSERT_TRUE (undo.canUndo());
    EXPECT_EQ (undo.getUndoDescription(), "Record");
    undo.undo();
    EXPECT_FALSE (pattern->laneHasEvents (3));
}

TEST_F (TimerDutiesTest, ClipFlagIsHeldForAboutOneAndAHalfSeconds)
{
    engine().clipped.store (true);
    machine.tick();
    machine.advance (1500.0);
    machine.tick();
    EXPECT_TRUE (engine().clipped.load());
    machine.advance (33.0);
    machine.tick();
    EXPECT_FALSE (engine().clipped.load());

    // Clipping again starts a new hold.
    engine().clipped.store (true);
    machine.tick();
    machine.advance (1000.0);
    machine.tick();
    EXPECT_TRUE (engine().clipped.load());

    // The clip time is shared by every editor of the process; one left by an editor on a clock
    // further on (each test's machine starts its clock anew) does not stretch the next hold.
    engine().clipped.store (false);
    machine.highResolution -= 20000.0;
    engine().clipped.store (true);
    machine.tick();
    machine.advance (1533.0);
    machine.tick();
    EXPECT_FALSE (engine().clipped.load());
}

TEST_F (TimerDutiesTest, LedWalkRepaintsOnlyKeysWhoseStateChanged)
{
    auto& keys = editor->getKeysKey();
    auto& lcd = editor->getLcdKey();
    // The KEYS LED shows the "keyboard" setting, the LCD LED the screen theme.
    settings().setProperty ("keyboard", false, nullptr);
    lcd.setToggleState (false, juce::dontSendNotification);
    auto& keysCount = tsr::test::RepaintCounter::attach (keys);
    auto& lcdCount = tsr::test::RepaintCounter::attach (lcd);
    machine.tick();
    EXPECT_EQ (keysCount.wholeCount(), 0);

    settings().setProperty ("keyboard", true, nullptr);
    const int before = keysCount.wholeCount();
    machine.tick();
    EXPECT_EQ (keysCount.wholeCount(), before + 1); // lit now, dark when last painted
    EXPECT_EQ (lcdCount.wholeCount(), 0);
}

} // namespace
