/*
 * Compares, trims and merges lane snapshots of a pattern, so that an undo step can tell which
 * lanes it changed. changedFields derives the differing lanes from two snapshots, and copyFields
 * carries just those from one to another. Both read lanes through wordsOf, so a missing lane
 * counts as empty and the last of several lanes for a pad decides.
 */
#include "SeqSnapshot.h"

#include <algorithm>

namespace tsr
{
namespace
{
std::vector<SeqLane> normalised (const std::vector<SeqLane>& lanes)
{
    std::vector<SeqLane> result;
    for (const auto& lane : lanes)
        if (!lane.words.empty())
            result.push_back (lane);
    // Ties on the pad are ordered by words, so two snapshots that list the same lanes in different
    // orders still compare equal.
    std::sort (result.begin(), result.end(), [] (const SeqLane& a, const SeqLane& b)
               { return a.pad != b.pad ? a.pad < b.pad : a.words < b.words; });
    return result;
}

// The pads of a pattern's lanes either snapshot lists, ascending, once each.
std::vector<int> listedPads (const SeqSnapshot& a, const SeqSnapshot& b)
{
    std::vector<int> pads;
    for (const auto* s : {&a, &b})
        for (const auto& lane : s->lanes)
            if (lane.pad >= 0 && lane.pad < numPatternLanes)
                pads.push_back (lane.pad);
    std::sort (pads.begin(), pads.end());
    pads.erase (std::unique (pads.begin(), pads.end()), pads.end());
    return pads;
}
} // namespace

std::vector<int> SeqSnapshot::lanePads() const
{
    std::vector<int> pads;
    pads.reserve (lanes.size());
    for (const auto& lane : lanes)
        pads.push_back (lane.pad);
    return pads;
}

size_t SeqSnapshot::numWords() const
{
    size_t n = 0;
    for (const auto& lane : lanes)
        n += lane.words.size();
    return n;
}

bool SeqSnapshot::sameContent (const SeqSnapshot& other) const
{
    if (wholePattern != other.wholePattern || bars != other.bars || pattern != other.pattern)
        return false;
    const auto a = normalised (lanes);
    const auto b = normalised (other.lanes);
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const SeqLane& x, const SeqLane& y) { return x.pad == y.pad && x.words == y.words; });
}

// The reference points into this snapshot, or to a shared empty vector when no lane matches, so
// use it only while lanes is left unchanged.
const std::vector<PatternWord>& SeqSnapshot::wordsOf (int pad) const
{
    static const std::vector<PatternWord> none;
    const auto lane =
        std::find_if (lanes.rbegin(), lanes.rend(), [pad] (const SeqLane& l) { return l.pad == pad; });
    return lane != lanes.rend() ? lane->words : none;
}

// For pads {3, 5, 3}, a snapshot listing 1 and 3 keeps just 3, while a whole pattern listing the
// same keeps 3 and an empty 5.
SeqSnapshot SeqSnapshot::onlyLanes (const std::vector<int>& pads) const
{
    SeqSnapshot kept;
    kept.bars = bars;
    kept.pattern = pattern;
    auto wanted = pads;
    std::sort (wanted.begin(), wanted.end());
    wanted.erase (std::unique (wanted.begin(), wanted.end()), wanted.end());
    for (const int pad : wanted)
        if (wholePattern ||
            std::any_of (lanes.begin(), lanes.end(), [pad] (const SeqLane& l) { return l.pad == pad; }))
            kept.lanes.push_back ({pad, wordsOf (pad)});
    return kept;
}

SeqFields changedFields (const SeqSnapshot& a, const SeqSnapshot& b)
{
    SeqFields fields;
    fields.bars = a.bars != b.bars;
    // A before side listing pads 1 and 2 and an after side listing 2 and 3, with 2 unchanged, give
    // 1 and 3 if those lanes hold words.
    for (const int pad : listedPads (a, b))
        if (a.wordsOf (pad) != b.wordsOf (pad))
            fields.lanes.push_back (pad);
    return fields;
}

SeqFields allFields (const SeqSnapshot& snapshot)
{
    SeqFields fields;
    fields.bars = true;
    // A whole pattern must name its unlisted lanes too, or writing it would leave their old words
    // in place.
    if (snapshot.wholePattern)
        for (int pad = 0; pad < numPatternLanes; ++pad)
            fields.lanes.push_back (pad);
    else
        fields.lanes = listedPads (snapshot, {});
    return fields;
}

void copyFields (SeqSnapshot& to, const SeqSnapshot& from, const SeqFields& fields)
{
    for (const int pad : fields.lanes)
    {
        const auto& words = from.wordsOf (pad);
        // Searched from the back to hit the lane wordsOf reads; a change to an earlier duplicate
        // would not show there.
        const auto lane = std::find_if (to.lanes.rbegin(), to.lanes.rend(),
                                        [pad] (const SeqLane& l) { return l.pad == pad; });
        if (lane != to.lanes.rend())
            lane->words = words;
        else
            to.lanes.push_back ({pad, words});
    }
    if (fields.bars)
        to.bars = from.bars;
}

} // namespace tsr
