// The sequencer panel's pattern controls: PATTERN wraps and queues while running, the pattern
// menu copies with one undo step, BARS clamps and fits, CLEAR PAD and CLEAR ALL, and the
// readout.

#include "SeqTestSupport.h"

#include <array>

namespace tsr::test
{
namespace
{

using SeqPanelPattern = SeqFixture;

// Presses 2 pixels inside the left or right edge, so the step is the same at any stepper width.
// Only the sign of direction counts: each call is one step.
void stepPattern (ui::SeqPanel& panel, int direction)
{
    auto& s = panel.getPatternStepper();
    s.mouseDown (mouseAt (s, {direction < 0 ? 2.0f : (float)s.getWidth() - 2.0f, 30.0f}));
}

TEST_F (SeqPanelPattern, PatternWrapsBothWays)
{
    auto& model = processor.sequencerModel;
    stepPattern (panel, -1);
    // The model counts patterns from 0 and the stepper shows them from 1, so a step down from 0
    // lands on 15, shown as 16.
    EXPECT_EQ (model.current.load(), 15);
    EXPECT_EQ (panel.getPatternStepper().getShownValue(), "16");
    EXPECT_EQ (status(), "PATTERN 16: empty - record or draw into it.");
    stepPattern (panel, 1);
    EXPECT_EQ (model.current.load(), 0);
    EXPECT_EQ (panel.getPatternStepper().getShownValue(), "01");
    // No audio block runs in this test, so nothing takes the commands out and both are still
    // waiting.
    EXPECT_EQ (processor.samplerEngine.numCommandsWaiting(), 2) << "a rewind each";
    EXPECT_TRUE (undoSteps().isEmpty());
}

TEST_F (SeqPanelPattern, TwoQuickStepsWhileRunningQueue)
{
    auto& model = processor.sequencerModel;
    model.selectPattern (2, true);
    // A note in the target pattern makes the status give its length; an empty one would be
    // reported as empty.
    model.getPattern (4).addEvent (0, {0, 240, 100, false});
    // Only the flag is set and no block is processed, so no bar line is ever reached and the
    // choice stays queued.
    processor.samplerEngine.playing.store (true);
    stepPattern (panel, 1);
    stepPattern (panel, 1);
    EXPECT_EQ (model.current.load(), 2);
    // The second step counts on from the queued pattern, 2 to 3 to 4. Counted from the current
    // one, it would queue 3 again.
    EXPECT_EQ (model.pending.load(), 4);
    EXPECT_EQ (panel.getPatternStepper().getShownValue(), "05");
    EXPECT_EQ (status(), "PATTERN 5 (1 bar) starts at the next bar line.");
    EXPECT_EQ (processor.samplerEngine.numCommandsWaiting(), 0);

    // It blinks at 300 ms while queued.
    machine.system = 300 * 10;
    // The highlight follows the clock in phases of 300 ms: 3000 / 300 = 10 is even and lit, 3300 /
    // 300 = 11 is odd and dark.
    panel.getPatternStepper().refreshValue();
    EXPECT_TRUE (panel.getPatternStepper().isShownLit());
    machine.system = 300 * 11;
    panel.getPatternStepper().refreshValue();
    EXPECT_FALSE (panel.getPatternStepper().isShownLit());
}

TEST_F (SeqPanelPattern, CopyingAPatternIsOneUndoStep)
{
    auto& model = processor.sequencerModel;
    add (0, 0);
    add (20, 960);
    pattern().bars.store (3);
    model.getPattern (4).addEvent (5, {480, 240, 90, false});
    // The first argument is the pattern the menu was opened for, the second the chosen item: 100
    // plus the target's index, so 104 copies onto index 4.
    panel.handlePatternMenuResult (0, 104);
    auto& copy = model.getPattern (4);
    EXPECT_EQ (copy.bars.load(), 3);
    EXPECT_EQ (copy.laneEvents (0).size(), 1u);
    EXPECT_EQ (copy.laneEvents (20).size(), 1u);
    EXPECT_FALSE (copy.laneHasEvents (5)) << "its own notes are replaced";
    EXPECT_EQ (status(), "Pattern 1 copied to pattern 5 (Ctrl+Z undoes).");
    EXPECT_EQ (undoSteps(), juce::StringArray ("Copy pattern"));
    // A single undo must bring back all that the copy replaced: the target's bar count as well as
    // its own notes.
    processor.getUndoManager().undo();
    EXPECT_EQ (copy.bars.load(), 1);
    EXPECT_TRUE (copy.laneHasEvents (5));
    EXPECT_FALSE (copy.laneHasEvents (0));
}

TEST_F (SeqPanelPattern, ThePatternMenuListsEveryPattern)
{
    auto& model = processor.sequencerModel;
    add (0, 0);
    model.getPattern (2).addEvent (0, {0, 240, 100, false});
    model.getPattern (2).bars.store (2);
    const auto menu = ui::buildPatternMenu (model, 0);
    juce::StringArray texts;
    // The true sends the iterator into submenus, so the copy targets are listed too, and their
    // parent row has ID 0. A pattern's index plus 1 selects it and plus 100 copies to it: index 2
    // is both 3 and 102.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (!it.getItem().isSeparator)
            texts.add (juce::String (it.getItem().itemID) + (it.getItem().isTicked ? "* " : " ") +
                       it.getItem().text);
    EXPECT_EQ (texts[0], "1* Pattern 1   1 bars");
    EXPECT_EQ (texts[1], "2 Pattern 2   empty");
    EXPECT_EQ (texts[2], "3 Pattern 3   2 bars");
    EXPECT_TRUE (texts.contains ("0 Copy pattern 1 to"));
    EXPECT_TRUE (texts.contains ("102 Pattern 3   (replaces its notes)"));
    EXPECT_TRUE (texts.contains ("101 Pattern 2"));
    // The source pattern is left out of its own copy targets.
    EXPECT_FALSE (texts.contains ("100 Pattern 1"));
    EXPECT_EQ (texts[texts.size() - 1], "200 Clear pattern 1");
}

TEST_F (SeqPanelPattern, BarsClampAndFit)
{
    auto& bars = panel.getBarsStepper();
    bars.mouseDown (mouseAt (bars, {2.0f, 30.0f}));
    EXPECT_EQ (pattern().bars.load(), 1);
    pattern().bars.store (999);
    bars.mouseDown (mouseAt (bars, {60.0f, 30.0f}));
    EXPECT_EQ (pattern().bars.load(), 999);

    struct Case
    {
        int lastStart;
        double beatsPerBar;
        int fit;
    };
    // The fit is the bar in which the last note starts, kept within 1 to 999; -1 stands for an
    // empty pattern. At 960 ticks a beat, 3840 / (4 * 960) = 1 starts bar 2, while 3839 is still
    // in bar 1. In 3.5 beats a bar is 3360 ticks, so 3360 gives 2. For 0 beats, the expected 2 is
    // what bars of 4 beats give.
    constexpr std::array cases{Case{-1, 4.0, 1},   Case{3840, 4.0, 2},      Case{3839, 4.0, 1},
                               Case{2880, 3.0, 2}, Case{4194303, 4.0, 999}, Case{3360, 3.5, 2},
                               Case{7679, 0.0, 2}};
    for (const auto& c : cases)
    {
        PatternStore store;
        if (c.lastStart >= 0)
        {
            // This note starts at 0 but lasts 10000 ticks, into the third bar of 4 beats. The
            // cases that expect 1 or 2 show that only starts count, not ends.
            store.addEvent (7, {0, 10000, 100, false});
            store.addEvent (300, {c.lastStart, 1, 100, false});
        }
        EXPECT_EQ (ui::fitBars (&store, c.beatsPerBar), c.fit) << c.lastStart;
    }

    add (3, 3840);
    pattern().bars.store (1);
    // Item 1000 applies the fit handed in as the first argument. Any other item used here is the
    // bar count itself, so the next call takes 64 and ignores the fit of 2.
    panel.handleBarsMenuResult (ui::fitBars (&pattern(), 4.0), 1000);
    EXPECT_EQ (pattern().bars.load(), 2);
    panel.handleBarsMenuResult (2, 64);
    EXPECT_EQ (pattern().bars.load(), 64);
    EXPECT_TRUE (undoSteps().isEmpty()) << "lengths are no undo steps";

    // The false greys out the fit row, which the text below marks with "- "; "*" marks the ticked
    // length.
    const auto menu = ui::buildBarsMenu (1, 1, false);
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (!it.getItem().isSeparator)
            texts.add (juce::String (it.getItem().itemID) + (it.getItem().isEnabled ? " " : "- ") +
                       (it.getItem().isTicked ? "*" : "") + it.getItem().text);
    EXPECT_EQ (texts.joinIntoString ("|"), "1 *1 bar|2 2 bars|4 4 bars|8 8 bars|16 16 bars|32 32 bars|64 64 "
                                           "bars|1000- Fit to the notes (1 bar)");
}

TEST_F (SeqPanelPattern, ClearAllActsOnThePatternAskedAbout)
{
    auto& model = processor.sequencerModel;
    add (0, 0);
    add (100, 960);
    pattern().bars.store (4);
    panel.getClearAllKey().onClick();
    ASSERT_EQ (services.questions.size(), 1u);
    const auto& q = services.questions[0];
    EXPECT_EQ (q.title, "CLEAR PATTERN 1?");
    EXPECT_EQ (
        q.message,
        "Remove every note of every pad in pattern 1? The other patterns stay. Ctrl+Z brings them back.");
    EXPECT_EQ (q.choices, juce::StringArray ({"CLEAR", "CANCEL"}));
    // The answer is an index into the choices: 0 is CLEAR and 1 is CANCEL.
    q.answer (1);
    EXPECT_TRUE (model.getPattern (0).hasEvents()) << "CANCEL";

    // Another pattern is selected while the question is open. The answer must still clear pattern
    // 1, which the question named, and not the one now current.
    model.selectPattern (6, true);
    q.answer (0);
    EXPECT_FALSE (model.getPattern (0).hasEvents());
    EXPECT_EQ (model.getPattern (0).bars.load(), 4) << "its bars stay";
    EXPECT_EQ (undoSteps(), juce::StringArray ("Clear pattern"));
    processor.getUndoManager().undo();
    EXPECT_TRUE (model.getPattern (0).laneHasEvents (100));
}

TEST_F (SeqPanelPattern, ClearPadClearsTheSelectedPadOnly)
{
    add (0, 0);
    add (1, 0);
    services.selected = 1;
    panel.getClearPadKey().onClick();
    EXPECT_FALSE (pattern().laneHasEvents (1));
    EXPECT_TRUE (pattern().laneHasEvents (0));
    EXPECT_EQ (undoSteps(), juce::StringArray ("Clear pad notes"));
    panel.getClearPadKey().onClick();
    EXPECT_EQ (undoSteps().size(), 1) << "nothing to clear, no step";
}

TEST_F (SeqPanelPattern, TheReadoutText)
{
    struct Case
    {
        bool large, host;
        double bpm;
        bool running;
        double position, beatsPerBar;
        int bars;
        const char* text;
    };
    // Bar and beat both count from 1: position 9 in bars of 4 is 2 whole bars and 1 beat, so 3.2.
    // When stopped or at a negative position a dash stands in for both. The bar may exceed the
    // pattern's count, as 7.25 / 3.5 gives bar 3 of 2. A bar of 0.1 beats is not taken as given:
    // bar 3 at 0.6 needs one longer than 0.2.
    constexpr std::array cases{
        Case{false, false, 120.0, false, 5.0, 4.0, 4, "-/4"},
        Case{false, false, 120.0, true, 9.0, 4.0, 4, "3.2/4"},
        Case{true, false, 120.0, true, 9.0, 4.0, 4, "INT 120.0 3.2/4"},
        Case{true, true, 98.46, false, 0.0, 4.0, 1, "HOST 98.5 -/1"},
        Case{false, false, 120.0, true, -1.0, 4.0, 2, "-/2"},
        Case{false, false, 120.0, true, 0.0, 3.0, 2, "1.1/2"},
        Case{false, false, 120.0, true, 7.25, 3.5, 2, "3.1/2"},
        Case{false, false, 120.0, true, 0.6, 0.1, 2, "3.1/2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::seqReadoutText (c.large, c.host, c.bpm, c.running, c.position, c.beatsPerBar, c.bars),
                   juce::String (c.text))
            << c.text;

    // The panel shows it and repaints only its box.
    processor.samplerEngine.playing.store (true);
    processor.sequencerModel.loopPosition.store (5.0);
    panel.refresh();
    EXPECT_EQ (panel.getReadoutText(), "2.2/1");
}

TEST_F (SeqPanelPattern, GridVelocitySnapAndRecQFollowTheModel)
{
    auto& model = processor.sequencerModel;
    panel.getGridStepper().setIndex (4, juce::sendNotification);
    EXPECT_EQ (model.division.load(), 4);
    // The other direction: a value stored in the model reaches the stepper only with the refresh.
    model.division.store (1);
    panel.refresh();
    EXPECT_EQ (panel.getGridStepper().getIndex(), 1);

    model.recQuantize.store (true);
    panel.refresh();
    EXPECT_TRUE (panel.getRecQuantizeKey().getToggleState());
    // A real click flips the toggle and then calls onClick. Both are done by hand here, the flip
    // silently, because the handler reads the new state.
    panel.getRecQuantizeKey().setToggleState (false, juce::dontSendNotification);
    panel.getRecQuantizeKey().onClick();
    EXPECT_FALSE (model.recQuantize.load());

    EXPECT_TRUE (grid.snap);
    EXPECT_TRUE (panel.getSnapKey().isLedLit());
    panel.getSnapKey().setToggleState (false, juce::dontSendNotification);
    panel.getSnapKey().onClick();
    EXPECT_FALSE (grid.snap);

    // VEL: new notes, and the selected ones as one step.
    const int slot = add (0, 0);
    grid.addToSelection (0, slot);
    panel.refresh();
    EXPECT_EQ (panel.getQuantizeKey().getCapText(), "QUANTIZE 1");
    // The synchronous notification runs the knob's handler before the checks below.
    panel.getVelocityKnob().getSlider().setValue (77.0, juce::sendNotificationSync);
    EXPECT_EQ (grid.newVelocity, 77);
    EXPECT_EQ (panel.getVelocityKnob().getValueText(), "77");
    EXPECT_EQ (noteAt (0, slot).velocity, 77);
    // The velocity change stays open as one gesture until endEdit, which closes it into a single
    // undo step however often the knob moved.
    grid.endEdit();
    EXPECT_EQ (undoSteps(), juce::StringArray ("Note velocity"));

    panel.getEditorKey().onClick();
    EXPECT_TRUE (services.calls.contains ("showSeqEditor true"));
}

} // namespace
} // namespace tsr::test
