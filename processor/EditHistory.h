#pragma once

#include "engine/sample/SampleAsset.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace tsr
{

/** How much the undo history may keep, and the one way the processor's edits reach it.

    Undo steps that hold samples count their units by the bytes of those samples (one unit
    per bytesPerUnit, plus one), so the history's budget of maxUnits is a budget of memory
    as well. The history keeps at least minTransactions steps while they fit the budget; an
    edit that pushes it past the budget drops the oldest steps, however few remain, so a run
    of long samples cannot pin gigabytes. Samples that only dropped steps held are then free
    to go.

    JUCE's undo manager also keeps the last redo branch that a new edit discarded, until the
    next discarded branch replaces it (clearUndoHistory leaves it there too); that branch was
    within the budget, so the history never holds more than twice the budget, and clear()
    lets go of it. */
namespace EditHistory
{
constexpr int maxUnits = 30000;
constexpr int minTransactions = 60;
constexpr size_t bytesPerUnit = 16384; // 30000 units: about 470 MiB of samples

/** Bytes of audio, overview and analysis the sample holds; 0 for null. */
size_t bytesHeldBy (const SampleAsset* asset);

/** 1 + the samples' bytes in units; a sample named twice counts once. */
int unitsFor (const SampleAsset* a, const SampleAsset* b);

/** Empties the history, the redo branch JUCE keeps aside included. */
void clear (juce::UndoManager& history);

/** Opens a transaction of this name first when open is set. */
void begin (juce::UndoManager& history, const juce::String& name);

/** Performs the action and records it under the name (joining the transaction in progress
    when the name is empty), dropping old steps past the budget. False when the action was
    not performed (while the history undoes or redoes, say). */
bool perform (juce::UndoManager& history, std::unique_ptr<juce::UndoableAction> action,
              const juce::String& name = {});
} // namespace EditHistory

} // namespace tsr
