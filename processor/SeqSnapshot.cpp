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
    std::sort (result.begin(), result.end(), [] (const SeqLane& a, const SeqLane& b)
               { return a.pad != b.pad ? a.pad < b.pad : a.words < b.words; });
    return result;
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

SeqFields changedFields (const SeqSnapshot& a, const SeqSnapshot& b)
{
    return {a.bars != b.bars};
}

void copyFields (SeqSnapshot& to, const SeqSnapshot& from, const SeqFields& fields)
{
    to.lanes = from.lanes;
    to.wholePattern = from.wholePattern;
    if (fields.bars)
        to.bars = from.bars;
}

} // namespace tsr
