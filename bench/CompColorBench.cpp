#include "BenchBlock.h"
#include "engine/model/PadParamTable.h"
#include "engine/dsp/ColorModule.h"
#include "engine/dsp/CompModule.h"

#include <benchmark/benchmark.h>

#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

// The compressor (each model) and the colour module on a stereo block of 512 frames at 48 kHz.
// The "budget" counter is the share of the block's real time (10.7 ms) spent, so 0.002 is
// 0.2 % of one core.
namespace
{
using Settings = std::initializer_list<std::pair<std::string_view, float>>;


/** A pad's row of defaults with `settings` over them. */
std::array<float, tsr::numPadParams> rowOf (Settings settings)
{
    std::array<float, tsr::numPadParams> params{};
    for (int i = 0; i < tsr::numPadParams; ++i)
        params[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    for (const auto& [id, value] : settings)
        params[(size_t)tsr::dsp::padParamRow (id)] = value;
    return params;
}

/** Fresh noise for a block, so that the detectors keep working. */
void fillNoise (std::vector<float>& left, std::vector<float>& right, unsigned& seed)
{
    for (size_t i = 0; i < left.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        left[i] = 0.5f * ((float)(seed >> 8) / 8388608.0f - 1.0f);
        right[i] = -0.7f * left[i];
    }
}

void setBudget (benchmark::State& state, int modules)
{
    state.counters["budget"] =
        benchmark::Counter ((double)(modules * frames) / rate,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void runModule (benchmark::State& state, tsr::dsp::FxModule& module, Settings settings)
{
    const auto params = rowOf (settings);
    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};
    std::vector<float> left (frames), right (frames);
    unsigned seed = 1;
    module.prepare (rate, frames);
    for (auto _ : state)
    {
        fillNoise (left, right, seed);
        module.process (left.data(), right.data(), frames, params.data(), &transport);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    setBudget (state, 1);
}

void BM_Compressor (benchmark::State& state)
{
    tsr::dsp::CompModule comp;
    runModule (state, comp, {{"cmp_model", (float)state.range (0)}, {"cmp_in", 0.7f}, {"cmp_emph", 0.5f}});
}
BENCHMARK (BM_Compressor)->ArgName ("model")->DenseRange (0, 4);

// Two compressors of different models as two chains' pair: where the processor has AVX2 with
// FMA their loops run as one, so the pair's "budget" per module sets beside the two models'
// figures above.
void BM_CompressorPair (benchmark::State& state)
{
    tsr::dsp::CompModule a, b;
    const auto rowA = rowOf ({{"cmp_model", (float)state.range (0)}, {"cmp_in", 0.7f}, {"cmp_emph", 0.5f}});
    const auto rowB = rowOf ({{"cmp_model", (float)state.range (1)}, {"cmp_in", 0.7f}, {"cmp_emph", 0.5f}});
    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};
    std::vector<float> leftA (frames), rightA (frames), leftB (frames), rightB (frames);
    unsigned seedA = 1, seedB = 2;
    a.prepare (rate, frames);
    b.prepare (rate, frames);
    for (auto _ : state)
    {
        fillNoise (leftA, rightA, seedA);
        fillNoise (leftB, rightB, seedB);
        const tsr::dsp::FxPairSide sideA{leftA.data(), rightA.data(), rowA.data(), &transport};
        const tsr::dsp::FxPairSide sideB{leftB.data(), rightB.data(), rowB.data(), &transport};
        if (!a.processPair (b, sideA, sideB, frames))
        {
            a.process (sideA.left, sideA.right, frames, sideA.padParams, &transport);
            b.process (sideB.left, sideB.right, frames, sideB.padParams, &transport);
        }
        benchmark::DoNotOptimize (leftA.data());
        benchmark::DoNotOptimize (leftB.data());
    }
    setBudget (state, 2);
}
BENCHMARK (BM_CompressorPair)->ArgNames ({"a", "b"})->Args ({0, 1})->Args ({1, 2})->Args ({3, 4})->Args ({4, 1});

// Every model at the pad's default settings (no emphasis), as a fresh pad and the dense scene
// run it.
void BM_CompressorDefaults (benchmark::State& state)
{
    tsr::dsp::CompModule comp;
    runModule (state, comp, {{"cmp_model", (float)state.range (0)}});
}
BENCHMARK (BM_CompressorDefaults)->ArgName ("model")->DenseRange (0, 4);

// Neutral: transformer, even harmonics, roll-off, summing amp. Full: every stage, the
// converter with its ladder errors, the transport and the noise floor included.
void BM_ColorNeutral (benchmark::State& state)
{
    tsr::dsp::ColorModule color (3);
    runModule (state, color, {});
}
BENCHMARK (BM_ColorNeutral);

void BM_ColorFull (benchmark::State& state)
{
    tsr::dsp::ColorModule color (3);
    runModule (
        state, color,
        {{"col_warm", 1.0f}, {"col_crunch", 1.0f}, {"col_air", 1.0f}, {"col_char", 1.0f}, {"col_dac", 1.0f}});
}
BENCHMARK (BM_ColorFull);
} // namespace
