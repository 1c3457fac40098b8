// TO SEQ: the bars a loop takes (exactly four beats is one bar, one tick more is two), the
// 30-tick floor of a note, pieces past the pattern's end counted, the WHICH PIECES question,
// THE SLICES putting missing slices on free pads, one undo step for pads and pattern, and the
// word said when a longer pattern with notes of other pads is cut short. Ticks are 960 a beat;
// at 120 BPM and 48 kHz one tick is 25 frames.
#include "SliceTestSupport.h"

#include <array>

namespace
{
using tsr::test::SliceFixture;

class SlicesToSequencerTest : public SliceFixture
{
protected:
    /** Puts every current slice i on pad firstPad + 2 i. */
    void slicesOnPads (int firstPad)
    {
        const auto slices = editor->currentSlices();
        for (size_t i = 0; i < slices.size(); ++i)
            processor->padEdits.setPadSample (firstPad + 2 * (int)i, asset, slices[i].first, slices[i].second,
                                              (int)i, "Load", true);
    }

    tsr::PatternStore& pattern() { return *processor->sequencerModel.currentPattern(); }

    /** The lane's notes as {start, length}. */
    std::vector<std::pair<int, int>> lane (int pad)
    {
        std::vector<std::pair<int, int>> notes;
        for (const auto& [slot, event] : pattern().laneEvents (pad))
            notes.push_back ({event.start, event.length});
        return notes;
    }
};

TEST_F (SlicesToSequencerTest, BarsFollowTheLoopLength)
{
    // frames of the loop, beats per bar -> bars
    struct Case
    {
        int frames;
        double beatsPerBar;
        int bars;
    };
    const std::array<Case, 5> cases{{
        {96000, 4.0, 1}, // exactly 4 beats
        {96025, 4.0, 2}, // 4 beats and one tick
        {96000, 3.0, 2},
        {192000, 4.0, 2},
        {10, 4.0, 1},
    }};
    for (const auto& c : cases)
    {
        processor->sequencerModel.beatsPerBar.store (c.beatsPerBar);
        show (c.frames, {c.frames / 2}, 120.0);
        slicesOnPads (2);
        editor->slicesToSequencer();
        EXPECT_EQ (pattern().bars.load(), c.bars) << c.frames << " " << c.beatsPerBar;
    }
}

TEST_F (SlicesToSequencerTest, ThreeSlicesOnPadsMakeOneBarAndSayNoMore)
{
    show (96000, {32000, 64000}, 120.0);
    slicesOnPads (2); // A03, A05, A07
    const auto before = undoSteps().size();
    editor->slicesToSequencer();
    EXPECT_EQ (editor->getStatusText(),
               "3 pieces in the sequencer (A03 ... A07) at 120.00 BPM, 1 bar. PLAY plays them; Ctrl+Z undoes it all.");
    EXPECT_EQ (processor->getStatus().text, "TO SEQ: 3 pieces -> sequencer");
    EXPECT_EQ (lane (2), (std::vector<std::pair<int, int>>{{0, 1280}}));
    EXPECT_EQ (lane (4), (std::vector<std::pair<int, int>>{{1280, 1280}}));
    EXPECT_EQ (lane (6), (std::vector<std::pair<int, int>>{{2560, 1280}}));
    EXPECT_EQ (undoSteps().size(), before + 1);
    EXPECT_EQ (undoSteps()[0], "Slices to sequencer");
    processor->getUndoManager().undo();
    EXPECT_TRUE (lane (4).empty());
    EXPECT_EQ (padPlays (4)[2], 1) << "only the pattern was changed";
}

TEST_F (SlicesToSequencerTest, AShortPieceGetsThirtyTicks)
{
    // piece frames -> note length
    const std::array<std::pair<int, int>, 4> cases{{{100, 30}, {749, 30}, {775, 31}, {24000, 960}}};
    for (const auto& [frames, ticks] : cases)
    {
        show (48000, {frames}, 120.0);
        slicesOnPads (0);
        editor->slicesToSequencer();
        EXPECT_EQ (lane (0), (std::vector<std::pair<int, int>>{{0, ticks}})) << frames;
    }
}

TEST_F (SlicesToSequencerTest, WhichPiecesIsAskedWhenPadsPlayOtherCuts)
{
    // pads playing pieces (start frames), slices on pads -> message
    show (96000, {24000, 48000, 72000}, 120.0);
    processor->padEdits.setPadSample (9, asset, 100, 5000, -1, "Load", true);
    editor->slicesToSequencer();
    EXPECT_EQ (services.askedTitle, "TO SEQ: WHICH PIECES?");
    EXPECT_EQ (services.askedChoices, (juce::StringArray{"MY PADS", "THE SLICES", "CANCEL"}));
    EXPECT_EQ (services.askedMessage,
               "1 pad already plays a piece of this sample, with their own settings and effects - but none of the "
               "4 slices here is on a pad (they are cut elsewhere). Take just your pads, or every slice (the "
               "missing ones onto free pads, with default settings)?");

    processor->padEdits.setPadSample (11, asset, 24000, 48000, 1, "Load", true);
    editor->slicesToSequencer();
    EXPECT_EQ (services.askedMessage,
               "2 pads already play pieces of this sample, with their own settings and effects - but only 1 of "
               "the 4 slices here are on pads. Take just your pads, or every slice (the missing ones onto free "
               "pads, with default settings)?");

    ASSERT_TRUE (services.answerWith ("MY PADS"));
    EXPECT_EQ (lane (9), (std::vector<std::pair<int, int>>{{0, 196}}));
    EXPECT_EQ (lane (11), (std::vector<std::pair<int, int>>{{956, 960}}));
    EXPECT_TRUE (lane (0).empty());

    editor->slicesToSequencer();
    ASSERT_TRUE (services.answerWith ("CANCEL"));
    EXPECT_EQ (undoSteps()[0], "Slices to sequencer");
}

TEST_F (SlicesToSequencerTest, TheSlicesGoOntoFreePadsAndOneUndoTakesAllBack)
{
    show (96000, {24000, 48000, 72000}, 120.0);
    services.selected = 4;
    processor->padTable.setPadSample (5, tsr::test::sineAsset (100, 50), 0, 0);
    const auto before = undoSteps().size();
    editor->slicesToSequencer(); // no pad plays a piece: no question
    EXPECT_EQ (services.answer, nullptr);
    EXPECT_EQ (padPlays (4), (std::array<int, 3>{0, 24000, 0}));
    EXPECT_EQ (padPlays (6), (std::array<int, 3>{24000, 48000, 1}));
    EXPECT_EQ (padPlays (8)[2], 3);
    EXPECT_EQ (lane (8), (std::vector<std::pair<int, int>>{{2880, 960}}));
    EXPECT_EQ (editor->getStatusText(), "4 pieces in the sequencer (A05 ... A09) at 120.00 BPM, 1 bar - 4 slices put "
                                        "on free pads first. PLAY plays them; Ctrl+Z undoes it all.");
    ASSERT_EQ (undoSteps().size(), before + 1);
    processor->getUndoManager().undo();
    for (int pad : {4, 6, 7, 8})
    {
        EXPECT_EQ (padPlays (pad)[0], -1) << pad;
        EXPECT_TRUE (lane (pad).empty()) << pad;
    }
}

TEST_F (SlicesToSequencerTest, NotEnoughFreePadsChangesNothing)
{
    processor->padTable.setNumBanks (1);
    services.selected = 14;
    show (96000, {24000, 48000, 72000}, 120.0);
    editor->slicesToSequencer();
    EXPECT_EQ (editor->getStatusText(),
               "Not enough free pads for every slice: add a bank (+), or put them on pads yourself (ALL SLICES TO "
               "PADS / CLICK PADS), then TO SEQ.");
    EXPECT_EQ (padPlays (14)[0], -1);
    EXPECT_TRUE (lane (14).empty());
}

TEST_F (SlicesToSequencerTest, PiecesPastTheLongestPatternAreCounted)
{
    // At 100000 BPM a frame is about 33 ticks: 999 bars end near frame 115000.
    show (200000, {100000}, 100000.0);
    for (const auto& [pad, start] : std::vector<std::pair<int, int>>{{0, 0}, {1, 60000}, {2, 120000}, {3, 190000}})
        processor->padEdits.setPadSample (pad, asset, start, start + 100, -1, "Load", true);
    editor->slicesToSequencer();
    ASSERT_TRUE (services.answerWith ("MY PADS"));
    EXPECT_EQ (pattern().bars.load(), 999);
    EXPECT_EQ (editor->getStatusText(),
               "2 pieces in the sequencer (A01 ... A04) at 100000.00 BPM, 999 bars - 2 start after the end of the "
               "pattern and were left out. PLAY plays them; Ctrl+Z undoes it all.");
}

TEST_F (SlicesToSequencerTest, ShorteningAPatternWithOtherNotesIsSaid)
{
    // bars before, a note of another pad at tick -> what the status adds
    struct Case
    {
        int barsBefore;
        int otherNoteTick;
        bool said;
    };
    const std::array<Case, 4> cases{{{4, 3 * 3840, true}, {4, 100, false}, {1, 100, false}, {4, -1, false}}};
    for (const auto& c : cases)
    {
        for (int pad = 0; pad < 16; ++pad)
            pattern().clearLane (pad);
        pattern().bars.store (c.barsBefore);
        if (c.otherNoteTick >= 0)
            pattern().addEvent (15, {c.otherNoteTick, 100, 100, false});
        show (96000, {48000}, 120.0);
        slicesOnPads (2);
        editor->slicesToSequencer();
        EXPECT_EQ (pattern().bars.load(), 1);
        EXPECT_EQ (editor->getStatusText().contains ("notes of other pads"), c.said)
            << c.barsBefore << " " << c.otherNoteTick << ": " << editor->getStatusText();
        if (c.said)
        {
            EXPECT_TRUE (editor->getStatusText().contains (" - the pattern was 4 bars long"));
            EXPECT_EQ (lane (15).size(), 1u) << "the notes stay stored";
            processor->getUndoManager().undo();
            EXPECT_EQ (pattern().bars.load(), 4);
        }
    }
}

} // namespace
