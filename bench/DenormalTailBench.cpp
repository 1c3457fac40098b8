#include "BenchBlock.h"
#include "engine/dsp/FxChain.h"
#include "engine/model/ChainOrder.h"
#include "engine/model/PadParamTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <array>
#include <utility>

// One module's silent tail, long after an impulse, a block of 512 frames at 48 kHz at a time:
// run by hand with flush-to-zero and denormals-are-zero off (the slow path the chain
// avoids), by hand with them on, and through its chain with them off in the caller (the
// chain switches them on itself). Arguments: slot, then 0 by hand with FTZ off, 1 by hand
// with FTZ on, 2 through the chain with FTZ off.
namespace
{
void BM_ModuleTail (benchmark::State& state)
{
    const auto slot = (tsr::dsp::FxSlot)state.range (0);
    const auto how = state.range (1);

    std::array<float, tsr::numPadParams> params{};
    for (int i = 0; i < tsr::numPadParams; ++i)
        params[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    // Settings whose tails ring or repeat long enough to reach the subnormal range.
    constexpr std::pair<const char*, float> ringing[]{
        {"flt_cut", 1000.0f}, {"flt_res", 0.9f},   {"eq_lg", 12.0f},  {"eq_mg", 12.0f}, {"eq_hg", 12.0f},
        {"cmp_in", 1.0f},     {"drv_amt", 24.0f},  {"exc_mix", 1.0f}, {"dly_fb", 0.5f}, {"dly_sync", 0.0f},
        {"dly_time", 50.0f},  {"rev_decay", 0.5f}, {"rev_mix", 1.0f}};
    for (const auto& [id, value] : ringing)
        params[(size_t)tsr::dsp::padParamRow (id)] = value;
    for (int s = 0; s < tsr::dsp::numFxSlots; ++s)
        params[(size_t)tsr::dsp::fxSlotEnableRow[(size_t)s]] = s == (int)slot ? 1.0f : 0.0f;

    tsr::dsp::FxChain chain (0);
    chain.prepare (rate, frames);
    chain.snapRamps (params.data());
    auto& module = chain.module (slot);
    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};
    std::array<float, frames> left{}, right{};

    const bool wasDisabled = juce::FloatVectorOperations::areDenormalsDisabled();
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (how == 1);
    const auto runBlock = [&]
    {
        if (how == 2)
            chain.process (left.data(), right.data(), frames, params.data(), tsr::ChainOrder::identityWord,
                           &transport);
        else
            module.process (left.data(), right.data(), frames, params.data(), &transport);
        left.fill (0.0f);
        right.fill (0.0f);
    };

    // An impulse, then five seconds for the tail to fall to its floor.
    left[0] = right[0] = 0.5f;
    for (int b = 0; b < 5 * (int)rate / frames; ++b)
        runBlock();

    for (auto _ : state)
    {
        runBlock();
        benchmark::ClobberMemory();
    }
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (wasDisabled);
    state.counters["budget"] = benchmark::Counter (
        (double)frames / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ModuleTail)->ArgsProduct ({benchmark::CreateDenseRange (0, 9, 1), {0, 1, 2}});
} // namespace
