/*
 * Checks the conversion between a MidiMapping::Binding and its 64-bit word in both directions. The
 * tests that walk the case table start from one base binding, change it and compare whole words,
 * so a field that spills into its neighbour shows up as well as one at the wrong bit. Further
 * tests feed out-of-range values to the packer and words without the valid bit to the unpacker.
 */
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

// A binding is one 64-bit word: bit 0 valid, 1-2 source, 3-7 channel + 1, 8-14 number,
// 15-16 mode, 17-18 target kind, 19-27 target index, 28-37 target pad + 1. The expected
// words below are written from that layout by hand.

namespace tsr
{
namespace
{
using namespace test;

// A control change on any channel driving parameter 0 of the selected pad: valid, source 1
// and kind 1 set, every other field 0.
constexpr std::uint64_t baseWord = 0x20003;

MidiMapping::Binding base()
{
    return padParamBinding (Source::controlChange, -1, 0, 0);
}

struct PackCase
{
    const char* what;
    void (*change) (MidiMapping::Binding&);
    std::uint64_t word;
};

// Each word is baseWord plus the changed field shifted into place. Channel 15 is stored as 16, and
// 16 << 3 gives 0x80; pad 415 is stored as 416, and 416 << 28 gives 0x1a00000000. A masked case
// wraps to zero: pad 1023 is stored as 1024, whose low ten bits are 0, the same as pad -1.
const PackCase packCases[]{
    {"base", [] (MidiMapping::Binding&) {}, baseWord},
    {"channel 15", [] (MidiMapping::Binding& b) { b.channel = 15; }, 0x20083},
    {"number 127", [] (MidiMapping::Binding& b) { b.number = 127; }, 0x27f03},
    {"number 128 masked", [] (MidiMapping::Binding& b) { b.number = 128; }, baseWord},
    {"mode REL2", [] (MidiMapping::Binding& b) { b.mode = Mode::relativeTwosComplement; }, 0x30003},
    {"source program change", [] (MidiMapping::Binding& b) { b.source = Source::programChange; }, 0x20007},
    {"kind action", [] (MidiMapping::Binding& b) { b.target.kind = TargetKind::action; }, 0x60003},
    {"index 115", [] (MidiMapping::Binding& b) { b.target.index = 115; }, 0x39a0003},
    {"index 511", [] (MidiMapping::Binding& b) { b.target.index = 511; }, 0xffa0003},
    {"index 512 masked", [] (MidiMapping::Binding& b) { b.target.index = 512; }, baseWord},
    {"pad 415", [] (MidiMapping::Binding& b) { b.target.pad = 415; }, 0x1a00020003},
    {"pad 1022", [] (MidiMapping::Binding& b) { b.target.pad = 1022; }, 0x3ff0020003},
    {"pad 1023 masked", [] (MidiMapping::Binding& b) { b.target.pad = 1023; }, baseWord},
    {"every field at its widest",
     [] (MidiMapping::Binding& b) {
         b = {Source::programChange, 15, 127, Mode::relativeTwosComplement, {TargetKind::action, 511, 1022}};
     },
     0x3fffff7f87},
};

TEST (BindingPacking, EachFieldSitsAtItsBitsAndIsMaskedToItsWidth)
{
    for (const auto& c : packCases)
    {
        auto binding = base();
        c.change (binding);
        EXPECT_EQ (MidiMapping::packBinding (binding), c.word) << c.what;
    }
}

TEST (BindingPacking, NothingReachesBeyondBit37AndTheValidBitIsAlwaysSet)
{
    constexpr int extremes[]{-1000, -2, -1, 0, 1, 15, 16, 127, 128, 415, 1022, 1023, 1 << 20};

    for (const int v : extremes)
    {
        // The enums get only the low two bits of v, while channel, number, index and pad get v
        // itself. A negative value has all its high bits set, so a missing mask would show above
        // bit 37.
        const MidiMapping::Binding binding{(Source)(v & 3), v, v, (Mode)(v & 3), {(TargetKind)(v & 3), v, v}};
        const auto word = MidiMapping::packBinding (binding);
        EXPECT_EQ (word >> 38, 0u) << v;
        EXPECT_EQ (word & 1, 1u) << v;
    }
}

TEST (BindingPacking, UnpackingGivesBackEveryInRangeBinding)
{
    for (const auto& c : packCases)
    {
        auto binding = base();
        c.change (binding);
        const auto word = MidiMapping::packBinding (binding);
        // Words are compared, not bindings, because a masked case cannot come back as it went in:
        // number 128 unpacks as 0.
        const auto again = MidiMapping::packBinding (MidiMapping::unpackBinding (word));
        EXPECT_EQ (again, word) << c.what;
    }

    const MidiMapping::Binding full{Source::note, 9, 60, Mode::relative, {TargetKind::action, 3, 25}};
    EXPECT_EQ (MidiMapping::unpackBinding (MidiMapping::packBinding (full)), full);
}

TEST (BindingPacking, AWordWithoutItsValidBitIsTheEmptyBinding)
{
    // The other bits are set in all but the first word, yet none of them may show through once bit
    // 0 is clear.
    constexpr std::uint64_t invalidWords[]{0, 0x20002, 0x3fffff7f86, ~std::uint64_t{1}};

    for (const auto word : invalidWords)
    {
        const auto b = MidiMapping::unpackBinding (word);
        EXPECT_EQ (b.source, Source::none);
        EXPECT_EQ (b.channel, -1);
        EXPECT_EQ (b.number, 0);
        EXPECT_EQ (b.mode, Mode::absolute);
        EXPECT_EQ (b.target.kind, TargetKind::none);
        EXPECT_EQ (b.target.index, 0);
        EXPECT_EQ (b.target.pad, -1);
    }
}

} // namespace
} // namespace tsr
