#include "FxTestSupport.h"

#include "engine/dsp/FxChain.h"
#include "engine/model/ChainOrder.h"
#include "support/FloatMode.h"

#include <gtest/gtest.h>

namespace tsr::test::fx
{
namespace
{

// An impulse into each module alone in its chain, then ten seconds of silence, with the
// caller's flush-to-zero and denormals-are-zero off and then on. Every tail below is set to
// fall past the subnormal range (1.2e-38) within that time: the filter rings at high
// resonance, the EQ boosts, the delay repeats every 50 ms at half level, the reverb decays
// in half a second. The processor's sticky denormal flag, read after every block, tells
// whether any arithmetic touched a subnormal number: none may, either way, and no output
// sample may be subnormal. Both runs give the same samples, so the caller's mode changes
// nothing. A timing test could only say "slower"; the flag says why, and exactly.
class DenormalTail : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;
    static constexpr int blocks = 10 * (int)rate / block;

    struct Tail
    {
        Signal output;
        int blocksWithSubnormalArithmetic = 0;
        int subnormalSamples = 0;
        float lastBlockPeak = 0.0f;
    };

    static ParamRow rowWithOnly (dsp::FxSlot slot)
    {
        auto row = ParamRow()
                       .set ("flt_cut", 1000.0f)
                       .set ("flt_res", 0.9f)
                       .set ("eq_lg", 12.0f)
                       .set ("eq_mg", 12.0f)
                       .set ("eq_hg", 12.0f)
                       .set ("cmp_in", 1.0f)
                       .set ("drv_amt", 24.0f)
                       .set ("exc_mix", 1.0f)
                       .set ("dly_fb", 0.5f)
                       .set ("dly_sync", 0.0f)
                       .set ("dly_time", 50.0f)
                       .set ("rev_decay", 0.5f)
                       .set ("rev_mix", 1.0f);
        for (int s = 0; s < dsp::numFxSlots; ++s)
            row.values[(size_t)dsp::fxEnableRow ((dsp::FxSlot)s)] = s == (int)slot ? 1.0f : 0.0f;
        return row;
    }

    /** The impulse and its tail through `run`, which processes one block in place. */
    template <typename Run>
    static Tail tailOf (bool flushToZero, Run&& run)
    {
        Tail tail;
        tail.output.reserve ((size_t)blocks * block);
        std::array<float, block> left{}, right{};
        left[0] = right[0] = 0.5f;
        for (int b = 0; b < blocks; ++b)
        {
            bool raised = false;
            {
                ScopedFlushToZero mode (flushToZero);
                DenormalFlag::clear();
                run (left.data(), right.data());
                raised = DenormalFlag::raised();
            }
            tail.blocksWithSubnormalArithmetic += raised ? 1 : 0;
            tail.lastBlockPeak = 0.0f;
            for (size_t i = 0; i < (size_t)block; ++i)
            {
                for (const float x : {left[i], right[i]})
                {
                    tail.subnormalSamples += std::fpclassify (x) == FP_SUBNORMAL ? 1 : 0;
                    tail.lastBlockPeak = std::max (tail.lastBlockPeak, std::abs (x));
                }
                tail.output.push_back (left[i]);
            }
            left.fill (0.0f);
            right.fill (0.0f);
        }
        return tail;
    }

    static Tail chainTail (dsp::FxSlot slot, bool flushToZero)
    {
        dsp::FxChain chain (0);
        chain.prepare (rate, block);
        const auto row = rowWithOnly (slot);
        chain.snapRamps (row.data());
        const dsp::FxTransport transport{rate, 120.0, 0.0f};
        return tailOf (flushToZero,
                       [&] (float* left, float* right)
                       {
                           AudioThreadGuard guard;
                           chain.process (left, right, block, row.data(), ChainOrder::identityWord,
                                          &transport);
                       });
    }
};

TEST_F (DenormalTail, NoModuleTouchesASubnormalOnItsTailEitherWay)
{
    for (int slot = 0; slot < dsp::numFxSlots; ++slot)
    {
        const auto off = chainTail ((dsp::FxSlot)slot, false);
        const auto on = chainTail ((dsp::FxSlot)slot, true);
        EXPECT_EQ (off.blocksWithSubnormalArithmetic, 0) << "slot " << slot;
        EXPECT_EQ (off.subnormalSamples, 0) << "slot " << slot;
        EXPECT_EQ (on.subnormalSamples, 0) << "slot " << slot;
        EXPECT_TRUE (off.output == on.output) << "slot " << slot;
        // The tail did reach the floor: exact zeros, or values within a few steps of the
        // smallest normal number, where it may rest at no cost.
        EXPECT_LT (off.lastBlockPeak, 1.0e-30f) << "slot " << slot;
    }
}

// The flag is a real witness: the same ringing filter run by hand, outside its chain, with
// the caller's flush-to-zero off, does take the slow path on its tail; and the chain puts
// the caller's mode back when it returns.
TEST_F (DenormalTail, TheWitnessSeesAModuleRunWithoutProtection)
{
    dsp::FxChain chain (0);
    chain.prepare (rate, block);
    const auto row = rowWithOnly (dsp::FxSlot::filter);
    const dsp::FxTransport transport{rate, 120.0, 0.0f};
    auto& filter = chain.module (dsp::FxSlot::filter);
    const auto alone = tailOf (false, [&] (float* left, float* right)
                               { filter.process (left, right, block, row.data(), &transport); });
    EXPECT_GT (alone.blocksWithSubnormalArithmetic, blocks / 2);
    EXPECT_GT (alone.subnormalSamples, 0);

    for (const bool flushToZero : {false, true})
    {
        ScopedFlushToZero mode (flushToZero);
        const auto before = _mm_getcsr() & 0x8040u;
        std::array<float, block> left{}, right{};
        chain.process (left.data(), right.data(), block, row.data(), ChainOrder::identityWord, &transport);
        EXPECT_EQ (_mm_getcsr() & 0x8040u, before);
    }
}

} // namespace
} // namespace tsr::test::fx
