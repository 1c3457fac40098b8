#pragma once

#include "SampleSlot.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <vector>

namespace tsr
{

class PadTable;

/** The project's sample pool: 128 slots in 8 banks of 16 (A to H). Slot s has its own effect
    chain, configured by row 416 + s of the pad table.

    The table keeps each loaded asset's bankSlot naming the slot that holds it, so the engine
    can find a pad's pool slot from its sample. One lock guards everything; every operation
    but slot() takes it, and it is never taken on the audio thread. Every change counts up
    the change counter that the pool view polls. Slot indices are clamped into 0 … 127. */
class SampleBankTable
{
public:
    static constexpr int numSlots = 128;
    static constexpr int slotsPerBank = 16;
    static constexpr int numBanks = 8;

    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Hold the lock while reading or writing the slot. */
    SampleSlot& slot (int index) noexcept;
    const SampleSlot& slot (int index) const noexcept;

    int getCurrentSlot() const;
    /** -1 (none) … 127. */
    void setCurrentSlot (int index);
    int getCurrentBank() const;
    /** 0 … 7. */
    void setCurrentBank (int bank);
    int getChangeCount() const;

    /** The first slot, not empty, whose file path is exactly this one; -1 when none or for an
        empty path. */
    int findSlotByPath (const juce::String& path) const;

    /** Empties the slot and names the file it is about to load. A name the user gave a slot
        whose file is missing or failed survives, so relinking keeps it. */
    void markLoading (int index, const juce::String& filePath);

    void clearAll();

    /** The slot becomes a copy of the value (for pool edits and their undo). */
    void setSlot (int index, const SampleSlot& value);

    /** Exchanges two slots; the current slot follows its sample. */
    void swapSlots (int a, int b);

    /** The element "SampleBanks": the current slot and bank, and a "Sample" child with slot,
        file and, when the user gave it, name for every slot that holds a file. */
    juce::ValueTree writeState() const;

    /** Adds to each "Sample" child of a "SampleBanks" element the slot row's effect values that
        differ from their defaults ("P" children) and its effect order ("fx") when that is not
        the identity. */
    static void writeSlotRows (juce::ValueTree& sampleBanks, const PadTable& pads);

    /** Replaces the pool and the slot rows with a "SampleBanks" element (an invalid tree
        empties them). Children whose "slot" is missing, not a number or outside 0 … 127 are
        skipped whole; relative paths and slots filled by an earlier child load no file.
        Returns the slots marked loading, in order, whose files the caller loads next. */
    std::vector<int> readState (const juce::ValueTree& sampleBanks, PadTable& pads);

    /** The value readState gives effect parameter index of a slot's row from this element:
        the last "Sample" child of that slot that sets it, else the parameter's default. */
    static float savedSlotParam (const juce::ValueTree& sampleBanks, int slot, int index);

    static int clampSlot (int index) noexcept;

private:
    void countChange() noexcept;
    void letGoOfAsset (int index);
    void clearSlot (int index);

    juce::CriticalSection lock;
    int currentSlot = -1;
    int currentBank = 0;
    int changeCount = 0;
    std::array<SampleSlot, numSlots> slots;
};

/** "A01" … "H16": bank letter, then the position from 1 in two digits. */
juce::String sampleSlotName (int index);

} // namespace tsr
