/*
 * Checks the table of 128 sample slots, sixteen to a bank, that records for each slot its asset,
 * file path, name, load state and error. The table also keeps each held asset's bankSlot in step,
 * so replacing, swapping or clearing a slot has to update the asset as well as the slot. The
 * current slot follows a swap and is dropped when its slot is emptied. The change count lets a
 * test tell a real change from a call that did nothing.
 */
#include "engine/model/SampleBankTable.h"
#include "ModelAssets.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr
{
namespace
{

TEST (SampleBankTable, SlotNames)
{
    struct Case
    {
        int slot;
        const char* name;
    };
    // A name is the bank letter and the place in the bank counted from 1: 100 = 6 * 16 + 4 gives
    // G05. Numbers outside 0 to 127 take the nearest end, so 200 gives H16 and -5 gives A01.
    constexpr std::array cases{
        Case{0, "A01"},   Case{9, "A10"},   Case{15, "A16"}, Case{16, "B01"},
        Case{127, "H16"}, Case{200, "H16"}, Case{-5, "A01"}, Case{100, "G05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (sampleSlotName (c.slot), c.name) << c.slot;
}

TEST (SampleBankTable, StartsEmpty)
{
    SampleBankTable table;
    EXPECT_EQ (table.getCurrentSlot(), -1);
    EXPECT_EQ (table.getCurrentBank(), 0);
    EXPECT_EQ (table.getChangeCount(), 0);
    for (int s = 0; s < SampleBankTable::numSlots; ++s)
        ASSERT_EQ (table.slot (s).state, LoadState::empty);
    // Comparing addresses shows that an outside index yields the end slot itself, not a copy of
    // it.
    EXPECT_EQ (&table.slot (-1), &table.slot (0));
    EXPECT_EQ (&table.slot (128), &table.slot (127));
}

// Relinking a missing or broken file keeps the user's name; any other load takes the file's.
TEST (SampleBankTable, MarkLoadingKeepsAUserNameOnlyWhenRelinking)
{
    struct Case
    {
        int state;
        bool customName;
        const char* expectedName;
        bool expectedCustom;
    };
    constexpr std::array cases{
        Case{LoadState::fileMissing, true, "My Loop", true},
        Case{LoadState::loadFailed, true, "My Loop", true},
        Case{LoadState::loaded, true, "Loop 1", false},
        Case{LoadState::fileMissing, false, "Loop 1", false},
        Case{LoadState::empty, true, "Loop 1", false},
    };

    for (const auto& c : cases)
    {
        SampleBankTable table;
        // This reference is used again after markLoading, which works because the slot is changed
        // in place.
        auto& slot = table.slot (5);
        slot.filePath = "/old/place.wav";
        slot.name = "My Loop";
        slot.customName = c.customName;
        slot.state = c.state;
        slot.error = "gone";

        // The name taken from the file loses folder and extension, also for a Windows path on
        // another system.
        table.markLoading (5, "C:\\Samples\\Loop 1.wav");

        EXPECT_EQ (slot.name, c.expectedName) << c.state;
        EXPECT_EQ (slot.customName, c.expectedCustom) << c.state;
        EXPECT_EQ (slot.filePath, "C:\\Samples\\Loop 1.wav");
        EXPECT_EQ (slot.state, LoadState::loading);
        EXPECT_TRUE (slot.error.isEmpty());
        // The direct writes to the slot above are not counted; only markLoading is.
        EXPECT_EQ (table.getChangeCount(), 1);
    }
}

TEST (SampleBankTable, MarkLoadingLetsGoOfTheOldSample)
{
    SampleBankTable table;
    // The test keeps its own reference, so bankSlot can still be read after the table has let go
    // of the asset.
    const auto asset = test::makeAsset (10);
    table.setSlot (2, {asset, "/a.wav", "a", false, LoadState::loaded, {}});
    ASSERT_EQ (asset->bankSlot, 2);

    table.markLoading (2, "/b.wav");
    EXPECT_EQ (asset->bankSlot, -1);
    EXPECT_EQ (table.slot (2).asset, nullptr);
}

TEST (SampleBankTable, FindSlotByPathIgnoresEmptySlots)
{
    SampleBankTable table;
    table.slot (1).filePath = "/s/kick.wav"; // state 0: ignored
    table.markLoading (4, "/s/kick.wav");
    table.markLoading (9, "/s/kick.wav");

    // Slots 4 and 9 hold the same path and the lower one wins; slot 1 has it too but is still in
    // the empty state.
    EXPECT_EQ (table.findSlotByPath ("/s/kick.wav"), 4);
    EXPECT_EQ (table.findSlotByPath ("/s/KICK.wav"), -1);
    EXPECT_EQ (table.findSlotByPath ({}), -1);
    // Here the state no longer rules the slot out, so an empty search path has to be refused on
    // its own account.
    table.slot (3).state = LoadState::fileMissing; // empty path, but not an empty slot
    EXPECT_EQ (table.findSlotByPath ({}), -1);
}

TEST (SampleBankTable, SetSlotKeepsTheBackReferences)
{
    SampleBankTable table;
    const auto first = test::makeAsset (10);
    const auto second = test::makeAsset (10);

    table.setSlot (7, {first, "/1.wav", "1", false, LoadState::loaded, {}});
    table.setCurrentSlot (7);
    EXPECT_EQ (first->bankSlot, 7);

    table.setSlot (7, {second, "/2.wav", "2", false, LoadState::loaded, {}});
    EXPECT_EQ (first->bankSlot, -1);
    EXPECT_EQ (second->bankSlot, 7);
    // Putting another sample into the current slot keeps it current; only emptying it, as below,
    // resets the choice to -1.
    EXPECT_EQ (table.getCurrentSlot(), 7);

    table.setSlot (7, {});
    EXPECT_EQ (second->bankSlot, -1);
    EXPECT_EQ (table.getCurrentSlot(), -1);
    // Three setSlot calls and one setCurrentSlot make 4; dropping the current slot along with the
    // emptied one adds no change of its own.
    EXPECT_EQ (table.getChangeCount(), 4);
}

TEST (SampleBankTable, SwappingMovesSamplesAndTheCurrentSlot)
{
    SampleBankTable table;
    const auto asset = test::makeAsset (10);
    table.setSlot (3, {asset, "/3.wav", "3", false, LoadState::loaded, {}});
    table.markLoading (9, "/9.wav");
    table.setCurrentSlot (3);
    // Read after the setup, so the checks below see only what the swaps add.
    const int changes = table.getChangeCount();

    // Both slots are in use, so each side must move whole: the loaded sample goes to 9 and the
    // loading entry to 3.
    table.swapSlots (3, 9);
    EXPECT_EQ (table.getCurrentSlot(), 9);
    EXPECT_EQ (asset->bankSlot, 9);
    EXPECT_EQ (table.slot (9).filePath, "/3.wav");
    EXPECT_EQ (table.slot (3).filePath, "/9.wav");
    EXPECT_EQ (table.slot (3).state, LoadState::loading);
    EXPECT_EQ (table.getChangeCount(), changes + 1);

    table.swapSlots (200, 127); // both clamp to 127: nothing happens
    EXPECT_EQ (table.getChangeCount(), changes + 1);

    // Swapping back with the arguments turned round must undo the first swap, whichever argument
    // holds the current slot.
    table.swapSlots (9, 3);
    EXPECT_EQ (table.getCurrentSlot(), 3);
    EXPECT_EQ (asset->bankSlot, 3);
}

TEST (SampleBankTable, ClearAllEmptiesEverything)
{
    SampleBankTable table;
    const auto asset = test::makeAsset (10);
    table.setSlot (0, {asset, "/0.wav", "zero", true, LoadState::loaded, {}});
    table.setCurrentSlot (0);
    // A bank other than 0, so that the reset checked below is a real change.
    table.setCurrentBank (5);

    table.clearAll();
    EXPECT_EQ (asset->bankSlot, -1);
    EXPECT_EQ (table.slot (0).state, LoadState::empty);
    EXPECT_TRUE (table.slot (0).name.isEmpty() && table.slot (0).filePath.isEmpty());
    EXPECT_FALSE (table.slot (0).customName);
    EXPECT_EQ (table.getCurrentSlot(), -1);
    EXPECT_EQ (table.getCurrentBank(), 0);
}

TEST (SampleBankTable, CurrentSlotAndBankAreClamped)
{
    SampleBankTable table;
    // The lower end is -1 and not 0, because -1 stands for no current slot: -9 becomes -1 and 300
    // becomes 127.
    constexpr std::array<std::array<int, 2>, 4> slots{{{-9, -1}, {300, 127}, {4, 4}, {-1, -1}}};
    for (const auto& [given, stored] : slots)
    {
        table.setCurrentSlot (given);
        EXPECT_EQ (table.getCurrentSlot(), stored) << given;
    }
    // A bank is always chosen, so -1 becomes 0 here, while 8 is held at the last bank, 7.
    constexpr std::array<std::array<int, 2>, 3> banks{{{-1, 0}, {8, 7}, {3, 3}}};
    for (const auto& [given, stored] : banks)
    {
        table.setCurrentBank (given);
        EXPECT_EQ (table.getCurrentBank(), stored) << given;
    }
}

} // namespace
} // namespace tsr
