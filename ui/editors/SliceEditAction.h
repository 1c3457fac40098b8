#pragma once

#include "engine/model/SliceStore.h"
#include "processor/StepSides.h"
#include "processor/UndoHistory.h"

#include <bitset>

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tsr
{

/** The fields of a slice set one slice step writes, one bit per field in declared order. */
struct SliceFields
{
    std::bitset<10> members;
};

SliceFields changedFields (const SliceSet& a, const SliceSet& b);
void copyFields (SliceSet& to, const SliceSet& from, const SliceFields& fields);

} // namespace tsr

namespace tsr::ui
{

/** One change of a sample's slice set as an undo step: perform writes the fields in which the
    set after the change differs from the one before it, undo writes them back, each under the
    store's lock, each keeping what it replaced for the other way (StepSides) and each followed
    by the hook. A setting changed since (MODE, GRID, SOURCE BPM...) stays as it is. An undo or
    a redo counts in the store's history writes of the key, which drops a search on its way
    for the set (whichever editor asked for it). Edits are never merged, so every one stays its
    own step. The key is known to the history, so a sample file the project moves later (COLLECT)
    takes the step's key with it. */
struct SliceEditAction : public SidedAction
{
    SliceEditAction (juce::UndoManager& history, SliceStore& store, const juce::String& key, SliceSet before,
                     SliceSet after, std::function<void()> onChange);

    int getSizeInUnits() override;

    SliceStore& target;
    juce::String sampleKey;
    StepSides<SliceSet, SliceFields> sides;
    std::function<void()> onChange;
    UndoHistory::StepPaths keyPath;

private:
    void put (bool afterSide) override;
};

/** Whether two sets agree in every field, the lists element by element. */
bool sameSliceSet (const SliceSet& a, const SliceSet& b) noexcept;

} // namespace tsr::ui
