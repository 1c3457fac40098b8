#pragma once

#include "engine/model/SliceStore.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tsr::ui
{

/** One change of a sample's slice settings as an undo step: perform stores the set after the
    change, undo the set before it, each under the store's lock and each followed by the hook.
    Edits are never merged, so every one stays its own step. */
struct SliceEditAction : public juce::UndoableAction
{
    SliceEditAction (SliceStore& store, const juce::String& key, SliceSet before, SliceSet after,
                     std::function<void()> onChange);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    SliceStore& target;
    juce::String sampleKey;
    SliceSet before;
    SliceSet after;
    std::function<void()> onChange;

private:
    void store (const SliceSet& set);
};

/** Whether two sets agree in every field, the lists element by element. */
bool sameSliceSet (const SliceSet& a, const SliceSet& b) noexcept;

} // namespace tsr::ui
