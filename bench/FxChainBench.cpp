#include "BenchBlock.h"
#include "engine/model/ChainOrder.h"
#include "engine/model/PadParamTable.h"
#include "engine/dsp/FxChain.h"

#include <benchmark/benchmark.h>

#include <array>

// A whole effect chain on a stereo block of 512 frames at 48 kHz, as the engine runs a pad's
// chain in its own buffer. The "budget" counter is the share of the block's real time
// (10.7 ms) spent, so 0.02 is 2 % of one core.
namespace
{
void runChain (benchmark::State& state, bool allOn)
{
    std::array<float, tsr::numPadParams> params{};
    for (int i = 0; i < tsr::numPadParams; ++i)
        params[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    for (const int enable : tsr::dsp::fxSlotEnableRow)
        params[(size_t)enable] = allOn ? 1.0f : 0.0f;

    tsr::dsp::FxChain chain (0);
    chain.prepare (rate, frames);
    chain.snapRamps (params.data());
    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};
    unsigned seed = 1;
    for (auto _ : state)
    {
        // Fresh noise each block, summed into the chain's buffer as the voices would be.
        float* left = chain.leftBuffer();
        float* right = chain.rightBuffer();
        for (int i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            left[i] = 0.25f * ((float)(seed >> 8) / 8388608.0f - 1.0f);
            right[i] = -0.8f * left[i];
        }
        chain.process (left, right, frames, params.data(), tsr::ChainOrder::identityWord, &transport);
        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
    }
    state.counters["budget"] = benchmark::Counter (
        (double)frames / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** Every slot on at its default settings. */
void BM_ChainAllOn (benchmark::State& state)
{
    runChain (state, true);
}
BENCHMARK (BM_ChainAllOn);

/** Every slot off and faded: what a pad without effects costs. */
void BM_ChainAllOff (benchmark::State& state)
{
    runChain (state, false);
}
BENCHMARK (BM_ChainAllOff);

/** Two chains with every slot on, run as a pair the way the engine runs two pads' chains;
    "budget" is the share of a core per chain, to set beside BM_ChainAllOn's. */
void BM_ChainPairAllOn (benchmark::State& state)
{
    std::array<float, tsr::numPadParams> params{};
    for (int i = 0; i < tsr::numPadParams; ++i)
        params[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    for (const int enable : tsr::dsp::fxSlotEnableRow)
        params[(size_t)enable] = 1.0f;

    tsr::dsp::FxChain first (0), second (1);
    for (auto* chain : {&first, &second})
    {
        chain->prepare (rate, frames);
        chain->snapRamps (params.data());
    }
    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};
    unsigned seed = 1;
    for (auto _ : state)
    {
        for (auto* chain : {&first, &second})
        {
            float* left = chain->leftBuffer();
            float* right = chain->rightBuffer();
            for (int i = 0; i < frames; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                left[i] = 0.25f * ((float)(seed >> 8) / 8388608.0f - 1.0f);
                right[i] = -0.8f * left[i];
            }
        }
        const tsr::dsp::FxPairSide a{first.leftBuffer(), first.rightBuffer(), params.data(), &transport};
        const tsr::dsp::FxPairSide b{second.leftBuffer(), second.rightBuffer(), params.data(), &transport};
        first.processPair (second, a, tsr::ChainOrder::identityWord, b, tsr::ChainOrder::identityWord, frames);
        benchmark::DoNotOptimize (first.leftBuffer());
        benchmark::DoNotOptimize (second.leftBuffer());
    }
    state.counters["budget"] = benchmark::Counter (
        2.0 * (double)frames / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ChainPairAllOn);
} // namespace
