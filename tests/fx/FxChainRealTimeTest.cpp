#include "ChainTestSupport.h"

#include "engine/model/Xorshift.h"

#include <gtest/gtest.h>

namespace tsr::test::fx
{
namespace
{

// Every slot on, then slots flipping on and off at random from block to block, the order word
// changing (now and then to an invalid one) and blocks from 1 frame to more than the chain was
// prepared for: nothing on the audio thread may touch the heap or a lock, and the sound stays
// finite.
TEST (FxChainRealTime, ProcessNeitherAllocatesNorLocks)
{
    ParamRow row;
    for (const int enable : dsp::fxSlotEnableRow)
        row.values[(size_t)enable] = 1.0f;
    row.set ("col_char", 1.0f).set ("col_crunch", 0.6f).set ("lof_bits", 6.0f).set ("dly_fb", 0.8f);

    dsp::FxChain chain (12);
    chain.prepare (chainRate, chainBlock);
    chain.snapRamps (row.data());
    const dsp::FxTransport transport{chainRate, 128.0, -1.0f};
    constexpr std::array<int, 6> blocks{512, 1, 64, 4096, 5000, 333};

    std::vector<float> left (8192), right (8192);
    std::uint32_t random = 0x9e3779b9u;
    AudioThreadGuard guard;
    for (int block = 0; block < 400; ++block)
    {
        const int n = blocks[(size_t)block % blocks.size()];
        for (int i = 0; i < n; ++i)
        {
            left[(size_t)i] = 0.5f * dsp::xorshiftBipolar (dsp::xorshiftNext (random));
            right[(size_t)i] = 0.5f * dsp::xorshiftBipolar (dsp::xorshiftNext (random));
        }
        if (block >= 20)
            for (const int enable : dsp::fxSlotEnableRow)
                if (dsp::xorshiftNext (random) % 5 == 0)
                    row.values[(size_t)enable] = 1.0f - row.values[(size_t)enable];

        ChainOrder order;
        for (int i = ChainOrder::numSlots - 1; i > 0; --i)
            std::swap (order.slots[(size_t)i], order.slots[dsp::xorshiftNext (random) % (unsigned)(i + 1)]);
        const auto word = block % 7 == 0 ? order.pack() | 0xfu : order.pack();

        chain.process (left.data(), right.data(), n, row.data(), word, &transport);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (std::isfinite (left[(size_t)i]) && std::isfinite (right[(size_t)i])) << block;

        chain.isActive (row.data());
        dsp::FxChain::longestDelay (row.data(), transport.bpm);
        chain.module (dsp::FxSlot::comp).getGainReduction();
    }
    chain.clearBuffers (chainBlock);
    chain.snapRamps (row.data());
    chain.reset();
}

} // namespace
} // namespace tsr::test::fx
