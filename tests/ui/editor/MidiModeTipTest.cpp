// MIDI MODE's tooltip says which bank a note searches for a pad with KEYS on when the keys
// pad does not take it, as the engine routes notes: the bank the note plays in as a pad's
// note, which for a note that is some pad's own is that pad's bank, not the bank on screen.

#include "MidiProjectSupport.h"
#include "ui/panels/MidiPanel.h"

namespace tsr::test
{
namespace
{
using MidiModeTip = PageFixture<ui::MidiPanel>;

TEST_F (MidiModeTip, SaysWhichBankANoteOutsideTheKeysPadsRangeSearches)
{
    const auto tip = panel->midiModeStepper.getTooltip();
    for (const auto* said :
         {"else a pad of the bank on screen (CH = BANK: the channel's)",
          "in the bank the note plays in as a pad note: its own pad's bank, or the bank on "
          "screen for a note that no pad has",
          "FOLLOW BANK: the bank on screen for bank A's notes"})
        EXPECT_TRUE (tip.contains (said)) << said << "\n  is not in: " << tip;
}

} // namespace
} // namespace tsr::test
