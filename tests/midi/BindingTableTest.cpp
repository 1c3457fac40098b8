#include "MidiTestSupport.h"

#include <gtest/gtest.h>

// The 128 binding slots: a target has at most one binding, one source may drive several
// targets, and a full table refuses more.

namespace tsr
{
namespace
{
using namespace test;

TEST (BindingTable, AddTakesTheFirstFreeSlotAndRefusesNoneSourcesAndTargets)
{
    MidiMapping mapping;
    EXPECT_EQ (mapping.addBinding (padParamBinding (Source::controlChange, -1, 1, 10)), 0);
    EXPECT_EQ (mapping.addBinding (padParamBinding (Source::controlChange, -1, 1, 11)), 1);
    EXPECT_EQ (mapping.addBinding (padParamBinding (Source::none, -1, 1, 12)), -1);
    EXPECT_EQ (mapping.addBinding ({Source::note, -1, 1, Mode::absolute, {TargetKind::none, 3, -1}}), -1);

    mapping.removeBinding ({TargetKind::padParam, 10, -1});
    EXPECT_EQ (mapping.addBinding (padParamBinding (Source::note, 2, 60, 12)), 0);

    const auto list = mapping.bindings();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].first, 0);
    EXPECT_EQ (list[0].second, padParamBinding (Source::note, 2, 60, 12));
    EXPECT_EQ (list[1].first, 1);
    EXPECT_EQ (list[1].second, padParamBinding (Source::controlChange, -1, 1, 11));
}

TEST (BindingTable, ASecondBindingOfOneTargetReplacesTheFirst)
{
    MidiMapping mapping;
    mapping.addBinding (padParamBinding (Source::controlChange, -1, 20, 31, 4));
    mapping.addBinding (padParamBinding (Source::controlChange, -1, 20, 31, 5)); // another pad: kept
    mapping.addBinding (padParamBinding (Source::controlChange, 3, 21, 31, 4));

    const auto list = mapping.bindings();
    ASSERT_EQ (list.size(), 2u);
    // The replacement takes the slot its predecessor freed.
    EXPECT_EQ (list[0].second, padParamBinding (Source::controlChange, 3, 21, 31, 4));
    EXPECT_EQ (list[1].second.target.pad, 5);

    const auto found = mapping.findBinding ({TargetKind::padParam, 31, 4});
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (found->channel, 3);
    EXPECT_FALSE (mapping.findBinding ({TargetKind::padParam, 31, -1}).has_value());
}

TEST (BindingTable, AFullTableRefusesANewTargetButStillReplaces)
{
    MidiMapping mapping;
    for (int i = 0; i < MidiMapping::numBindingSlots; ++i)
        ASSERT_EQ (
            mapping.addBinding (padParamBinding (Source::controlChange, -1, i % 128, i % 116, i / 116)), i);

    EXPECT_EQ (mapping.addBinding (padParamBinding (Source::controlChange, -1, 1, 0, 3)), -1);
    EXPECT_EQ (mapping.bindings().size(), 128u);

    // Replacing the target of slot 5 frees that slot first, so this one lands there.
    EXPECT_EQ (mapping.addBinding (padParamBinding (Source::note, -1, 1, 5, 0)), 5);
    EXPECT_EQ (mapping.bindings().size(), 128u);
}

} // namespace
} // namespace tsr
