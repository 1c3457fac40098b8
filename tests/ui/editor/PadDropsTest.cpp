// Drops between pads and sample slots on the real editor and processor: the question before a
// sound is replaced, one undo step per drop, the status lines, and a slot that changed while
// its question was open.
#include "PadTestSupport.h"
#include "support/MessagePump.h"

namespace
{
using namespace tsr;
using PadDropsTest = tsr::test::EditorFixture;

// A pad counts as loaded once its row has published a sample, so a null pointer here means an
// empty pad.
bool hasSound (tsr::TSRProcessor& p, int pad)
{
    return p.padTable.row (pad).publishedSample() != nullptr;
}

TEST_F (PadDropsTest, PadOntoEmptyPadCopiesAtOnceAndSelects)
{
    auto& editor = open();
    tsr::test::loadPad (*processor, 0);
    editor.dropRegionOnPad (0, 1);
    EXPECT_TRUE (hasSound (*processor, 1));
    EXPECT_EQ (editor.selectedPad(), 1);
    EXPECT_FALSE (editor.getAskOverlay().isVisible());
}

TEST_F (PadDropsTest, PadOntoLoadedPadAsksAndCopiesOnlyOnReplace)
{
    auto& editor = open();
    tsr::test::loadPad (*processor, 0, 4410);
    tsr::test::loadPad (*processor, 1, 8820);
    // The order matters: key 1 goes first and must leave pad 1 at its own 8820 samples, so that
    // key 0 still has something to replace. With 0 first the pad would already hold 4410, and the
    // later check for 8820 would fail.
    for (const int choice : {1, 0})
    {
        editor.dropRegionOnPad (0, 1);
        auto& overlay = editor.getAskOverlay();
        ASSERT_TRUE (overlay.isVisible());
        EXPECT_EQ (overlay.getTitle(), "REPLACE A02?");
        overlay.getKey (choice).onClick();
        // The answer is checked only after the posted messages have run, so an effect the key
        // posts rather than applies directly is seen too.
        ASSERT_TRUE (tsr::test::runPostedMessages());
        EXPECT_EQ (processor->padTable.row (1).publishedSample()->length, choice == 0 ? 4410 : 8820);
    }
    EXPECT_EQ (editor.selectedPad(), 1);
}

TEST_F (PadDropsTest, SlotOntoPadIsOneUndoStep)
{
    auto& editor = open();
    // Slots and pads are both counted from zero in banks of 16: slot 2 reads A03, and pad 17 = 16
    // + 1 reads B02 in the status line below.
    tsr::test::fillSlot (*processor, 2, "kick");
    editor.dropSampleOnPad (2, 17);
    EXPECT_TRUE (hasSound (*processor, 17));
    EXPECT_EQ (editor.selectedPad(), 17);
    EXPECT_EQ (processor->getStatus().text, "A03 kick -> B02 (the whole sample; Ctrl+Z undoes).");
    processor->getUndoManager().undo();
    EXPECT_FALSE (hasSound (*processor, 17)) << "one Ctrl+Z takes it off again";
}

TEST_F (PadDropsTest, SlotNotLoadedIsRefusedWithAWarning)
{
    auto& editor = open();
    tsr::test::fillSlot (*processor, 5, "snare", LoadState::loading);
    editor.dropSampleOnPad (5, 0);
    EXPECT_FALSE (hasSound (*processor, 0));
    EXPECT_EQ (processor->getStatus().text, "A06 snare is not loaded (missing or still loading).");
    EXPECT_EQ (processor->getStatus().level, tsr::StatusLine::warning);
}

TEST_F (PadDropsTest, SlotThatUnloadsWhileTheQuestionIsOpenIsNotPut)
{
    auto& editor = open();
    // Pad 0 must hold a sound first, because a drop onto an empty pad copies at once and asks
    // nothing. Its length of 8820 also shows at the end that the pad was left alone.
    tsr::test::loadPad (*processor, 0, 8820);
    tsr::test::fillSlot (*processor, 0, "kick");
    editor.dropSampleOnPad (0, 0);
    ASSERT_TRUE (editor.getAskOverlay().isVisible());
    processor->sampleBanks.setSlot (0, {}); // removed meanwhile
    editor.getAskOverlay().getKey (0).onClick();
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_EQ (processor->padTable.row (0).publishedSample()->length, 8820);
}

TEST_F (PadDropsTest, SlotMovesAndSwapsWithTheirStatus)
{
    auto& editor = open();
    tsr::test::fillSlot (*processor, 0, "kick");
    // The moved slot has to be the selected one, otherwise the selection and the effect chain
    // would have no reason to follow it to slot 5.
    editor.getBankView().selectedSampleSlot = 0;
    editor.moveSampleSlot (0, 5);
    EXPECT_EQ (processor->getStatus().text, "kick moved A01 -> A06 with its effect chain (Ctrl+Z undoes).");
    EXPECT_EQ (editor.getBankView().selectedSampleSlot, 5) << "the FX target follows its sample";
    EXPECT_EQ (editor.fxChain(), 416 + 5);

    // The first move emptied slot 0. Filling it again gives the next move two loaded slots, which
    // makes it a swap rather than a plain move.
    tsr::test::fillSlot (*processor, 0, "snare");
    editor.moveSampleSlot (5, 0);
    EXPECT_EQ (processor->getStatus().text,
               "A06 kick <-> A01 snare: the samples changed places (Ctrl+Z undoes).");
    // One undo takes back the swap alone: kick returns from slot 0 to slot 5, where the first move
    // had put it. Had the first move been undone as well, slot 5 would not hold kick.
    processor->getUndoManager().undo();
    // The bank's lock is held to the end of the test while the slot's name is read.
    const juce::ScopedLock lock (processor->sampleBanks.getLock());
    EXPECT_EQ (processor->sampleBanks.slot (5).name, "kick");
}

TEST_F (PadDropsTest, SliceWithTheSampleEditorClosedDoesNothing)
{
    auto& editor = open();
    editor.dropSliceOnPad (0, 3);
    EXPECT_FALSE (hasSound (*processor, 3));
}
} // namespace
