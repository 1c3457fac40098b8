#pragma once

#include "PoolSlotState.h"

#include "engine/model/SampleBankTable.h"
#include "engine/sample/SampleAsset.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace tsr
{

class TSRProcessor;

/** The processor's edits of the sample pool: slot records and their undo, selecting a slot,
    putting a loaded sample into the pool, loading a file into a slot and filling slots from
    dropped files and folders. Pool changes are undo steps (PoolSlotAction, PoolSwapAction).

    Message thread only; the sample-bank lock is held only while a slot is copied or written.
    Slots are clamped into 0 … 127. */
class PoolEdits
{
public:
    explicit PoolEdits (TSRProcessor& processor) : processor (processor) {}

    PoolSlotState capturePoolSlot (int slot) const;

    /** Writes the given fields of the record into the slot and its row; a sample that is
        loading a file without its sample yet starts that load again (so redoing a load loads). */
    void applyPoolSlot (int slot, const PoolSlotState& state, const PoolSlotFields& fields);

    void swapPoolSlots (int a, int b);

    /** -1, or an empty slot, selects none. Not undoable. */
    void selectSampleSlot (int slot);

    /** Puts a loaded sample that has a file into the pool, joining the transaction in
        progress; returns its slot, or -1 (no sample, no file, or the pool is full). */
    int addToSampleBanks (SampleAsset::Ptr asset);

    /** Starts loading the file into the slot; its answer lands on the slot wherever moves
        (swapPoolSlots) have taken it meanwhile, and is ignored once that slot no longer loads
        that file or has started another load. */
    void loadPoolSlot (int slot, const juce::File& file, bool select);

    /** Points a slot whose file went missing at a new file and loads it, carrying the slices,
        tune and tempo factor of its old path to the new one unless another user of that file
        would hear them (carryRelinkSettings); the status says so when the file kept its own.
        Returns whether the settings went along. Not undoable. */
    bool relinkPoolSlot (int slot, const juce::File& file);

    /** Places dropped files (folders expanded) in free slots from the current bank on, the
        first one in the preferred slot when one is given (0 or more), as one "Load samples"
        step; returns the first slot used or -1. */
    int loadFilesToSampleBanks (const juce::StringArray& paths, int preferredSlot);

    /** The slot the editor opens once its load has finished, -1 for none; it follows moves. */
    int pendingOpenSlot = -1;

    /** Asks the editor to select a loaded slot and open it in the sample editor: the slot is
        written first, then the serial counts up. */
    struct OpenSlotRequest
    {
        std::int32_t serial = 0;
        std::int32_t slot = -1;
    };
    OpenSlotRequest openSlotRequest;

    /** The first empty slot from `from` on, else from slot 0; -1 when the pool is full. */
    int firstEmptySlot (int from) const;

private:
    void requestOpen (int slot);
    void completeSlotLoad (std::uint32_t load, const juce::String& path, bool select, SampleAsset::Ptr asset,
                           const juce::String& error);

    TSRProcessor& processor;
    /** Each slot's newest load, numbered over all slots; swapped along with the slots. */
    std::array<std::uint32_t, SampleBankTable::numSlots> slotLoads{};
    std::uint32_t lastSlotLoad = 0;
};

} // namespace tsr
