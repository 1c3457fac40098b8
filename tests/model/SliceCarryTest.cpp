// A sample's settings going from its old path to a new one: where the new path's own entries stay
// and where they give way, with a set that has no markers (the sample editor keeps one for every
// sample it shows) counting as no slices, and no tune or tempo entry standing for the default.

#include "engine/model/SliceStore.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tsr
{
namespace
{
constexpr const char* from = "/old/Loop.wav";
constexpr const char* to = "/new/Loop.wav";

// One path's entries: 0 semitones and factor 1 store nothing; noSet stores no set at all.
struct Entries
{
    float semitones;
    float factor;
    std::vector<int> markers;
    bool noSet;
};

void store (SliceStore& slices, const char* key, const Entries& e)
{
    slices.setTune (key, e.semitones, 0.0f);
    slices.setBpmFactor (key, e.factor);
    if (!e.noSet)
        slices[key].markers = e.markers;
}

TEST (SliceCarryTest, TheNewPathsOwnEntriesStayOrGiveWayAsAsked)
{
    using Carry = SliceStore::Carry;
    struct CarryCase
    {
        Entries before, own;
        Carry how;
        Entries after; // under the new path
        bool holds;    // the new path then holds the old one's settings
    };
    const std::array cases{
        CarryCase{{3, 2, {100}, false}, {0, 1, {}, true}, Carry::whereNone, {3, 2, {100}, false}, true},
        CarryCase{{3, 2, {100}, false}, {5, 1, {7}, false}, Carry::whereNone, {5, 2, {7}, false}, false},
        CarryCase{{3, 2, {100}, false}, {0, 1, {}, false}, Carry::whereNone, {3, 2, {100}, false}, true},
        CarryCase{{3, 2, {}, false}, {0, 1, {}, true}, Carry::whereNone, {3, 2, {}, true}, true},
        CarryCase{{0, 1, {100}, false}, {5, 4, {7}, false}, Carry::replacing, {0, 1, {100}, false}, true},
        CarryCase{{3, 2, {}, false}, {5, 4, {7}, false}, Carry::replacing, {3, 2, {7}, false}, true},
        CarryCase{{0, 1, {}, true}, {5, 4, {}, true}, Carry::replacing, {0, 1, {}, true}, true},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SliceStore slices;
        store (slices, from, c.before);
        store (slices, to, c.own);
        slices.carrySettings (from, to, c.how);

        EXPECT_EQ (slices.tuneFor (to), (std::pair<float, float>{c.after.semitones, 0.0f})) << i;
        const auto factor = slices.bpmFactors.find (to);
        EXPECT_EQ (factor != slices.bpmFactors.end() ? factor->second : 1.0f, c.after.factor) << i;
        const auto* set = slices.findSet (to);
        EXPECT_EQ (set == nullptr, c.after.noSet) << i;
        EXPECT_EQ (set != nullptr ? set->markers : std::vector<int>{}, c.after.markers) << i;
        EXPECT_EQ (slices.tuneFor (from).first, c.before.semitones)
            << i << ": the old path keeps its entries";

        EXPECT_EQ (slices.holdsSettingsOf (to, from), c.holds) << i;
    }
}

} // namespace
} // namespace tsr
