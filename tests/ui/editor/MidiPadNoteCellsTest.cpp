// The PAD NOTES cells of the MIDI page: right-click restores a pad's default note (none for a
// pad above note 127), the wheel steps a note by the sign of its vertical movement, and giving
// a pad another pad's note swaps the two.

#include "MidiProjectSupport.h"
#include "ui/panels/MidiPanel.h"

#include <array>

namespace tsr::test
{
namespace
{
// The fixture type carries the suite's name and adds nothing; the panel, processor and status text
// that the tests use come from PageFixture.
struct MidiPadNoteCells : PageFixture<ui::MidiPanel>
{
};

// Builds a single, undragged click without a real mouse. The panel is both event component and
// originator, so the position is read in the panel's own coordinates.
juce::MouseEvent pressAt (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods)
{
    return {juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
            &c, &c, juce::Time(), at.toFloat(), juce::Time(), 1, false};
}

// Calls the handler directly with both deltas, so a test can send a purely sideways turn as well
// as a vertical one.
void wheel (ui::MidiPanel& panel, int cell, float deltaX, float deltaY)
{
    juce::MouseWheelDetails details{deltaX, deltaY, false, false, false};
    panel.mouseWheelMove (pressAt (panel, panel.cellBounds (cell).getCentre(), {}), details);
}

void rightClick (ui::MidiPanel& panel, int cell)
{
    panel.mouseDown (
        pressAt (panel, panel.cellBounds (cell).getCentre(), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
}

struct MidiCells : MidiPadNoteCells
{
    // A new component has no size, so the bounds are set before a test asks for the centre of a
    // cell.
    void SetUp() override { panel->setBounds (0, 0, 844, 260); }
    // Takes the absolute pad index (bank * 16 + cell), not the cell on screen.
    int note (int pad) const { return processor.midiMapping.padNotes[(size_t)pad].load(); }
};
} // namespace

TEST_F (MidiCells, CellsStandLikeThePadGridWithPadOneBottomLeft)
{
    // Cells 0 and 12 share a column and y grows downwards, so the larger y puts pad one at the
    // bottom.
    EXPECT_GT (panel->cellBounds (0).getY(), panel->cellBounds (12).getY());
    EXPECT_EQ (panel->cellBounds (0).getX(), panel->cellBounds (12).getX());
    EXPECT_LT (panel->cellBounds (0).getX(), panel->cellBounds (3).getX());
    // cellAt has to undo cellBounds, because the mouse handlers get a position and need the cell.
    EXPECT_EQ (panel->cellAt (panel->cellBounds (5).getCentre()), 5);
}

TEST_F (MidiCells, RightClickRestoresTheDefaultNote)
{
    // The default is 36 plus the pad index: bank 0, cell 15 gives 51, and bank 5, cell 10 is pad
    // 90 and gives 126. A before of -1 shows that a pad without a note gets its default back.
    struct Case
    {
        int bank, cell, before, after;
    };
    // Pad 91 (F12) has note 127; pad 92 (F13) would need 128: it has none by default.
    constexpr std::array cases{Case{0, 0, 70, 36}, Case{0, 15, -1, 51}, Case{5, 11, 40, 127}, Case{5, 12, 60, -1},
                               Case{5, 10, -1, 126}};
    for (const auto& c : cases)
    {
        // Bank index 5 needs at least six banks, so the count is raised before the bank is made
        // active.
        processor.padTable.setNumBanks (8);
        processor.padTable.setActiveBank (c.bank);
        const int pad = c.bank * 16 + c.cell;
        // Storing straight into the table changes this one pad and leaves the others' notes alone.
        processor.midiMapping.padNotes[(size_t)pad].store (c.before);
        rightClick (*panel, c.cell);
        EXPECT_EQ (note (pad), c.after) << "pad " << pad;
    }
}

// Up raises the note; any other movement, down or sideways alone, lowers it.
TEST_F (MidiCells, WheelUpRaisesAndAnyOtherMovementLowers)
{
    struct Case
    {
        int before;
        float deltaX, deltaY;
        int after;
    };
    // The range runs from -1 (no note) to 127 and stops at both ends: -1 goes up to 0, 0 goes down
    // to -1, 127 stays. With both deltas zero the note stays at 40.
    constexpr std::array cases{Case{40, 0.0f, 0.2f, 41}, Case{40, 0.0f, -0.2f, 39},
                               Case{-1, 0.0f, 0.2f, 0},  Case{-1, 0.0f, -0.2f, -1},
                               Case{0, 0.0f, -0.2f, -1}, Case{127, 0.0f, 0.2f, 127},
                               Case{40, 0.3f, 0.0f, 39}, Case{40, -0.3f, 0.0f, 39},
                               Case{-1, 0.3f, 0.0f, -1}, Case{40, 0.0f, 0.0f, 40}};
    for (const auto& c : cases)
    {
        // Back to the default notes, so a note moved in one case cannot affect the next.
        processor.midiMapping.reset();
        processor.midiMapping.setPadNote (2, c.before);
        wheel (*panel, 2, c.deltaX, c.deltaY);
        EXPECT_EQ (note (2), c.after) << c.before << " by " << c.deltaX << ", " << c.deltaY;
    }
}

TEST_F (MidiCells, TakingAnotherPadsNoteSwapsThem)
{
    // A02 takes A05's note 40 by the wheel from 39; A05 receives A02's old note.
    processor.midiMapping.setPadNote (1, 39);
    // A05 is pad index 4 and still has its default, 36 + 4 = 40, one step above A02.
    EXPECT_EQ (note (4), 40);
    wheel (*panel, 1, 0.0f, 0.3f);
    EXPECT_EQ (note (1), 40);
    EXPECT_EQ (note (4), 39);
}

TEST_F (MidiCells, ALeftClickStartsThePadNoteLearnAndSaysSo)
{
    processor.padTable.setActiveBank (1);
    // A binding learn is armed first, to show that starting a pad-note learn ends it: one learn
    // waits at a time.
    processor.midiMapping.startBindingLearn ({MidiMapping::TargetKind::action, 1, 0}, MidiMapping::Mode::absolute);
    panel->mouseDown (pressAt (*panel, panel->cellBounds (2).getCentre(),
                               juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    // Cell 2 of bank 1 is pad 1 * 16 + 2 = 18, shown as B03.
    EXPECT_EQ (processor.midiMapping.padLearnPad.load(), 18);
    EXPECT_FALSE (processor.midiMapping.bindingLearnArmed.load());
    EXPECT_EQ (status(), "Play the MIDI note for pad B03 (wheel = change, right-click = default).");
}

TEST_F (MidiCells, ChannelChoosesBankShowsBankAWhateverBankIsActive)
{
    processor.padTable.setNumBanks (4);
    processor.padTable.setActiveBank (2);
    // Cell 3 in bank 2 is pad 2 * 16 + 3 = 35. With CH = BANK on, the same cell stands for pad 3,
    // and index 16, past the last cell, gives -1.
    EXPECT_EQ (panel->cellPad (3), 35);
    click (panel->channelBankKey);
    EXPECT_TRUE (processor.midiMapping.channelSelectsBank.load());
    EXPECT_EQ (panel->cellPad (3), 3);
    EXPECT_EQ (panel->cellPad (16), -1);
}

TEST (MidiNoteNameTest, MiddleCIsWrittenC5)
{
    struct Case
    {
        int note;
        const char* name;
    };
    // The octave is the note divided by 12 with no offset: 60 / 12 = 5 gives C5, and 127 = 10 * 12
    // + 7 gives G10. A pad without a note shows a dash.
    constexpr std::array cases{Case{36, "C3"}, Case{60, "C5"}, Case{0, "C0"}, Case{61, "C#5"}, Case{127, "G10"},
                               Case{-1, "-"}};
    for (const auto& c : cases)
        EXPECT_EQ (ui::MidiPanel::noteName (c.note), c.name);
}

} // namespace tsr::test
