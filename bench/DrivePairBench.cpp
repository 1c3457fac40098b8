/*
 * Measures what running two DriveModule objects through one processPair call gains over two
 * process calls. Both ways share runTwoDrives, with the same settings, buffers and noise, so only
 * the call differs. The noise is refilled inside the timed loop and adds the same cost to both
 * figures.
 */
#include "BenchBlock.h"
#include "engine/dsp/DriveModule.h"
#include "engine/model/PadParamTable.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

// Two drives over their own 512-frame blocks at 48 kHz, one after the other and as a pair. The
// "budget" counter is the share of one block's real time (10.7 ms) spent per drive, so the
// two benchmarks compare directly.
namespace
{
std::array<float, tsr::numPadParams> driveParams (float model, float amount)
{
    std::array<float, tsr::numPadParams> row{};
    for (int i = 0; i < tsr::numPadParams; ++i)
        row[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    row[(size_t)tsr::dsp::padParamRow ("drv_model")] = model;
    row[(size_t)tsr::dsp::padParamRow ("drv_amt")] = amount;
    return row;
}

void runTwoDrives (benchmark::State& state, float model, bool paired)
{
    // The two drives share a model but differ in amount, so a pair never runs on two identical
    // rows.
    const auto paramsA = driveParams (model, 18.0f);
    const auto paramsB = driveParams (model, 12.0f);
    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};
    std::array<std::vector<float>, 4> buffers;
    for (auto& buffer : buffers)
        buffer.resize (frames);
    unsigned seed = 1;
    const auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed, 0 to 16777215, map to -0.25 up to just under 0.25: 12582912
        // gives 1.5 - 1 = 0.5, then 0.125.
        return 0.25f * ((float)(seed >> 8) / 8388608.0f - 1.0f);
    };
    tsr::dsp::DriveModule a, b;
    a.prepare (rate, frames);
    b.prepare (rate, frames);
    // The sides hold raw pointers into the buffers and rows, so none of these may be resized or
    // moved after this.
    const tsr::dsp::FxPairSide sideA{buffers[0].data(), buffers[1].data(), paramsA.data(), &transport};
    const tsr::dsp::FxPairSide sideB{buffers[2].data(), buffers[3].data(), paramsB.data(), &transport};
    for (auto _ : state)
    {
        // The drives get one buffer per channel for input and output, so without a refill they
        // would process their own result again.
        for (auto& buffer : buffers)
            for (auto& x : buffer)
                x = noise();
        // When processPair returns false, the drives run singly, and the paired benchmark then
        // measures much the same work as the other.
        if (!paired || !a.processPair (b, sideA, sideB, frames))
        {
            a.process (sideA.left, sideA.right, frames, sideA.padParams, &transport);
            b.process (sideB.left, sideB.right, frames, sideB.padParams, &transport);
        }
        for (auto& buffer : buffers)
            benchmark::DoNotOptimize (buffer.data());
    }
    // One pass covers 2 * 512 / 48000 s = 21.3 ms of audio, so a pass that takes 0.107 ms shows as
    // 0.005.
    state.counters["budget"] = benchmark::Counter (
        2.0 * frames / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DriveTwoAlone (benchmark::State& state, float model)
{
    runTwoDrives (state, model, false);
}

void BM_DrivePair (benchmark::State& state, float model)
{
    runTwoDrives (state, model, true);
}
} // namespace

BENCHMARK_CAPTURE (BM_DriveTwoAlone, Warmth, 0.0f);
BENCHMARK_CAPTURE (BM_DrivePair, Warmth, 0.0f);
BENCHMARK_CAPTURE (BM_DriveTwoAlone, Dist, 3.0f);
BENCHMARK_CAPTURE (BM_DrivePair, Dist, 3.0f);
