#include "ChainTestSupport.h"
#include "ColourTestSupport.h"

#include "engine/dsp/ColorModule.h"
#include "engine/dsp/DriveModule.h"
#include "engine/dsp/FilterModule.h"

#include <gtest/gtest.h>

namespace tsr::test::fx
{
namespace
{

// A 200 Hz tone through a 400 Hz 24 dB low-pass and a hard drive. Filter first, the drive's
// odd harmonics (600, 1000 Hz …) are made after the filter and stay; drive first, the filter
// takes them away. Either way the chain must give exactly what the two modules give when run
// by hand in the same order.
//
//   filter → drive:  200 Hz ─[LP 400]─[DIST]─ rich in 1000 Hz
//   drive → filter:  200 Hz ─[DIST]─[LP 400]─ 1000 Hz ~32 dB down
class FxChainOrder : public ::testing::Test
{
protected:
    static constexpr int frames = 24000;

    ParamRow params = ParamRow()
                          .set ("flt_on", 1.0f)
                          .set ("flt_type", 0.0f)
                          .set ("flt_cut", 400.0f)
                          .set ("flt_res", 0.1f)
                          .set ("drv_on", 1.0f)
                          .set ("drv_model", 3.0f)
                          .set ("drv_amt", 24.0f);
    Signal input = sine (200.0, chainRate, frames, 0.5f);

    /** The chain's output for a packed order, its ramps snapped so that nothing fades. */
    Signal throughChain (std::uint64_t order, const ParamRow& row)
    {
        dsp::FxChain chain (0);
        chain.prepare (chainRate, chainBlock);
        chain.snapRamps (row.data());
        Signal left = input, right = input;
        runChain (chain, left, right, 0, frames, row, order);
        return left;
    }

    /** Filter and drive run by hand, prepared as the chain prepares its modules. */
    Signal byHand (bool filterFirst)
    {
        dsp::FilterModule filter;
        dsp::DriveModule drive;
        filter.prepare (chainRate, dsp::minPreparedBlock);
        drive.prepare (chainRate, dsp::minPreparedBlock);
        Signal left = input, right = input;
        dsp::FxModule* first = filterFirst ? (dsp::FxModule*)&filter : &drive;
        dsp::FxModule* second = filterFirst ? (dsp::FxModule*)&drive : &filter;
        processStereo (*first, left, right, params, chainBlock, chainRate);
        processStereo (*second, left, right, params, chainBlock, chainRate);
        return left;
    }

    double harmonicDb (const Signal& s)
    {
        return decibels (toneAmplitude (s, 1000.0, chainRate, 4800, 19200));
    }
};

TEST_F (FxChainOrder, RunsTheModulesInTheWordsOrder)
{
    struct Case
    {
        ChainOrder order;
        bool filterFirst;
    };
    const std::array cases{
        Case{ChainOrder{}, true},
        Case{ChainOrder{{3, 0, 1, 2, 4, 5, 6, 7, 8, 9}}, false},
        Case{ChainOrder{{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}}, false},
        Case{ChainOrder{{1, 2, 0, 4, 5, 6, 7, 8, 9, 3}}, true},
    };
    const Signal filterThenDrive = byHand (true), driveThenFilter = byHand (false);

    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.order.isPermutation());
        const auto out = throughChain (c.order.pack(), params);
        const auto& expected = c.filterFirst ? filterThenDrive : driveThenFilter;
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ (out[(size_t)i], expected[(size_t)i]) << std::hex << c.order.pack() << " frame " << i;
    }

    // The two orders are measurably different sounds, not rounding apart.
    EXPECT_GT (harmonicDb (filterThenDrive) - harmonicDb (driveThenFilter), 20.0);
}

// A repeated or out-of-range nibble reads as the slot order 0 … 9; bits above the tenth
// nibble carry nothing.
TEST_F (FxChainOrder, InvalidWordRunsTheSlotOrder)
{
    constexpr std::array<std::uint64_t, 5> invalid{
        0x9876543200ull, // 0 twice, 1 missing
        0xA876543210ull, // 10 at position 9
        0xF876543213ull, // out of range and repeated
        0x0ull,          // all Filter
        0x1111111111ull,
    };
    const Signal filterThenDrive = byHand (true);
    for (const auto word : invalid)
        EXPECT_EQ (throughChain (word, params), filterThenDrive) << std::hex << word;
    EXPECT_EQ (throughChain (0xABC0009876543210ull, params), filterThenDrive);
}

// The chain's id reaches its colour module: its spread is the one the seeding rule gives for
// that id, worked out by hand.
TEST (FxChainColour, SpreadFollowsTheChainId)
{
    for (const int id : {0, 7, 415, 416 + 127, 544})
    {
        dsp::FxChain chain (id);
        const auto& colour = dynamic_cast<dsp::ColorModule&> (chain.module (dsp::FxSlot::color));
        const auto expected = expectedSpread (id);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& spread = colour.spread (channel);
            const auto& values = expected.values[(size_t)channel];
            for (size_t bit = 0; bit < spread.bitErrors.size(); ++bit)
                EXPECT_EQ (spread.bitErrors[bit], values[bit]) << "id " << id << " channel " << channel;
            EXPECT_EQ (spread.tolerances[0], values[24]) << "id " << id << " channel " << channel;
            EXPECT_EQ (spread.tolerances[1], values[25]) << "id " << id << " channel " << channel;
        }
        EXPECT_EQ (colour.driftSeed(), expected.driftSeed) << "id " << id;
    }
}

} // namespace
} // namespace tsr::test::fx
