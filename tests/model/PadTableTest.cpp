/*
 * Exercises PadTable, which holds 544 rows of atomic values and, for the first 416 of them, a pad
 * record with the label, paths, load state and the counted reference to the sample. Tests change
 * the table through its setters and then read rows and records directly to see that both sides
 * agree. Order matters in places: a sample has to be set before its region or loop can be changed,
 * and an attached audio reader changes what happens to a sample that is replaced. Each test builds
 * its own table, so none relies on another.
 */
#include "engine/model/PadTable.h"
#include "ModelAssets.h"
#include "engine/model/PadParamRules.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace tsr
{
namespace pad_table_test
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Half-open range of frames: start is included, end is not, so the shortest non-empty span is {n,
// n + 1}.
struct Span
{
    int start, end;
};

// The two bounds are separate atomics and are loaded one after the other; they form a matching
// pair here because nothing else writes to the table meanwhile.
Span regionOf (const PadTable& table, int row)
{
    return {table.row (row).regionStart.load(), table.row (row).regionEnd.load()};
}

Span loopOf (const PadTable& table, int row)
{
    return {table.row (row).loopStart.load(), table.row (row).loopEnd.load()};
}

TEST (PadTable, StartsWithDefaultsEverywhere)
{
    PadTable table;

    for (int r = 0; r < PadTable::numRows; ++r)
    {
        const auto& row = table.row (r);
        // ASSERT stops at the first wrong value; with EXPECT one bad default could report a
        // failure for each of the 544 rows.
        for (int i = 0; i < numPadParams; ++i)
            ASSERT_EQ (row.value (i), padParamTable[(size_t)i].defaultValue) << r << " " << i;
        // Each hex digit is a module number and the lowest digit is slot 0, so this word puts
        // module n in slot n.
        ASSERT_EQ (row.chainOrder.load(), 0x9876543210ull);
        ASSERT_EQ (row.sample.load(), nullptr);
        ASSERT_EQ (row.playhead.load(), -1.0f);
        ASSERT_EQ (row.hitCount.load() + row.voiceCount.load(), 0);
        ASSERT_EQ (row.peak.load() + row.lastVelocity.load() + row.gainReduction.load(), 0.0f);
        ASSERT_EQ (row.regionEnd.load() + row.loopEnd.load(), 0);
    }
    for (int p = 0; p < PadTable::numPads; ++p)
    {
        const auto& record = table.pad (p);
        ASSERT_EQ (record.state, LoadState::empty);
        ASSERT_EQ (record.slice, -1);
        // Four bounds of -1 each add up to -4. Unset is -1 here because 0 is a valid frame.
        ASSERT_EQ (record.savedRegionStart + record.savedRegionEnd + record.savedLoopStart +
                       record.savedLoopEnd,
                   -4);
        ASSERT_TRUE (record.asset == nullptr && record.label.isEmpty() && record.colour == 0u);
    }
    EXPECT_EQ (table.getNumBanks(), 2);
    EXPECT_EQ (table.getActiveBank(), 0);
    EXPECT_EQ (table.getSelectedPad(), 0);
    EXPECT_EQ (table.bankTune (25), 0.0f);
}

TEST (PadTable, RowsKeepTheirAddresses)
{
    PadTable table;
    // Clearing and loading must work in place, so that a reference to a row stays valid through
    // both. The pointer difference at the end also shows that the rows lie in one contiguous
    // array.
    const auto* first = &table.row (0);
    table.clearPad (0);
    table.setPadSample (0, test::makeAsset (100), 0, 0);
    EXPECT_EQ (&table.row (0), first);
    EXPECT_EQ (&table.row (543) - first, 543);
}

// Every index outside its range lands on the nearest end.
TEST (PadTable, ClampsEveryIndex)
{
    PadTable table;

    table.setParam (-5, -5, -10.0f); // row 0, "volume" (-60 … 12)
    EXPECT_EQ (table.param (0, 0), -10.0f);
    table.setParam (9999, 9999, 1.0f); // row 543, the last parameter
    // Expected through clampParamValue, so this checks where the value lands without fixing the
    // range of the last parameter.
    EXPECT_EQ (table.param (543, 115), clampParamValue (115, 1.0f));
    EXPECT_EQ (table.param (9999, 9999), table.param (543, 115));
    EXPECT_EQ (&table.row (-1), &table.row (0));
    EXPECT_EQ (&table.row (544), &table.row (543));
    EXPECT_EQ (&table.pad (-1), &table.pad (0));
    EXPECT_EQ (&table.pad (416), &table.pad (415));

    // Bank 25 is the last one, so 30 writes there, and reading 99 further down finds the same
    // tune.
    table.setBankTune (30, 1.0f, 0.0f);
    EXPECT_EQ (table.bankTune (25), 1.0f);
    table.setBankTune (-4, 2.0f, 0.0f);
    EXPECT_EQ (table.bankTune (0), 2.0f);
    EXPECT_EQ (table.bankTune (-1), 2.0f);
    EXPECT_EQ (table.bankTune (99), 1.0f);
}

TEST (PadTable, SetParamClampsAndRoundsLikeTheRules)
{
    struct Case
    {
        int index;
        float value, expected;
    };
    constexpr std::array cases{
        Case{0, 40.0f, 12.0f}, // volume above max
        Case{0, nan, -60.0f},  // not a number: min
        Case{2, 2.5f, 3.0f},   // tune: integer step, half away from zero
        Case{2, -2.5f, -3.0f}, //
        Case{12, 1.6f, 2.0f},  // loopmode: a choice
        Case{11, 0.4f, 0.0f},  // reverse: on/off
        Case{3, 33.3f, 33.3f}, // fine: continuous
    };

    PadTable table;
    for (const auto& c : cases)
    {
        // The same row is reused; a case that failed to store would show the value left by an
        // earlier case with the same index, or the default.
        table.setParam (7, c.index, c.value);
        EXPECT_EQ (table.param (7, c.index), c.expected) << c.index << " " << c.value;
    }
}

// setPadSample on a 1000-frame sample: region and loop become [start, end) fitted inside.
TEST (PadTable, SetPadSampleFitsTheRegion)
{
    struct Case
    {
        int start, end;
        Span expected;
    };
    // An end of 0 stands for the sample's length, as in (-1, 0) giving [0, 1000). The start is
    // limited to the last frame, 999, and the end is then raised to at least start + 1: (5000, 10)
    // gives [999, 1000) and (10, 5) gives [10, 11).
    constexpr std::array cases{
        Case{-1, 0, {0, 1000}},     Case{5000, 10, {999, 1000}}, Case{10, 5, {10, 11}},
        Case{100, 200, {100, 200}}, Case{0, 5000, {0, 1000}},    Case{999, 0, {999, 1000}},
    };

    PadTable table;
    const auto asset = test::makeAsset (1000);
    for (const auto& c : cases)
    {
        // Setting the same sample again still resets the loop to the new region, so the cases
        // don't depend on each other.
        table.setPadSample (3, asset, c.start, c.end);
        const auto region = regionOf (table, 3);
        const auto loop = loopOf (table, 3);
        EXPECT_EQ (region.start, c.expected.start) << c.start << " " << c.end;
        EXPECT_EQ (region.end, c.expected.end) << c.start << " " << c.end;
        EXPECT_EQ (loop.start, c.expected.start);
        EXPECT_EQ (loop.end, c.expected.end);
    }
    EXPECT_TRUE (table.hasSample (3));
    // The row publishes a plain pointer while the record holds the counted reference that keeps
    // the sample alive, so the two must always name the same asset.
    EXPECT_EQ (table.row (3).publishedSample(), asset.get());
    EXPECT_EQ (table.pad (3).asset, asset);
    EXPECT_EQ (table.pad (3).state, LoadState::loaded);
}

TEST (PadTable, NullSampleEmptiesTheRowButKeepsTheState)
{
    PadTable table;
    table.setPadSample (4, test::makeAsset (500), 0, 0);
    // Set by hand after loading, because setPadSample itself has just moved the state to loaded.
    table.pad (4).state = LoadState::fileMissing;

    // With no sample the given region is meaningless: the bounds fall back to 0 instead of
    // becoming [10, 20).
    table.setPadSample (4, nullptr, 10, 20);

    EXPECT_FALSE (table.hasSample (4));
    EXPECT_EQ (table.pad (4).asset, nullptr);
    EXPECT_EQ (table.pad (4).state, LoadState::fileMissing);
    EXPECT_EQ (regionOf (table, 4).end, 0);
}

// Slot rows never carry a sample: the record that keeps a sample alive is a pad's, so a
// sample aimed at a slot row goes to pad 415 as a whole.
TEST (PadTable, SlotRowsNeverHoldASample)
{
    PadTable table;
    const auto asset = test::makeAsset (1000);

    // Row 500 lies past the last pad, so the sample is redirected to 415, with its row and its
    // record changing together.
    table.setPadSample (500, asset, 0, 0);
    EXPECT_FALSE (table.hasSample (500));
    EXPECT_TRUE (table.hasSample (415));
    EXPECT_EQ (table.pad (415).asset, asset);

    table.pad (415).label = "Keep";
    table.setParam (500, 0, -6.0f);
    // Unlike setPadSample, clearPad doesn't redirect its whole effect: the parameters of row 500
    // return to their defaults, and pad 415 keeps its sample and label.
    table.clearPad (500);
    EXPECT_EQ (table.param (500, 0), 0.0f);
    EXPECT_TRUE (table.hasSample (415));
    EXPECT_EQ (table.pad (415).label, "Keep");
}

TEST (PadTable, SetRegionPullsTheLoopInside)
{
    struct Case
    {
        int start, end;
        Span region, loop; // starting from region and loop [0, 1000) … then the previous case
    };
    // The order of the cases matters, since the loop carries over. After the first, the loop is
    // [10, 11); the second region contains it and leaves it alone. The third starts at 200, which
    // pushes the loop start to 200 and its end to 201, as a loop keeps at least one frame.
    constexpr std::array cases{
        Case{10, 5, {10, 11}, {10, 11}},
        Case{-50, 400, {0, 400}, {10, 11}},
        Case{200, 2000, {200, 1000}, {200, 201}},
        Case{5000, 0, {999, 1000}, {999, 1000}},
    };

    PadTable table;
    table.setRegion (6, 10, 20); // no sample: nothing happens
    EXPECT_EQ (regionOf (table, 6).end, 0);

    // Needed before the cases: the sample's length is the limit that regions are fitted to.
    table.setPadSample (6, test::makeAsset (1000), 0, 0);
    for (const auto& c : cases)
    {
        table.setRegion (6, c.start, c.end);
        const auto region = regionOf (table, 6);
        const auto loop = loopOf (table, 6);
        EXPECT_EQ (region.start, c.region.start) << c.start << " " << c.end;
        EXPECT_EQ (region.end, c.region.end) << c.start << " " << c.end;
        EXPECT_EQ (loop.start, c.loop.start) << c.start << " " << c.end;
        EXPECT_EQ (loop.end, c.loop.end) << c.start << " " << c.end;
    }
}

// Region [100, 200) of a 1000-frame sample.
TEST (PadTable, SetLoopStaysInsideTheRegion)
{
    struct Case
    {
        int start, end;
        Span loop;
    };
    // The start is limited to the region's last frame, 199, and the end to at least one frame
    // after it, so (250, 300) becomes [199, 200). A reversed pair such as (150, 120) keeps its
    // start and gets a length of one.
    constexpr std::array cases{
        Case{0, 100000, {100, 200}},
        Case{150, 120, {150, 151}},
        Case{250, 300, {199, 200}},
        Case{120, 180, {120, 180}},
    };

    PadTable table;
    table.setPadSample (8, test::makeAsset (1000), 100, 200);
    for (const auto& c : cases)
    {
        table.setLoop (8, c.start, c.end);
        EXPECT_EQ (loopOf (table, 8).start, c.loop.start) << c.start << " " << c.end;
        EXPECT_EQ (loopOf (table, 8).end, c.loop.end) << c.start << " " << c.end;
    }

    table.setLoop (9, 0, 10); // empty region: nothing happens
    EXPECT_EQ (loopOf (table, 9).end, 0);
}

TEST (PadTable, BanksAndSelectionAreClamped)
{
    // Pairs of the given and the stored count; at least one bank stays in use and at most 26.
    constexpr std::array<std::array<int, 2>, 5> numBanks{{{0, 1}, {-5, 1}, {40, 26}, {3, 3}, {26, 26}}};
    PadTable table;
    for (const auto& [given, stored] : numBanks)
    {
        table.setNumBanks (given);
        EXPECT_EQ (table.getNumBanks(), stored) << given;
    }

    // The last case above left 26 banks. With two, the highest active bank is 1, which is what 5
    // must become.
    table.setNumBanks (2);
    constexpr std::array<std::array<int, 2>, 4> activeBanks{{{5, 1}, {-1, 0}, {1, 1}, {0, 0}}};
    for (const auto& [given, stored] : activeBanks)
    {
        table.setActiveBank (given);
        EXPECT_EQ (table.getActiveBank(), stored) << given;
    }

    // The selection is limited by the pads that exist and not by the banks in use: 500 becomes 415
    // although two banks end at pad 31.
    constexpr std::array<std::array<int, 2>, 3> selected{{{-3, 0}, {500, 415}, {17, 17}}};
    for (const auto& [given, stored] : selected)
    {
        table.setSelectedPad (given);
        EXPECT_EQ (table.getSelectedPad(), stored) << given;
    }
}

TEST (PadTable, BankTunesAreClampedAndWritten)
{
    struct Case
    {
        float semitones, cents;
        float storedSemitones, storedCents, total;
        const char* text;
    };
    // Semitones are limited to 24 either way and rounded to whole steps, halves away from zero;
    // cents are limited to 100 either way. The total is semitones + cents / 100, so -1 and -20
    // give -1.2. NaN takes the lower bound of both, and the text leaves out cents of 0.
    const std::array cases{
        Case{30.4f, 150.0f, 24.0f, 100.0f, 25.0f, "+24 st +100 ct"},
        Case{2.0f, 0.0f, 2.0f, 0.0f, 2.0f, "+2 st"},
        Case{-1.0f, -20.0f, -1.0f, -20.0f, -1.2f, "-1 st -20 ct"},
        Case{0.0f, 5.0f, 0.0f, 5.0f, 0.05f, "0 st +5 ct"},
        Case{2.5f, 0.0f, 3.0f, 0.0f, 3.0f, "+3 st"},
        Case{-2.5f, 0.0f, -3.0f, 0.0f, -3.0f, "-3 st"},
        Case{nan, nan, -24.0f, -100.0f, -25.0f, "-24 st -100 ct"},
    };

    PadTable table;
    for (const auto& c : cases)
    {
        table.setBankTune (5, c.semitones, c.cents);
        EXPECT_EQ (table.bankSemitones (5), c.storedSemitones) << c.text;
        EXPECT_EQ (table.bankCents (5), c.storedCents) << c.text;
        // Compared with a float tolerance because the total is calculated, whereas the stored
        // parts above must match exactly.
        EXPECT_FLOAT_EQ (table.bankTune (5), c.total) << c.text;
        EXPECT_EQ (table.bankTuneText (5), c.text);
    }

    table.clearBankTunes();
    EXPECT_EQ (table.bankTune (5), 0.0f);
    EXPECT_EQ (table.bankTuneText (5), "0 st");
}

// Two banks in use: pads 0 … 31. Pads 0 … 3 are loaded, loading, missing and failed.
TEST (PadTable, NextFreePadSkipsLoadingAndMissingPads)
{
    PadTable table;
    table.setPadSample (0, test::makeAsset (10), 0, 0);
    table.pad (1).state = LoadState::loading;
    table.pad (2).state = LoadState::fileMissing;
    table.pad (3).state = LoadState::loadFailed;

    // A failed load counts as free, so pad 3 is the first answer, and a negative start searches
    // from pad 0.
    EXPECT_EQ (table.nextFreePad (0), 3);
    EXPECT_EQ (table.nextFreePad (-7), 3);
    EXPECT_EQ (table.nextFreePad (4), 4);
    EXPECT_EQ (table.nextFreePad (31), 31);
    // Pad 32 belongs to the third bank, which isn't in use, and a start beyond the range isn't
    // pulled back to 31.
    EXPECT_EQ (table.nextFreePad (32), -1);

    for (int p = 4; p < 32; ++p)
        table.pad (p).state = LoadState::loading;
    // Pad 3 is still free at this point: the search runs upwards from its start and doesn't wrap
    // round.
    EXPECT_EQ (table.nextFreePad (4), -1);
    table.pad (3).state = LoadState::loading;
    EXPECT_EQ (table.nextFreePad (0), -1); // never beyond pad 31

    // The third bank adds pads 32 to 47, and the first of them becomes the answer.
    table.setNumBanks (3);
    EXPECT_EQ (table.nextFreePad (0), 32);
}

TEST (PadTable, ChainOrderWordsDecodeOnlyPermutations)
{
    struct Case
    {
        std::uint64_t word;
        std::array<int, 10> order;
    };
    // Read the words from the right: 0x0987654321 has 1 in its lowest digit, so slot 0 holds
    // module 1 and slot 9 holds module 0. A repeated digit or one above 9 discards the whole word
    // in favour of the identity order; the valid digits aren't kept.
    constexpr std::array cases{
        Case{0x9876543210ull, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        Case{0x0987654321ull, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
        Case{0x9876543211ull, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, // module 1 twice
        Case{0x98765432A0ull, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, // module 10
        Case{0x0123456789ull, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (unpackChainOrder (c.word).slots, c.order) << std::hex << c.word;

    // The default order and its packed form must agree at compile time, so that fresh rows hold a
    // valid word.
    static_assert (ChainOrder{}.pack() == ChainOrder::identityWord);
    static_assert (!ChainOrder{{0, 0, 2, 3, 4, 5, 6, 7, 8, 9}}.isPermutation());
}

TEST (PadTable, SetChainOrderIgnoresNonPermutations)
{
    PadTable table;
    table.setChainOrder (12, ChainOrder{{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}});
    EXPECT_EQ (table.row (12).chainOrder.load(), 0x0123456789ull);

    // A duplicate, a module above 9 and a negative one. Each is ignored outright, so the earlier
    // order stays in place and isn't reset to the identity.
    table.setChainOrder (12, ChainOrder{{9, 9, 7, 6, 5, 4, 3, 2, 1, 0}});
    table.setChainOrder (12, ChainOrder{{10, 8, 7, 6, 5, 4, 3, 2, 1, 0}});
    table.setChainOrder (12, ChainOrder{{-1, 8, 7, 6, 5, 4, 3, 2, 1, 0}});
    EXPECT_EQ (table.row (12).chainOrder.load(), 0x0123456789ull);

    table.row (13).chainOrder.store (0x9876543211ull); // a damaged word reads as the identity
    EXPECT_EQ (table.chainOrder (13), ChainOrder{});
}

TEST (PadTable, MoveChainSlotShiftsTheModulesBetween)
{
    struct Case
    {
        int from, to;
        std::uint64_t word;
    };
    // A move takes the module out and inserts it at the target. From 2 to 4, the order 0 1 2 3 4
    // becomes 0 1 3 4 2, which reads 0x9876524310 with slot 0 as the lowest digit. Positions
    // outside 0 to 9 are limited, so (-3, 20) equals (0, 9).
    constexpr std::array cases{
        Case{0, 9, 0x0987654321ull}, Case{9, 0, 0x8765432109ull}, Case{-3, 20, 0x0987654321ull},
        Case{2, 4, 0x9876524310ull}, Case{4, 2, 0x9876532410ull}, Case{5, 5, 0x9876543210ull},
    };
    for (const auto& c : cases)
    {
        // A new table for each case, since moves build on the order already stored.
        PadTable table;
        table.moveChainSlot (20, c.from, c.to);
        EXPECT_EQ (table.row (20).chainOrder.load(), c.word) << c.from << " " << c.to;
    }
}

TEST (PadTable, PadCodes)
{
    struct Case
    {
        int pad;
        const char* code;
    };
    // Sixteen pads make a bank: 200 is 12 * 16 + 8, so the letter is M, twelve after A, and the
    // number is 8 + 1, written as 09.
    constexpr std::array cases{
        Case{0, "A01"},   Case{9, "A10"},  Case{15, "A16"},   Case{16, "B01"},
        Case{415, "Z16"}, Case{-1, "A01"}, Case{1000, "Z16"}, Case{200, "M09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (padCode (c.pad), c.code) << c.pad;
}

TEST (PadTable, DisplayNames)
{
    PadRecord record;
    EXPECT_EQ (record.displayName(), "");

    record.state = LoadState::fileMissing;
    // Backslashes must split the path on any platform, so a path saved on Windows still shows just
    // its file name.
    record.filePath = "C:\\Samples\\Drums\\Kick 01.wav";
    EXPECT_EQ (record.displayName(), "Kick 01");
    // Just the last extension goes; earlier dots belong to the name.
    record.filePath = "/home/me/loops/break.take2.flac";
    EXPECT_EQ (record.displayName(), "break.take2");

    // The asset's name wins over the path even though the state still says the file is missing.
    record.asset = test::makeAsset (10, "Break");
    EXPECT_EQ (record.displayName(), "Break");
    // Slices count from 0 in the record but are shown from 1, so 2 reads as #3.
    record.slice = 2;
    EXPECT_EQ (record.displayName(), "Break #3");

    record.label = "Snare";
    EXPECT_EQ (record.displayName(), "Snare");

    // The path and the slice are still set here. With neither label nor asset, the path gives a
    // name for a missing file but not for a failed load.
    record.label.clear();
    record.asset = nullptr;
    record.state = LoadState::loadFailed;
    EXPECT_EQ (record.displayName(), "");
}

TEST (PadTable, ClearPadEmptiesRowAndRecord)
{
    PadTable table;
    // Region, volume, chain order and the record fields below all get values that differ from
    // their defaults, so a field that clearPad skips shows up.
    table.setPadSample (30, test::makeAsset (1000), 10, 900);
    table.setParam (30, 0, -6.0f);
    table.moveChainSlot (30, 0, 9);
    {
        // The record is plain data and not atomic, so it is written under the table's lock, held
        // until the end of this block.
        const juce::ScopedLock sl (table.getLock());
        auto& record = table.pad (30);
        record.label = "Hat";
        record.filePath = record.samplePath = "/samples/hat.wav";
        record.error = "gone";
        record.slice = 4;
        record.savedRegionStart = record.savedRegionEnd = record.savedLoopStart = record.savedLoopEnd = 7;
        record.colour = 0xff00ff00u;
    }

    table.clearPad (30);

    const auto& row = table.row (30);
    EXPECT_EQ (row.value (0), 0.0f);
    EXPECT_EQ (row.chainOrder.load(), ChainOrder::identityWord);
    EXPECT_FALSE (table.hasSample (30));
    EXPECT_EQ (row.regionStart.load() + row.regionEnd.load() + row.loopStart.load() + row.loopEnd.load(), 0);

    const auto& record = table.pad (30);
    EXPECT_TRUE (record.label.isEmpty() && record.filePath.isEmpty() && record.samplePath.isEmpty());
    EXPECT_TRUE (record.error.isEmpty() && record.asset == nullptr);
    EXPECT_EQ (record.slice, -1);
    EXPECT_EQ (record.state, LoadState::empty);
    EXPECT_EQ (record.savedRegionStart + record.savedRegionEnd + record.savedLoopStart + record.savedLoopEnd,
               -4);
    EXPECT_EQ (record.colour, 0u);
}

// With an audio reader attached, a replaced or cleared sample is handed over, never dropped
// by the table; on its own the table drops it at once, and detaching drops what waits.
TEST (PadTable, ReplacedSamplesAreHandedOverWhileAnAudioReaderIsAttached)
{
    PadTable table;
    // The test's own pointers account for one reference each, so a count of 1 means that the table
    // has let go.
    const auto first = test::makeAsset (100);
    const auto second = test::makeAsset (100);

    table.setPadSample (0, first, 0, 0);
    table.setPadSample (0, second, 0, 0);
    EXPECT_EQ (table.numReplacedSamples(), 0);
    EXPECT_EQ (first->getReferenceCount(), 1) << "no reader: gone at once";

    table.setAudioReaderAttached (true);
    // This puts second on the waiting list, and the clearPad below adds first, which makes the two
    // entries counted there.
    table.setPadSample (0, first, 0, 0);
    table.setPadSample (0, first, 0, 0); // the same sample again replaces nothing
    table.clearPad (0);
    EXPECT_EQ (table.numReplacedSamples(), 2);
    // One reference is the test's, the other belongs to the waiting list.
    EXPECT_EQ (second->getReferenceCount(), 2);
    EXPECT_EQ (first->getReferenceCount(), 2);

    std::vector<SampleAsset::Ptr> taken;
    // Moves the waiting samples to the caller, oldest first, and leaves the list empty; from here
    // on the caller decides when they are released.
    table.takeReplacedSamples (taken);
    ASSERT_EQ (taken.size(), 2u);
    EXPECT_EQ (taken[0].get(), second.get());
    EXPECT_EQ (taken[1].get(), first.get());
    EXPECT_EQ (table.numReplacedSamples(), 0);

    table.setPadSample (1, second, 0, 0);
    table.clearPad (1);
    table.setAudioReaderAttached (false);
    EXPECT_EQ (table.numReplacedSamples(), 0);
    // taken still refers to second, so it has to be emptied first; a count of 1 then proves that
    // detaching released the waiting reference.
    taken.clear();
    EXPECT_EQ (second->getReferenceCount(), 1);
}

TEST (PadTable, AudioThreadReadsRowsWithoutAllocatingOrLocking)
{
    PadTable table;
    table.setPadSample (5, test::makeAsset (100), 0, 0);
    // Created outside the lambda and filled by reference, so the copy has a place to go without
    // allocating.
    std::array<float, numPadParams> snapshot{};

    const int length = test::runOnAudioThread (
        [&]
        {
            auto& row = table.row (5);
            row.copyValues (snapshot);
            row.hitCount.fetch_add (1);
            row.peak.store (0.5f);
            table.setParam (5, 0, 3.0f);
            // Bank 0 is untuned and adds 0, so the result is still the sample's length of 100.
            return row.publishedSample()->length + (int)table.bankTune (0);
        });

    // The checks run after the call returns, as a failing one builds a message and could allocate.
    EXPECT_EQ (length, 100);
    EXPECT_EQ (snapshot[1], padParamTable[1].defaultValue);
    EXPECT_EQ (table.param (5, 0), 3.0f);
}

} // namespace pad_table_test
} // namespace tsr
