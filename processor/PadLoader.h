#pragma once

#include "engine/model/PadTable.h"
#include "engine/sample/SampleAsset.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>

namespace tsr
{

class TSRProcessor;

/** Loads files onto pads: one file onto a chosen pad, a dropped list onto the chosen and the
    next free pads, and a new file for a pad whose sample went missing.

    A pad's pending flag is set from the start of a load until its answer has been applied;
    free-pad searches skip such pads, and the pad grid shows them as loading. The pad keeps
    playing its old sample meanwhile.

    Every load of a pad also takes a new generation number of that pad. An answer applies
    only while its generation is still the pad's newest, so a later choice for the pad (a
    second drop, a relink, a clear or paste, a restore) always wins over an older load that
    happens to finish after it.

    Message thread only. Answers hold a weak copy of the processor's alive token and do
    nothing once the processor is gone. */
class PadLoader
{
public:
    explicit PadLoader (TSRProcessor& processor) : processor (processor) {}

    /** Loads the file onto the pad; when it arrives it becomes the undo step "Load " + the
        file's name and takes (or refreshes) a slot of the sample pool. Unsupported types are
        refused at once with a status. */
    void loadFileToPad (const juce::File& file, int pad);

    /** The first file onto the start pad, whatever it holds; the others onto the free pads
        after it that no load is pending for. */
    void loadFilesToPads (const juce::StringArray& paths, int startPad);

    /** Points a pad at a new file (its record says loading meanwhile) and loads it, keeping
        the pad's region and loop where they fit and carrying the slices, tune and tempo factor
        of its old path to the new one unless another user of that file would hear them
        (carryRelinkSettings); the status says so when the file kept its own. Returns whether the
        settings went along. Not undoable. */
    bool relinkPad (int pad, const juce::File& file);

    /** Loads the file as the pad's newest load and, when its answer is still the newest, puts
        it on the pad (assignAssetToPad), then calls afterwards with whether a sample arrived.
        The pad's record must already name the file. */
    void loadAndAssign (int pad, const juce::File& file,
                        std::function<void (bool loaded, const juce::String& error)> afterwards = {});

    /** Puts a loaded sample (or the reason there is none) on the pad without an undo step,
        keeping the region and loop its record remembers; clears its pending flag. */
    void assignAssetToPad (int pad, SampleAsset::Ptr asset, const juce::String& error);

    /** Starts a load of the pad: sets its pending flag and returns the load's generation. */
    std::uint32_t beginPadLoad (int pad);

    /** Whether an answer of this generation is still the pad's newest. */
    bool isCurrentLoad (int pad, std::uint32_t generation) const noexcept;

    /** Makes any load in flight for the pad stale and clears its pending flag: an edit that
        chose the pad's content has the last word. */
    void supersedeLoad (int pad);

    bool isLoadPending (int pad) const noexcept { return pending[(size_t)PadTable::clampPad (pad)]; }

    /** The first free pad at or after first (PadTable::nextFreePad) that no load is pending
        for, or -1. */
    int nextFreePad (int first) const;

private:
    void completeFileLoad (int pad, std::uint32_t generation, const juce::String& fileName, SampleAsset::Ptr asset,
                           const juce::String& error);

    TSRProcessor& processor;
    std::array<bool, PadTable::numPads> pending{};
    std::array<std::uint32_t, PadTable::numPads> generations{};
};

} // namespace tsr
