// Sample-pool edits: dropping files and folders onto the pool, the slots they take, their undo
// step "Load samples", the open-this-slot request, swaps and selection.

#include "EditFixture.h"

#include "processor/PoolSwapAction.h"

namespace
{
namespace LoadState = tsr::LoadState;
using tsr::SampleSlot;
using tsr::StatusLine;

// Drops files onto the sample pool and follows them through their slots: where they are placed,
// what the status line says, and what undo and redo give back. Placing happens at once and marks a
// slot as loading; the file itself arrives later as an answer on the message thread, so tests
// check the placement first, then pump messages and check the result. Between the two, slots may
// be undone, swapped or relinked, and the later tests pin where the answer lands. Slots are
// numbered through the banks, 16 to a bank, from A01 = 0 to 127.
class PoolEditsTest : public tsr::test::EditFixture
{
protected:
    tsr::PoolEdits& pool() { return processor->poolEdits; }

    // Marks the slots as holding a file, without loading anything.
    void occupy (int from, int to)
    {
        // The end is not included: occupy (16, 32) fills B01 to B16 and leaves C01 free.
        for (int s = from; s < to; ++s)
        {
            SampleSlot taken;
            taken.filePath = "/elsewhere/taken" + juce::String (s) + ".wav";
            taken.name = "taken";
            taken.state = LoadState::fileMissing;
            processor->sampleBanks.setSlot (s, taken);
        }
    }

    // The paths come back in the order written, and the tests count on it when they compare a slot
    // with paths[0] or paths[2].
    juce::StringArray tones (const juce::String& folderName, int count)
    {
        juce::StringArray paths;
        for (int i = 0; i < count; ++i)
            paths.add (writeTone (folderName + "/t" + juce::String (i) + ".wav").getFullPathName());
        return paths;
    }
};

TEST_F (PoolEditsTest, ADroppedFolderFillsSlotsAndKeepsEachBadFilesError)
{
    writeTone ("Kits.2024/Kick.WAV");
    writeTone ("Kits.2024/Snare.Aiff");
    // Twelve bytes that look like the start of a WAV file but hold no chunks. The name gets it
    // into the drop and decoding fails, which gives a slot with an error.
    writeBytes ("Kits.2024/broken.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    writeBytes ("Kits.2024/notes.txt", {'n'});
    // Lies in a folder below the dropped one and is left out, as is the text file: three samples
    // are counted, not four.
    writeTone ("Kits.2024/deeper.dir/hat.wav");

    // broken, Kick, Snare in natural order.
    const int first = pool().loadFilesToSampleBanks ({folder.file ("Kits.2024").getFullPathName()}, -1);
    EXPECT_EQ (first, 0);
    EXPECT_EQ (processor->getStatus().text, "3 samples -> sample bank A. Hold Ctrl to see the samples on the pads.");
    EXPECT_EQ (processor->getStatus().level, 0);
    EXPECT_EQ (history().getUndoDescription(), "Load samples");
    EXPECT_EQ (history().getUndoDescriptions().size(), 1);
    // The slot is taken and named before its file has been read, so the pool can show it while it
    // loads.
    EXPECT_EQ (slot (1).state, LoadState::loading);
    EXPECT_EQ (slot (1).name, "Kick");
    // The first slot of the drop is remembered as the one to open, which happens only if its file
    // loads.
    EXPECT_EQ (pool().pendingOpenSlot, 0);
    EXPECT_EQ (processor->sampleBanks.getCurrentSlot(), 0);

    ASSERT_TRUE (awaitNoLoadingSlots());
    EXPECT_EQ (slot (0).state, LoadState::loadFailed);
    EXPECT_TRUE (slot (0).error.startsWith ("Could not decode broken.wav")) << slot (0).error;
    EXPECT_EQ (slot (1).state, LoadState::loaded);
    EXPECT_EQ (slot (2).state, LoadState::loaded);
    // The asset keeps the number of the slot it sits in, which has to agree with the slot that
    // holds it.
    EXPECT_EQ (slot (2).asset->bankSlot.load(), 2);
    EXPECT_EQ (slot (3).state, LoadState::empty);
    EXPECT_EQ (pool().openSlotRequest.serial, 0) << "the first file failed: nothing to open";

    // Kept to compare after the redo: the same asset must come back, not a second copy read from
    // disk.
    const auto loaded = slot (1).asset;
    ASSERT_TRUE (history().undo());
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ (slot (s).state, LoadState::empty) << s;

    // Redo gives back what the undo replaced: the loaded samples, and the broken file with its
    // error, without reading anything again.
    ASSERT_TRUE (history().redo());
    EXPECT_EQ (slot (1).state, LoadState::loaded);
    EXPECT_EQ (slot (1).asset, loaded);
    EXPECT_EQ (slot (0).state, LoadState::loadFailed);
    EXPECT_TRUE (slot (0).error.startsWith ("Could not decode broken.wav")) << slot (0).error;
}

TEST_F (PoolEditsTest, TheFirstLoadedFileIsOpenedAndOneFileIsNamed)
{
    // Slot C05 is 36.
    const auto kick = writeTone ("one/Kick.WAV");
    // Bank C starts at 2 * 16 = 32, so its fifth slot is 36. A slot given by the caller is used as
    // it is, whichever bank is current.
    EXPECT_EQ (pool().loadFilesToSampleBanks ({kick.getFullPathName()}, 36), 36);
    EXPECT_EQ (processor->getStatus().text, "Kick.WAV -> sample bank C. Hold Ctrl to see the samples on the pads.");
    EXPECT_EQ (processor->sampleBanks.getCurrentBank(), 2);
    ASSERT_TRUE (awaitNoLoadingSlots());
    EXPECT_EQ (pool().openSlotRequest.serial, 1);
    EXPECT_EQ (pool().openSlotRequest.slot, 36);
    // Back to -1 once the request has gone out, so the slot is not opened a second time.
    EXPECT_EQ (pool().pendingOpenSlot, -1);

    // Dropping it again finds it in C05: made current, opened, nothing recorded.
    processor->sampleBanks.setCurrentSlot (-1);
    // Moved away from bank C so that the checks below can tell whether finding the file brings the
    // bank back.
    processor->sampleBanks.setCurrentBank (0);
    // The serial shows whether a new status was set, even one with the same text.
    const int statusBefore = processor->getStatus().serial;
    EXPECT_EQ (pool().loadFilesToSampleBanks ({kick.getFullPathName()}, -1), 36);
    EXPECT_EQ (processor->sampleBanks.getCurrentSlot(), 36);
    EXPECT_EQ (processor->sampleBanks.getCurrentBank(), 2);
    // The slot is 36 as before, and only the higher serial tells this request from the last one.
    EXPECT_EQ (pool().openSlotRequest.serial, 2);
    EXPECT_EQ (pool().openSlotRequest.slot, 36);
    EXPECT_EQ (history().getUndoDescriptions().size(), 1);
    EXPECT_EQ (processor->getStatus().serial, statusBefore);
}

TEST_F (PoolEditsTest, WithBankBFullNewFilesGoPastB16)
{
    // Fills the current bank from 16 to 31, so the search has to run on into the next bank and
    // start at 32.
    occupy (16, 32);
    processor->sampleBanks.setCurrentBank (1);
    const auto paths = tones ("past", 3);
    EXPECT_EQ (pool().loadFilesToSampleBanks (paths, -1), 32);
    EXPECT_EQ (slot (32).filePath, paths[0]);
    EXPECT_EQ (slot (34).filePath, paths[2]);
    EXPECT_EQ (processor->getStatus().text, "3 samples -> sample bank C. Hold Ctrl to see the samples on the pads.");
    ASSERT_TRUE (awaitNoLoadingSlots());
}

TEST_F (PoolEditsTest, NewFilesGoAfterTheCurrentBankThenFromA01)
{
    // Leaves only bank A free. From bank B the search finds nothing up to 127 and carries on at
    // slot 0.
    occupy (16, 128);
    processor->sampleBanks.setCurrentBank (1);
    const auto paths = tones ("wrap", 3);
    EXPECT_EQ (pool().loadFilesToSampleBanks (paths, -1), 0);
    EXPECT_EQ (slot (0).filePath, paths[0]);
    EXPECT_EQ (slot (2).filePath, paths[2]);
    EXPECT_EQ (processor->getStatus().text, "3 samples -> sample bank A. Hold Ctrl to see the samples on the pads.");
    ASSERT_TRUE (awaitNoLoadingSlots());

    // With room for one more: the rest are counted, what was placed stays placed.
    occupy (3, 15);
    const auto more = tones ("more", 3);
    // Slots 0 to 2 hold the first drop and 3 to 14 are now taken, so 15 is the last free one: one
    // of three files fits and two are reported.
    EXPECT_EQ (pool().loadFilesToSampleBanks (more, -1), 15);
    EXPECT_EQ (processor->getStatus().text,
               "2 file(s) not loaded: the sample banks are full. Remove samples you no longer need (Ctrl + right-click).");
    // Level 1 marks this as a problem; the status after a complete drop has level 0.
    EXPECT_EQ (processor->getStatus().level, 1);
    EXPECT_EQ (slot (15).filePath, more[0]);
    ASSERT_TRUE (awaitNoLoadingSlots());
    // Takes back the second drop only, as each drop is an undo step of its own.
    ASSERT_TRUE (history().undo());
    EXPECT_EQ (slot (15).state, LoadState::empty);

    // With no file of a supported type there is no first slot to return, so the result is -1.
    EXPECT_EQ (pool().loadFilesToSampleBanks ({folder.file ("none.txt").getFullPathName()}, -1), -1);
    EXPECT_EQ (processor->getStatus().text, "No supported audio files (WAV, AIFF, FLAC, MP3, OGG).");
}

TEST_F (PoolEditsTest, SwapsSelectionAndUnsavedSamples)
{
    // An asset that exists only in memory is turned down with -1, and the change count shows that
    // the banks were not touched on the way.
    const int changes = processor->sampleBanks.getChangeCount();
    EXPECT_EQ (pool().addToSampleBanks (memoryAsset (100)), -1);
    EXPECT_EQ (processor->sampleBanks.getChangeCount(), changes);

    occupy (0, 1);
    processor->padTable.setParam (tsr::PadTable::firstSlotRow, 40, 0.75f);
    // Moves the first effect to the end of the chain. The order is packed four bits to a place,
    // first place lowest, so 0 to 9 in sequence is 0x9876543210 and becomes 1 to 9 followed by 0,
    // or 0x0987654321.
    processor->padTable.moveChainSlot (tsr::PadTable::firstSlotRow, 0, 9);
    processor->sampleBanks.setCurrentSlot (0);

    // Both numbers lie past the last slot, 127, and the swap has to leave the pool as it is.
    pool().swapPoolSlots (200, 500);
    EXPECT_EQ (slot (127).state, LoadState::empty);

    history().beginNewTransaction ("Move sample");
    history().perform (new tsr::PoolSwapAction (*processor, 0, 5), "Move sample");
    EXPECT_EQ (slot (5).state, LoadState::fileMissing);
    EXPECT_EQ (slot (0).state, LoadState::empty);
    // The effect settings belong to the sample, not to the place: parameters, chain order and the
    // selection all move with it from slot 0 to slot 5.
    EXPECT_EQ (processor->padTable.param (tsr::PadTable::firstSlotRow + 5, 40), 0.75f);
    EXPECT_EQ (processor->padTable.row (tsr::PadTable::firstSlotRow + 5).chainOrder.load(), 0x0987654321ull);
    EXPECT_EQ (processor->sampleBanks.getCurrentSlot(), 5);
    ASSERT_TRUE (history().undo());
    EXPECT_EQ (slot (0).state, LoadState::fileMissing);
    EXPECT_EQ (processor->padTable.row (tsr::PadTable::firstSlotRow).chainOrder.load(), 0x0987654321ull);

    // An empty slot cannot be selected and clears the selection, as does a negative number. Slot 0
    // can be, although its file is missing.
    pool().selectSampleSlot (9);
    EXPECT_EQ (processor->sampleBanks.getCurrentSlot(), -1);
    pool().selectSampleSlot (0);
    EXPECT_EQ (processor->sampleBanks.getCurrentSlot(), 0);
    pool().selectSampleSlot (-4);
    EXPECT_EQ (processor->sampleBanks.getCurrentSlot(), -1);
}

TEST_F (PoolEditsTest, AStaleSlotAnswerIsIgnored)
{
    const auto slow = writeTone ("stale/slow.wav", 44100 * 10);
    EXPECT_EQ (pool().loadFilesToSampleBanks ({slow.getFullPathName()}, -1), 0);
    ASSERT_TRUE (history().undo()); // before the answer arrives
    // Waiting on the slot would prove nothing, since the undo has already emptied it. The file
    // turning up in the asset pool shows that the load itself is done.
    ASSERT_TRUE (tsr::test::pumpMessagesUntil ([&] { return processor->assetPool.findCached (slow) != nullptr; }, 30000));
    // Gives the answer a chance to be delivered; without it the checks could pass simply because
    // it had not arrived yet.
    tsr::test::pumpMessages();
    EXPECT_EQ (slot (0).state, LoadState::empty);
    EXPECT_EQ (slot (0).asset, nullptr);
}

// A sample still loading is moved to another slot before its answer arrives, or a move is
// undone while the moved slot loads: the answer lands on the slot the sample now sits in, with
// the open request and selection following it, and no slot is left showing loading.
TEST_F (PoolEditsTest, ALoadLandsOnItsSlotAfterAMove)
{
    // Waits for the file to be decoded, then lets its answer through. A failed assertion in here
    // leaves only this lambda, so the test goes on to its next check.
    const auto landed = [this] (const juce::File& file)
    {
        ASSERT_TRUE (tsr::test::pumpMessagesUntil (
            [&] { return processor->assetPool.findCached (file) != nullptr; }, 30000));
        tsr::test::pumpMessages();
    };
    // Each move opens its own undo step, so one undo takes back exactly that move.
    const auto move = [this] (int a, int b)
    {
        history().beginNewTransaction ("Move sample");
        history().perform (new tsr::PoolSwapAction (*processor, a, b), "Move sample");
    };

    // Dropped onto A01 (to be opened once loaded), moved to A08 while it loads.
    const auto dropped = writeTone ("moving/dropped.wav", 44100 * 10);
    ASSERT_EQ (pool().loadFilesToSampleBanks ({dropped.getFullPathName()}, -1), 0);
    move (0, 7);
    // The loading state has moved along with the sample, which is what lets the answer find slot 7
    // instead of slot 0, where the load was started.
    ASSERT_EQ (slot (7).state, LoadState::loading);
    landed (dropped);
    EXPECT_EQ (slot (7).state, LoadState::loaded);
    ASSERT_NE (slot (7).asset, nullptr);
    EXPECT_EQ (slot (7).asset->file, dropped);
    EXPECT_EQ (slot (7).asset->bankSlot.load(), 7);
    EXPECT_EQ (slot (0).state, LoadState::empty);
    EXPECT_EQ (pool().openSlotRequest.slot, 7) << "the slot to open moved with its sample";
    // The move redirects the one request and does not add another.
    EXPECT_EQ (pool().openSlotRequest.serial, 1);
    EXPECT_EQ (processor->sampleBanks.getCurrentSlot(), 7);

    // A missing sample moved to A12, relinked there, and the move undone before the file arrives.
    {
        SampleSlot missing;
        missing.filePath = "/gone/later.wav";
        missing.name = "later";
        missing.state = LoadState::fileMissing;
        processor->sampleBanks.setSlot (2, missing);
    }
    move (2, 11);
    const auto later = writeTone ("moving/later.wav", 44100 * 10);
    pool().relinkPoolSlot (11, later);
    ASSERT_EQ (slot (11).state, LoadState::loading);
    // Takes back the move but not the relink: slot 2 is loading the new file afterwards, not
    // missing the old one.
    ASSERT_TRUE (history().undo());
    ASSERT_EQ (slot (2).state, LoadState::loading);
    landed (later);
    EXPECT_EQ (slot (2).state, LoadState::loaded);
    ASSERT_NE (slot (2).asset, nullptr);
    EXPECT_EQ (slot (2).asset->file, later);
    EXPECT_EQ (slot (11).state, LoadState::empty);

    // Moved away and back again: the answer finds it where it started.
    const auto back = writeTone ("moving/back.wav", 44100 * 10);
    // Here the sample ends in the slot it started from, so slot 30, where it sat only in between,
    // must not receive the answer.
    pool().loadPoolSlot (20, back, false);
    move (20, 30);
    ASSERT_TRUE (history().undo());
    landed (back);
    EXPECT_EQ (slot (20).state, LoadState::loaded);
    EXPECT_EQ (slot (30).state, LoadState::empty);
}

} // namespace
