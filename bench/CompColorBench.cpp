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


void runModule (benchmark::State& state, tsr::dsp::FxModule& module, Settings settings)
{
    std::array<float, tsr::numPadParams> params{};
    for (int i = 0; i < tsr::numPadParams; ++i)
        params[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    for (const auto& [id, value] : settings)
        params[(size_t)tsr::dsp::padParamRow (id)] = value;

    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};
    std::vector<float> left (frames), right (frames);
    unsigned seed = 1;
    module.prepare (rate, frames);
    for (auto _ : state)
    {
        // Fresh noise each block so that the detectors keep working.
        for (int i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            left[(size_t)i] = 0.5f * ((float)(seed >> 8) / 8388608.0f - 1.0f);
            right[(size_t)i] = -0.7f * left[(size_t)i];
        }
        module.process (left.data(), right.data(), frames, params.data(), &transport);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.counters["budget"] = benchmark::Counter (
        (double)frames / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Compressor (benchmark::State& state)
{
    tsr::dsp::CompModule comp;
    runModule (state, comp, {{"cmp_model", (float)state.range (0)}, {"cmp_in", 0.7f}, {"cmp_emph", 0.5f}});
}
BENCHMARK (BM_Compressor)->ArgName ("model")->DenseRange (0, 4);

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
