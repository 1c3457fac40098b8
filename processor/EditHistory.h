#pragma once

#include "engine/sample/SampleAsset.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <memory>

namespace tsr
{

/** How much the undo history may keep, and the one way the processor's edits reach it.

    Every step counts its units as JUCE's undo manager does (a pad or pool slot change one, a
    sequence edit by its words), within maxUnits and never fewer than minTransactions steps.
    Memory is bounded apart from that: the samples that nothing but the history keeps alive
    may take maxHeldBytes; past that the oldest steps go as far as it takes to free them, below
    the floor if need be (UndoHistory says which), so a run of long samples cannot pin
    gigabytes.

    JUCE's undo manager also keeps the last redo branch that a new edit discarded, until the
    next discarded branch replaces it (clearUndoHistory leaves it there too), and clear() lets
    go of it. */
namespace EditHistory
{
constexpr int maxUnits = 30000;
constexpr int minTransactions = 60;
constexpr size_t maxHeldBytes = size_t{30000} * 16384; // about 470 MiB of samples

/** Bytes of audio, overview and analysis the sample holds; 0 for null. */
size_t bytesHeldBy (const SampleAsset* asset);

/** A step that changes nothing and holds nothing, one unit in size. */
std::unique_ptr<juce::UndoableAction> emptyStep();

/** Empties the history, the redo branch JUCE keeps aside included. */
void clear (juce::UndoManager& history);

/** Records the edits still open in the processor's history (UndoHistory::OpenEdit), as
    anything that ends them all does (the editor as it closes). */
void closeOpenEdits (juce::UndoManager& history);

/** Opens a new transaction of this name; the edits still open in the processor's history
    (UndoHistory::OpenEdit) are recorded first, as the steps before it. */
void begin (juce::UndoManager& history, const juce::String& name);

/** How many times every hand on a control has been ended (UndoHistory::handEnds); 0 with a
    plain undo manager. */
std::uint64_t handEnds (const juce::UndoManager& history);

/** Undoes or redoes one transaction, after recording the edits still open, as every undo and
    redo key does: an open edit is the newest step, so an undo takes it back first. */
bool undo (juce::UndoManager& history);
bool redo (juce::UndoManager& history);

/** What undo and redo would do now: the transaction each would take back or bring back and
    its name. An open edit that would record a step is the newest one, so undo takes back the
    newest such edit, and its recording discards whatever redo would have brought back. Every
    key and label that offers an undo or a redo asks here. */
struct Offer
{
    bool canUndo = false;
    juce::String undoName;
    bool canRedo = false;
    juce::String redoName;
};
Offer offer (const juce::UndoManager& history);

/** Performs the action and records it under the name (joining the transaction in progress
    when the name is empty); in the processor's history, old steps past the memory budget go.
    False when the action was not performed (while the history undoes or redoes, say). */
bool perform (juce::UndoManager& history, std::unique_ptr<juce::UndoableAction> action,
              const juce::String& name = {});
} // namespace EditHistory

} // namespace tsr
