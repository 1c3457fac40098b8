#include "ChainTestSupport.h"

#include <gtest/gtest.h>

namespace tsr::test::fx
{
namespace
{

// The chain's own buffer holds at least 4096 frames, more when the host's block is longer;
// prepare clears the engine's bookkeeping but keeps the filter offset of the current note.
TEST (FxChainLifecycle, PrepareSizesTheBufferAndClearsBookkeeping)
{
    constexpr std::array<std::pair<int, int>, 4> sizes{{{512, 4096}, {4096, 4096}, {8192, 8192}, {0, 4096}}};
    for (const auto& [maxBlock, length] : sizes)
    {
        dsp::FxChain chain (1);
        chain.active = true;
        chain.silentFrames = 77;
        chain.prepare (chainRate, maxBlock);
        EXPECT_EQ (chain.bufferLength(), length) << maxBlock;
        EXPECT_FALSE (chain.active);
        EXPECT_EQ (chain.silentFrames, 0);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (chain.leftBuffer()[i] + chain.rightBuffer()[i], 0.0f);
    }
}

// A delay echo is pending and the reverb rings when the chain is reset, as the engine does
// when it retires a pad: the tails are gone, the slots fade in again from zero rather than
// starting at full level, and the engine's own fields are left as they were.
TEST (FxChainLifecycle, ResetClearsTailsAndRampsButNotBookkeeping)
{
    const ParamRow row = ParamRow()
                             .set ("dly_on", 1.0f)
                             .set ("dly_model", 2.0f)
                             .set ("dly_sync", 0.0f)
                             .set ("dly_time", 100.0f)
                             .set ("rev_on", 1.0f)
                             .set ("eq_on", 1.0f)
                             .set ("eq_lg", 15.0f);
    dsp::FxChain chain (5);
    chain.prepare (chainRate, chainBlock);
    chain.snapRamps (row.data());
    Signal left = impulse (2 * chainBlock, 1.0f), right = left;
    runChain (chain, left, right, 0, 2 * chainBlock, row);

    chain.active = true;
    chain.silentFrames = 1234;
    chain.filterOffset = -0.5f;
    runOnAudioThread ([&] { chain.reset(); });
    EXPECT_TRUE (chain.active);
    EXPECT_EQ (chain.silentFrames, 1234);
    EXPECT_EQ (chain.filterOffset, -0.5f);
    for (const auto slot : {dsp::FxSlot::delay, dsp::FxSlot::reverb, dsp::FxSlot::eq})
        EXPECT_FALSE (chain.hasRun (slot));

    Signal silence (48000, 0.0f), silenceRight = silence;
    runChain (chain, silence, silenceRight, 0, 48000, row);
    EXPECT_EQ (peakOf (silence), 0.0f) << "no echo or reverb tail survives a reset";

    // A step of 1 through the EQ alone: its first output frame carries one ramp step of wet.
    const ParamRow eqOnly = ParamRow().set ("eq_on", 1.0f).set ("eq_lg", 15.0f);
    chain.reset();
    Signal step (chainBlock, 1.0f), stepRight = step;
    runChain (chain, step, stepRight, 0, chainBlock, eqOnly);
    const double coef = std::exp (-1.0 / (0.002 * chainRate));
    dsp::FxChain snapped (5);
    snapped.prepare (chainRate, chainBlock);
    snapped.snapRamps (eqOnly.data());
    Signal wet (chainBlock, 1.0f), wetRight = wet;
    runChain (snapped, wet, wetRight, 0, chainBlock, eqOnly);
    EXPECT_NEAR (step[0], 1.0 + (wet[0] - 1.0) * (1.0 - coef), 1.0e-5);
    EXPECT_NEAR (step[100], 1.0 + (wet[100] - 1.0) * (1.0 - std::pow (coef, 101)), 1.0e-4);
}

// clearBuffers zeroes what the engine is about to sum voices into and no more; a request
// beyond the buffer is held to it.
TEST (FxChainLifecycle, ClearBuffersZeroesTheFirstFrames)
{
    dsp::FxChain chain (0);
    chain.prepare (chainRate, chainBlock);
    const int length = chain.bufferLength();
    for (const int n : {0, 100, length, length + 50, -3})
    {
        std::fill_n (chain.leftBuffer(), length, 1.0f);
        std::fill_n (chain.rightBuffer(), length, 1.0f);
        runOnAudioThread ([&] { chain.clearBuffers (n); });
        const int cleared = std::clamp (n, 0, length);
        for (int i = 0; i < length; ++i)
        {
            ASSERT_EQ (chain.leftBuffer()[i], i < cleared ? 0.0f : 1.0f) << n << " frame " << i;
            ASSERT_EQ (chain.rightBuffer()[i], i < cleared ? 0.0f : 1.0f) << n << " frame " << i;
        }
    }
}

// Handed more frames than it was prepared for, the chain works through them in prepared
// lengths, exactly as if the caller had split the block, and writes nothing out of bounds.
TEST (FxChainLifecycle, LongerBlockRunsInPreparedLengths)
{
    const ParamRow row =
        ParamRow().set ("eq_on", 1.0f).set ("eq_mg", 9.0f).set ("cho_on", 1.0f).set ("rev_on", 0.7f);
    constexpr int frames = 4096 + 904;
    const Signal input = sine (330.0, chainRate, frames, 0.4f);
    const dsp::FxTransport transport{chainRate, 120.0, 0.0f};

    dsp::FxChain whole (2), split (2);
    for (auto* chain : {&whole, &split})
        chain->prepare (chainRate, chainBlock);

    Signal left = input, right = input, splitLeft = input, splitRight = input;
    runOnAudioThread (
        [&]
        {
            whole.process (left.data(), right.data(), frames, row.data(), ChainOrder::identityWord,
                           &transport);
            split.process (splitLeft.data(), splitRight.data(), 4096, row.data(), ChainOrder::identityWord,
                           &transport);
            split.process (splitLeft.data() + 4096, splitRight.data() + 4096, 904, row.data(),
                           ChainOrder::identityWord, &transport);
        });
    EXPECT_EQ (left, splitLeft);
    EXPECT_EQ (right, splitRight);
    EXPECT_NE (left, input);
}

} // namespace
} // namespace tsr::test::fx
