// The note grid's commands and keys: duplicate's offsets, quantize's count, nudges, select
// all, delete, mute, and which keys the grid leaves to the editor.

#include "SeqTestSupport.h"

#include <array>

namespace tsr::test
{
namespace
{

using NoteGridCommands = SeqFixture;

// The copies move by the span from the first start to the last end, rounded up so that they land
// on a musical boundary. Notes at 0 to 480 and 960 to 1440 span 1440 ticks; that already is six
// steps of 240, yet the offset is 1920, two whole beats. Spans of 60 and 100 ticks both give one
// step of 240.
TEST_F (NoteGridCommands, DuplicateMovesCopiesByTheSelectionsSpan)
{
    struct Case
    {
        const char* name;
        std::array<std::pair<int, int>, 2> notes; // start, length; length 0: no note
        int offset;
        const char* status;
    };
    // The status gives the offset in the position format, which counts from one: 1920 ticks read
    // 1.3.1, and 240 ticks read 1.1.2. In the last case the copy would start at 3840, the first
    // tick after a one-bar pattern, so it is left out and counted in the brackets.
    const std::array cases{
        Case{"1.5 beats", {{{0, 480}, {960, 480}}}, 1920, "2 notes duplicated 1.3.1 later."},
        Case{"100 ticks", {{{0, 50}, {50, 50}}}, 240, "2 notes duplicated 1.1.2 later."},
        Case{"one short note", {{{120, 60}, {0, 0}}}, 240, "1 notes duplicated 1.1.2 later."},
        Case{"a bar",
             {{{0, 3840}, {0, 0}}},
             3840,
             "0 notes duplicated 2.1.1 later (1 would start after the end of the pattern)."},
    };
    for (const auto& c : cases)
    {
        pattern().clearLane (0);
        grid.selection.clear();
        std::vector<int> starts;
        for (const auto& [start, length] : c.notes)
            if (length > 0)
            {
                grid.addToSelection (0, add (0, start, length));
                starts.push_back (start);
            }
        grid.duplicateSelected();
        EXPECT_EQ (status(), c.status) << c.name;
        // Each original is looked up at its own start plus the shared offset, so the spacing
        // inside the group is checked too: starts 0 and 960 must reappear at 1920 and 2880. A copy
        // that would start at 3840 or later must be absent.
        for (int start : starts)
        {
            int copies = 0;
            for (const auto& [s, l] : lane (0))
                copies += s == start + c.offset ? 1 : 0;
            EXPECT_EQ (copies, start + c.offset < 3840 ? 1 : 0) << c.name;
        }
    }
}

// Of the starts 0, 250, 480 and 3830 only two are off the grid: 250 goes to 240, and 3830 would
// round to 3840, where no note may start, so it takes 3600. Notes already in place count in the
// total of four but not among the moved ones.
TEST_F (NoteGridCommands, QuantizeCountsOnlyTheNotesItMoved)
{
    add (0, 0);
    add (0, 250);
    add (1, 480);
    add (2, 3830); // rounds to the end: goes to the last step instead
    grid.quantize();
    EXPECT_EQ (status(), "QUANTIZE: 2 of 4 notes moved onto the 1/16 grid (Ctrl+Z undoes).");
    EXPECT_EQ (lane (0), (std::vector<std::pair<int, int>>{{0, 240}, {240, 240}}));
    EXPECT_EQ (lane (2), (std::vector<std::pair<int, int>>{{3600, 240}}));
    EXPECT_EQ (undoSteps(), juce::StringArray ("Quantize"));
    grid.quantize();
    EXPECT_EQ (status(), "QUANTIZE: 0 of 4 notes moved onto the 1/16 grid (Ctrl+Z undoes).");
    EXPECT_EQ (undoSteps().size(), 1) << "nothing changed, no step";
    // With the three lanes in use emptied the bank holds no note, which has a message of its own
    // instead of a count of 0 of 0.
    for (int l = 0; l < 3; ++l)
        pattern().clearLane (l);
    grid.quantize();
    EXPECT_EQ (status(), "No notes to quantize in this bank.");
}

// The return value of keyPressed decides whether the editor still sees the key. Esc and the plain
// arrows are taken only while notes are selected, whereas Delete, Ctrl+A and Ctrl+D are taken even
// without a selection, so they never reach the editor from here. Arrows with Ctrl, and Space, are
// passed on even with a selection.
TEST_F (NoteGridCommands, KeysTheGridUsesAndThoseItLeaves)
{
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool selected, used;
    };
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const std::array cases{
        Case{"Esc with a selection", juce::KeyPress (juce::KeyPress::escapeKey), true, true},
        Case{"Esc without", juce::KeyPress (juce::KeyPress::escapeKey), false, false},
        Case{"Ctrl+Esc without", juce::KeyPress (juce::KeyPress::escapeKey, ctrl, 0), false, false},
        Case{"Left without", juce::KeyPress (juce::KeyPress::leftKey), false, false},
        Case{"Ctrl+Left with", juce::KeyPress (juce::KeyPress::leftKey, ctrl, 0), true, false},
        Case{"Right with", juce::KeyPress (juce::KeyPress::rightKey), true, true},
        Case{"Down with", juce::KeyPress (juce::KeyPress::downKey), true, true},
        Case{"Delete without", juce::KeyPress (juce::KeyPress::deleteKey), false, true},
        Case{"Ctrl+A", juce::KeyPress ('a', ctrl, 0), false, true},
        Case{"Ctrl+D", juce::KeyPress ('d', ctrl, 0), false, true},
        Case{"Space", juce::KeyPress (juce::KeyPress::spaceKey), true, false},
    };
    for (const auto& c : cases)
    {
        pattern().clearLane (0);
        grid.selection.clear();
        // The note is there in the unselected cases as well, so they test an empty selection and
        // not an empty lane.
        const int slot = add (0, 960);
        if (c.selected)
            grid.addToSelection (0, slot);
        EXPECT_EQ (grid.keyPressed (c.key), c.used) << c.name;
    }
}

// Right adds a step of 240 and Alt+Left takes off 60, so the start runs 960, 1200, 1140. Down then
// changes only the lane, from 3 to 4. Each key press is an undo step of its own; successive nudges
// are not merged.
TEST_F (NoteGridCommands, ArrowsNudgeBySteps)
{
    const int slot = add (3, 960);
    grid.addToSelection (3, slot);
    grid.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    grid.keyPressed (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::altModifier, 0));
    grid.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_TRUE (lane (3).empty());
    EXPECT_EQ (lane (4), (std::vector<std::pair<int, int>>{{1140, 240}}));
    EXPECT_EQ (undoSteps(), juce::StringArray ({"Nudge notes", "Nudge notes", "Nudge notes"}));
    EXPECT_EQ (grid.selection.size(), 1u) << "the nudged note stays selected";
    EXPECT_EQ (grid.selection[0].pad, 4);
}

// The bank shown covers lanes 0 to 15, so the note on lane 16 must survive both the selection and
// the deletion. The notes placed by add leave no undo step, which is why the list at the end holds
// just the three commands, newest first.
TEST_F (NoteGridCommands, SelectAllDeleteAndMute)
{
    grid.selectAll();
    EXPECT_EQ (status(), "This bank has no notes yet.");
    add (0, 0);
    add (7, 480);
    add (16, 0); // bank B: not this bank
    grid.selectAll();
    EXPECT_EQ (status(), "2 notes selected.");
    grid.toggleMuteSelected();
    EXPECT_TRUE (noteAt (0, 0).muted);
    EXPECT_EQ (status(), "2 notes muted (they stay, silent).");
    // The second call finds both selected notes muted and therefore unmutes them; the selection
    // has to outlast the first call for this to work.
    grid.toggleMuteSelected();
    EXPECT_EQ (status(), "2 notes play again.");
    grid.deleteSelected();
    EXPECT_EQ (status(), "2 notes deleted (Ctrl+Z brings them back).");
    EXPECT_TRUE (lane (0).empty());
    EXPECT_EQ (lane (16).size(), 1u);
    EXPECT_EQ (undoSteps(), juce::StringArray ({"Delete notes", "Unmute notes", "Mute notes"}));
}

TEST_F (NoteGridCommands, TheMenusListWhatTheyDo)
{
    const int slot = add (0, 1020, 240, 90);
    auto menu = grid.buildNoteMenu (0, slot);
    juce::StringArray texts;
    // The iterator also descends into the velocity submenu, so its entries follow their parent in
    // one flat list. The heading and the submenu's parent carry the id 0, which is no command, and
    // a star marks the ticked entry.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (!it.getItem().isSeparator)
            texts.add (juce::String (it.getItem().itemID) + (it.getItem().isTicked ? "* " : " ") +
                       it.getItem().text);
    EXPECT_EQ (
        texts.joinIntoString ("|"),
        "0 NOTE A01  AT 1.2.1 +60|1 Mute|0 Velocity|1127 127|1110 110|1100 100|1090* 90|1080 80|1064 64|"
        "1048 48|1032 32|2 Quantize (onto the 1/16 grid)|3 Duplicate after it (Ctrl+D)|"
        "4 Delete (Del, or a double-click)");

    grid.addToSelection (0, slot);
    // Velocity entries use 1000 plus the velocity as their id, so 1064 sets 64. The result acts on
    // the selection, hence the note is selected first.
    grid.handleNoteMenuResult (1064);
    EXPECT_EQ (noteAt (0, slot).velocity, 64);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Note velocity")) << "closed at once";

    // Lane 5 holds no notes, so its clear entry is listed but disabled, shown by the minus after
    // the id. The same entry is then chosen for lane 0, which does hold a note.
    auto empty = grid.buildEmptyMenu (5);
    texts.clear();
    for (juce::PopupMenu::MenuItemIterator it (empty, true); it.next();)
        if (!it.getItem().isSeparator)
            texts.add (juce::String (it.getItem().itemID) + (it.getItem().isEnabled ? " " : "- ") +
                       it.getItem().text);
    EXPECT_EQ (texts.joinIntoString ("|"),
               "1 Select every note of this bank (Ctrl+A)|2 Quantize every note of this "
               "bank|3 Show the whole pattern|4- Clear the notes of A06");
    grid.handleEmptyMenuResult (0, 4);
    EXPECT_TRUE (lane (0).empty());
    EXPECT_EQ (undoSteps()[0], "Clear pad notes");
}

} // namespace
} // namespace tsr::test
