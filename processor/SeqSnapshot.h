#pragma once

#include "engine/model/PatternStore.h"

#include <vector>

namespace tsr
{

/** One lane of a pattern as PatternStore::laneWords gives it (free slots as 0). */
struct SeqLane
{
    int pad = 0;
    std::vector<PatternWord> words;
};

/** The lanes of one pattern, taken before and after a sequence edit. With wholePattern set
    it stands for every lane: lanes not listed are empty. */
struct SeqSnapshot
{
    std::vector<SeqLane> lanes; // in capture order
    bool wholePattern = false;
    int bars = 1;
    int pattern = 0;

    /** The lanes' pads in lane order, so the same lanes can be taken again. */
    std::vector<int> lanePads() const;

    /** Words in all lanes. */
    size_t numWords() const;

    /** Equal as edits see it: lanes without words dropped, the rest compared in pad order
        (equal pads by their words), and the same flag, bars and pattern. */
    bool sameContent (const SeqSnapshot& other) const;

    /** The words the snapshot gives a pad's lane: those of its last lane of that pad (as
        applying it leaves the lane), none when it lists no such lane. */
    const std::vector<PatternWord>& wordsOf (int pad) const;

    /** The same pattern with only these pads' lanes, as this one gives them (a whole pattern
        gives a lane it does not list as empty; any other snapshot knows nothing of it, so it
        stays out). Never a whole pattern: the lanes left out are not empty, only not taken. */
    SeqSnapshot onlyLanes (const std::vector<int>& pads) const;
};

/** The parts of a pattern one sequence step writes: the lanes whose words differ between its
    two sides, and the length when it differs. A lane the step took along but did not change
    belongs to whatever changes it next, notes the engine records while the step is undone
    among them. */
struct SeqFields
{
    std::vector<int> lanes; // ascending pads
    bool bars = false;
};

/** A lane a snapshot does not list counts as empty. */
SeqFields changedFields (const SeqSnapshot& a, const SeqSnapshot& b);
/** All a snapshot stands for: its listed lanes (every lane for a whole pattern) and the
    length. */
SeqFields allFields (const SeqSnapshot& snapshot);
void copyFields (SeqSnapshot& to, const SeqSnapshot& from, const SeqFields& fields);

} // namespace tsr
