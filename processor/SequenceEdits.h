#pragma once

#include "SeqSnapshot.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace tsr
{

class TSRProcessor;

/** Sequence edits as undo steps by snapshot: the editor takes a snapshot of the lanes it is
    about to change, changes the pattern directly, then commits; the commit records one
    SeqEditAction when anything changed.

    Message thread only. Pattern words are read and written lock-free, so a pattern may play
    (and record) while it is captured or applied. */
class SequenceEdits
{
public:
    explicit SequenceEdits (TSRProcessor& processor) : processor (processor) {}

    /** The listed lanes (all lanes that hold slots when the list is empty) of a pattern;
        a negative pattern is the current one. */
    SeqSnapshot captureSequence (const std::vector<int>& pads, int pattern) const;

    /** Writes all the snapshot stands for into its pattern: its lanes (emptying the others
        of a whole pattern) and its length. */
    void applySequence (const SeqSnapshot& snapshot);

    /** Writes the fields' lanes as the snapshot gives them (empty where it lists none) and,
        when the fields say so, its length; every other lane stays as it is. A pattern other
        than the current one is selected at once while stopped, else at the next bar line. */
    void applySequence (const SeqSnapshot& snapshot, const SeqFields& fields);

    /** Records the change since the before snapshot as one step under the name (opening a
        transaction of that name when open is set); false when nothing changed. */
    bool commitSequenceEdit (const SeqSnapshot& before, const juce::String& name, bool open);

    /** Whether commitSequenceEdit would record a step for the before snapshot now. */
    bool changedSince (const SeqSnapshot& before) const;

private:
    /** The same lanes (or the whole pattern) of the same pattern as the before snapshot, now. */
    SeqSnapshot presentOf (const SeqSnapshot& before) const;

    TSRProcessor& processor;
};

} // namespace tsr
