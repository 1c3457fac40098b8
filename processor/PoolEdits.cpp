/*
 * Edits the sample pool, where each slot is a sample record in the bank table plus an effect row
 * in the pad table, and captures, writes and swaps treat the two together. Dropped files become
 * undo steps whose perform writes a loading record through applyPoolSlot, which in turn starts the
 * load. A load takes a new number kept with its slot, and completeSlotLoad finds the slot again by
 * that number, so moves are followed and outdated answers dropped. Finished loads write the slot
 * directly, without an undo step of their own, and may ask the editor to open it.
 */
#include "PoolEdits.h"

#include "DropList.h"
#include "EditHistory.h"
#include "PoolSlotAction.h"
#include "RelinkSettings.h"
#include "TSRProcessor.h"

#include "platform/PlatformPaths.h"

#include <algorithm>
#include <utility>

namespace tsr
{
namespace
{
// Slot rows start at firstSlotRow, so slot 5 is row firstSlotRow + 5; the clamp keeps a bad index
// from landing on a row outside the slots' range.
int slotRow (int slot)
{
    return PadTable::firstSlotRow + SampleBankTable::clampSlot (slot);
}

juce::String assetPath (const SampleAsset& asset)
{
    return asset.file.getFullPathName();
}
} // namespace

PoolSlotState PoolEdits::capturePoolSlot (int slot) const
{
    const int s = SampleBankTable::clampSlot (slot);
    PoolSlotState state;
    {
        const juce::ScopedLock sl (processor.sampleBanks.getLock());
        state.sampleSlot = processor.sampleBanks.slot (s);
    }
    const auto& row = processor.padTable.row (slotRow (s));
    row.copyValues (state.params);
    state.order = row.chainOrder.load();
    return state;
}

void PoolEdits::applyPoolSlot (int slot, const PoolSlotState& state, const PoolSlotFields& fields)
{
    const int s = SampleBankTable::clampSlot (slot);
    const int row = slotRow (s);
    for (int i = 0; i < numPadParams; ++i)
        if (fields.params[(size_t)i])
            processor.padTable.setParam (row, i, state.params[(size_t)i]);
    if (fields.order)
        processor.padTable.row (row).chainOrder.exchange (state.order);

    // The record is stored whole, so the wanted groups are laid over a fresh capture: a step that
    // changed only the name leaves the sample, path and load state the slot holds now.
    if (fields.sample || fields.name)
    {
        auto merged = capturePoolSlot (s);
        copyFields (merged, state, fields);
        processor.sampleBanks.setSlot (s, merged.sampleSlot);

        // Undo or redo can bring back a record that was captured while loading; its old answer may
        // have been dropped by now, so the file is loaded anew, or the slot would stay loading.
        // This also starts the first load of a dropped file.
        const auto& loading = merged.sampleSlot;
        if (fields.sample && loading.state == LoadState::loading && loading.asset == nullptr &&
            loading.filePath.isNotEmpty() && juce::File::isAbsolutePath (loading.filePath))
            loadPoolSlot (s, juce::File (loading.filePath), false);
    }

    processor.sendChangeMessage();
}

void PoolEdits::swapPoolSlots (int a, int b)
{
    a = SampleBankTable::clampSlot (a);
    b = SampleBankTable::clampSlot (b);
    if (a == b)
        return;

    processor.sampleBanks.swapSlots (a, b);
    auto& table = processor.padTable;
    const int rowA = slotRow (a), rowB = slotRow (b);
    for (int i = 0; i < numPadParams; ++i)
    {
        const float va = table.param (rowA, i);
        table.setParam (rowA, i, table.param (rowB, i));
        table.setParam (rowB, i, va);
    }
    // The inner exchange puts A's order into row B and hands back B's old order, which the outer
    // one stores in row A.
    const auto orderA = table.row (rowA).chainOrder.load();
    table.row (rowA).chainOrder.exchange (table.row (rowB).chainOrder.exchange (orderA));

    // A load in flight, and the wish to open its slot, move with the sample.
    std::swap (slotLoads[(size_t)a], slotLoads[(size_t)b]);
    if (pendingOpenSlot == a || pendingOpenSlot == b)
        pendingOpenSlot = pendingOpenSlot == a ? b : a;
    processor.sendChangeMessage();
}

void PoolEdits::selectSampleSlot (int slot)
{
    auto& banks = processor.sampleBanks;
    int current = -1;
    if (slot >= 0)
    {
        const int s = SampleBankTable::clampSlot (slot);
        const juce::ScopedLock sl (banks.getLock());
        if (banks.slot (s).state != LoadState::empty)
            current = s;
    }
    banks.setCurrentSlot (current);
    processor.sendChangeMessage();
}

// The second pass starts at 0, so the search wraps: from 120, with 120 to 127 taken and slot 3
// empty, it returns 3. A negative start counts as 0.
int PoolEdits::firstEmptySlot (int from) const
{
    auto& banks = processor.sampleBanks;
    const juce::ScopedLock sl (banks.getLock());
    for (int pass = 0; pass < 2; ++pass)
        for (int s = pass == 0 ? std::max (from, 0) : 0; s < SampleBankTable::numSlots; ++s)
            if (banks.slot (s).state == LoadState::empty)
                return s;
    return -1;
}

// Looks for a home in three steps: the slot already holding this very asset, then one naming the
// same path, then the first empty one from the current bank on. A sample found loaded already adds
// no undo step.
int PoolEdits::addToSampleBanks (SampleAsset::Ptr asset)
{
    if (asset == nullptr || assetPath (*asset).isEmpty())
        return -1;

    auto& banks = processor.sampleBanks;
    const auto path = assetPath (*asset);
    int slot = -1;
    bool alreadyLoaded = false;
    {
        const juce::ScopedLock sl (banks.getLock());
        for (int s = 0; s < SampleBankTable::numSlots && slot < 0; ++s)
            if (banks.slot (s).asset == asset)
                slot = s;
    }
    if (slot < 0)
        slot = banks.findSlotByPath (path);
    if (slot < 0)
        slot = firstEmptySlot (banks.getCurrentBank() * SampleBankTable::slotsPerBank);
    if (slot < 0)
        return -1;

    {
        const juce::ScopedLock sl (banks.getLock());
        const auto& held = banks.slot (slot);
        alreadyLoaded = held.asset == asset && held.state == LoadState::loaded;
    }

    if (!alreadyLoaded)
    {
        auto before = capturePoolSlot (slot);
        // A slot that was in use keeps its effect row and a name the user gave; an empty one
        // starts from a new state, so values left in its row are reset to the defaults.
        auto after = before.sampleSlot.state != LoadState::empty ? before : PoolSlotState();
        after.sampleSlot.asset = asset;
        after.sampleSlot.filePath = path;
        if (!after.sampleSlot.customName)
            after.sampleSlot.name = platform::fileStemOf (path);
        after.sampleSlot.state = LoadState::loaded;
        after.sampleSlot.error = {};
        EditHistory::perform (processor.getUndoManager(),
                              std::make_unique<PoolSlotAction> (processor, slot, std::move (before), std::move (after)));
    }
    processor.sendChangeMessage();
    return slot;
}

void PoolEdits::loadPoolSlot (int slot, const juce::File& file, bool select)
{
    const int s = SampleBankTable::clampSlot (slot);
    const auto path = file.getFullPathName();
    bool loadingThis = false;
    {
        const juce::ScopedLock sl (processor.sampleBanks.getLock());
        const auto& held = processor.sampleBanks.slot (s);
        loadingThis = held.state == LoadState::loading && held.filePath == path;
    }
    // applyPoolSlot has already written a loading record for this path when it calls here, so the
    // slot is marked only for other callers or another file.
    if (!loadingThis)
        processor.sampleBanks.markLoading (s, path);

    // Overwriting the slot's number makes an earlier load of it stale, since completeSlotLoad can
    // no longer find the old number. Numbers start at 1, so the zeros of slots not loaded yet
    // match none.
    const auto load = slotLoads[(size_t)s] = ++lastSlotLoad;
    processor.assetPool.loadFile (file,
                                  [&p = processor, load, path, select, alive = processor.getAliveToken()] (
                                      SampleAsset::Ptr asset, const juce::String& error)
                                  {
                                      // Checked before p is touched, as the reference dangles once
                                      // the processor is gone.
                                      if (alive.expired())
                                          return;
                                      p.poolEdits.completeSlotLoad (load, path, select, std::move (asset),
                                                                    error);
                                  });
}

bool PoolEdits::relinkPoolSlot (int slot, const juce::File& file)
{
    const int s = SampleBankTable::clampSlot (slot);
    const auto path = file.getFullPathName();
    juce::String oldPath;
    {
        const juce::ScopedLock sl (processor.sampleBanks.getLock());
        oldPath = processor.sampleBanks.slot (s).filePath;
    }
    // Before the slot names the new file, so that it does not count as one using it.
    const bool carried = oldPath.isEmpty() || carryRelinkSettings (processor, oldPath, path);
    if (!carried)
        processor.setStatus (keptSettingsNote ({platform::fileNameOf (path)}), StatusLine::warning);
    loadPoolSlot (s, file, false);
    return carried;
}

void PoolEdits::completeSlotLoad (std::uint32_t load, const juce::String& path, bool select,
                                  SampleAsset::Ptr asset, const juce::String& error)
{
    // The slot the load was started for, wherever a move has taken it since.
    const auto found = std::find (slotLoads.begin(), slotLoads.end(), load);
    if (found == slotLoads.end())
        return;
    const int slot = (int)(found - slotLoads.begin());

    auto& banks = processor.sampleBanks;
    SampleSlot value;
    {
        const juce::ScopedLock sl (banks.getLock());
        value = banks.slot (slot);
    }
    // Undone, replaced or loading another file since: the answer is stale.
    if (value.state != LoadState::loading || value.filePath != path)
        return;

    if (asset != nullptr)
    {
        processor.padEdits.applySampleSettings (*asset);
        if (assetPath (*asset).isNotEmpty())
            value.filePath = assetPath (*asset);
        if (!value.customName)
            value.name = value.filePath.isNotEmpty() ? platform::fileStemOf (value.filePath) : asset->name;
        value.asset = asset;
        value.state = LoadState::loaded;
        value.error = {};
        banks.setSlot (slot, value);

        // A load from applyPoolSlot passes select as false, so the first dropped file is opened
        // through pendingOpenSlot instead; it is cleared so that the slot opens once.
        if (select || slot == pendingOpenSlot)
        {
            pendingOpenSlot = -1;
            banks.setCurrentSlot (slot);
            requestOpen (slot);
        }
    }
    else
    {
        // A file that is there but did not load is loadFailed; a path that is not absolute or has
        // no file is fileMissing, the state ProjectJobs::relinkMissing searches for.
        const bool exists = juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
        value.asset = nullptr;
        value.state = exists ? LoadState::loadFailed : LoadState::fileMissing;
        value.error = error;
        banks.setSlot (slot, value);
        if (select)
            processor.setStatus (error, StatusLine::warning);
    }
    processor.sendChangeMessage();
}

// Counts in unsigned arithmetic, so 2147483647 wraps to -2147483648 without signed overflow; the
// serial changes on each request, even when the same slot is asked for twice.
void PoolEdits::requestOpen (int slot)
{
    openSlotRequest.slot = slot;
    openSlotRequest.serial = (std::int32_t)((std::uint32_t)openSlotRequest.serial + 1u);
}

int PoolEdits::loadFilesToSampleBanks (const juce::StringArray& paths, int preferredSlot)
{
    const auto files = expandDropList (paths, processor.assetPool);
    if (files.isEmpty())
    {
        processor.setStatus ("No supported audio files (WAV, AIFF, FLAC, MP3, OGG).", StatusLine::warning);
        return -1;
    }

    auto& banks = processor.sampleBanks;
    int next = banks.getCurrentBank() * SampleBankTable::slotsPerBank;
    int placed = 0;
    int first = -1;
    int leftOver = 0;
    juce::String placedName; // of the first file placed: the one the summary names

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& path = files[i];
        const int found = banks.findSlotByPath (path);
        if (found >= 0)
        {
            // A file already in the pool is not placed again; only the first of the drop is then
            // selected, and opened if its sample is there.
            if (i == 0)
            {
                first = found;
                bool loaded = false;
                {
                    const juce::ScopedLock sl (banks.getLock());
                    loaded = banks.slot (found).state == LoadState::loaded && banks.slot (found).asset != nullptr;
                }
                if (loaded)
                    requestOpen (found);
            }
            continue;
        }

        // With preferredSlot 5 the first file takes slot 5, whatever it holds, and the next
        // searches from 6; past the last slot the search wraps to 0.
        const int target = i == 0 && preferredSlot >= 0 ? SampleBankTable::clampSlot (preferredSlot) : firstEmptySlot (next);
        if (target < 0)
        {
            leftOver = files.size() - i;
            break;
        }

        // Set before the step below, whose perform starts the load that will look at it.
        if (i == 0)
            pendingOpenSlot = target;
        // The transaction opens at the first placement, so a drop of files that are all in the
        // pool already begins no step.
        if (placed == 0)
            EditHistory::begin (processor.getUndoManager(), "Load samples");

        PoolSlotState after;
        after.sampleSlot.filePath = path;
        after.sampleSlot.name = platform::fileStemOf (path);
        after.sampleSlot.state = LoadState::loading;
        EditHistory::perform (processor.getUndoManager(),
                              std::make_unique<PoolSlotAction> (processor, target, capturePoolSlot (target), std::move (after)),
                              "Load samples");
        if (placed++ == 0)
            placedName = platform::fileNameOf (path);
        next = target + 1;
        if (i == 0)
            first = target;
    }

    if (first >= 0)
    {
        banks.setCurrentSlot (first);
        banks.setCurrentBank (first / SampleBankTable::slotsPerBank);
    }

    if (leftOver > 0)
    {
        processor.setStatus (juce::String (leftOver)
                                 + " file(s) not loaded: the sample banks are full. Remove samples you no longer need "
                                   "(Ctrl + right-click).",
                             StatusLine::warning);
    }
    else if (placed > 0)
    {
        const auto what = placed == 1 ? placedName : juce::String (placed) + " samples";
        processor.setStatus (what + " -> sample bank " + sampleSlotName (first).substring (0, 1)
                                 + ". Hold Ctrl to see the samples on the pads.",
                             StatusLine::normal);
    }
    processor.sendChangeMessage();
    return first;
}

} // namespace tsr
