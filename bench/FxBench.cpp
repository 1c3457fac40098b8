/*
 * Times effect modules one at a time, five in series, and the oversampler alone. Most benchmarks
 * name their module types to runModules, which builds them and hands them to runChain; that
 * prepares them and sends fresh noise through them in order, with one parameter row shared by all.
 * The gliding filter and the oversampler have loops of their own, because one changes a parameter
 * between blocks and the other is not run as a module.
 */
#include "BenchBlock.h"
#include "engine/model/PadParamTable.h"
#include "engine/dsp/DriveModule.h"
#include "engine/dsp/EqModule.h"
#include "engine/dsp/ExciterModule.h"
#include "engine/dsp/FilterModule.h"
#include "engine/dsp/FxOversampler.h"
#include "engine/dsp/LofiModule.h"
#include "engine/dsp/ReverbModule.h"
#include "engine/dsp/WideVectors.h"

#include <benchmark/benchmark.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Each effect module on a stereo block of 512 frames at 48 kHz. The "budget" counter is the
// share of the block's real time (10.7 ms) spent, so 0.002 is 0.2 % of one core.
namespace
{
using Settings = std::initializer_list<std::pair<std::string_view, float>>;


// Starts from the table's defaults and then overwrites the named rows, so a benchmark lists just
// what it changes.
std::array<float, tsr::numPadParams> paramsWith (Settings settings)
{
    std::array<float, tsr::numPadParams> row{};
    for (int i = 0; i < tsr::numPadParams; ++i)
        row[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    for (const auto& [id, value] : settings)
        row[(size_t)tsr::dsp::padParamRow (id)] = value;
    return row;
}

void setBudgetCounter (benchmark::State& state)
{
    // Inverting the rate leaves time per iteration over the block's length: 32 microseconds
    // against 10.667 ms gives 0.003.
    state.counters["budget"] = benchmark::Counter (
        (double)frames / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Takes ownership of the modules and runs them in vector order, each working on what the one
// before left in the buffers.
void runChain (benchmark::State& state, std::vector<std::unique_ptr<tsr::dsp::FxModule>> modules,
               Settings settings)
{
    const auto params = paramsWith (settings);
    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};
    std::vector<float> left (frames), right (frames);
    unsigned seed = 1;
    // Holds the seed by reference, so the sequence runs on through both channels and from block to
    // block. The result lies from -0.25 up to just under 0.25.
    auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return 0.25f * ((float)(seed >> 8) / 8388608.0f - 1.0f);
    };

    // Preparing comes before the loop, so that set-up stays out of the timing and the modules know
    // the rate and the largest block they will get.
    for (auto& module : modules)
        module->prepare (rate, frames);

    for (auto _ : state)
    {
        // The noise is drawn inside the timed loop, so each figure includes 1024 draws per block
        // on top of the modules' work.
        for (int i = 0; i < frames; ++i)
        {
            left[(size_t)i] = noise();
            right[(size_t)i] = noise();
        }
        for (auto& module : modules)
            module->process (left.data(), right.data(), frames, params.data(), &transport);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    // This covers the whole series: with five modules it is their sum, not a share per module.
    state.counters["budget"] = benchmark::Counter (
        (double)frames / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The order of the template arguments is the order of processing.
template <typename... Modules>
void runModules (benchmark::State& state, Settings settings)
{
    // The vector is filled by push_back because an initializer list can't hand over unique_ptrs;
    // the comma fold runs from left to right, which keeps the order.
    std::vector<std::unique_ptr<tsr::dsp::FxModule>> modules;
    (modules.push_back (std::make_unique<Modules>()), ...);
    runChain (state, std::move (modules), settings);
}

using namespace tsr::dsp;

void BM_Filter (benchmark::State& state, Settings settings)
{
    runModules<FilterModule> (state, settings);
}
void BM_Eq (benchmark::State& state, Settings settings)
{
    runModules<EqModule> (state, settings);
}
void BM_Drive (benchmark::State& state, Settings settings)
{
    runModules<DriveModule> (state, settings);
}
/** The drive as a processor without AVX2 runs it. */
void BM_DriveNarrow (benchmark::State& state, Settings settings)
{
    // Must be a named object: it then lasts until the function returns and covers building,
    // preparing and processing the module. A temporary would end with its own statement.
    NarrowVectorsScope narrow;
    runModules<DriveModule> (state, settings);
}
void BM_Exciter (benchmark::State& state, Settings settings)
{
    runModules<ExciterModule> (state, settings);
}
void BM_Lofi (benchmark::State& state, Settings settings)
{
    runModules<LofiModule> (state, settings);
}

void BM_FiveModules (benchmark::State& state, Settings settings)
{
    runModules<FilterModule, EqModule, DriveModule, ExciterModule, LofiModule> (state, settings);
}
/** The reverb in one model with its 256-bit forms allowed (wide 1) or turned off (wide 0). */
void BM_ReverbForms (benchmark::State& state)
{
    // Declared outside the if so that, once set, it stays in force through runModules; a scope
    // object inside the branch would end at once.
    std::optional<NarrowVectorsScope> narrow;
    if (state.range (1) == 0)
        narrow.emplace();
    runModules<ReverbModule> (state, {{"rev_model", (float)state.range (0)}});
}

/** The filter with its cutoff gliding all the time: the target moves an octave every block, so
    the coefficients are worked out afresh for every 16 oversampled samples. */
void BM_FilterGliding (benchmark::State& state, Settings settings)
{
    auto params = paramsWith (settings);
    // Looked up once here, so the search by name is not timed.
    const auto cutoffRow = (size_t)tsr::dsp::padParamRow ("flt_cut");
    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};
    std::vector<float> left (frames, 0.1f), right (frames, -0.1f);
    FilterModule filter;
    filter.prepare (rate, frames);
    bool high = false;
    for (auto _ : state)
    {
        // The first block aims at 2400, the next at 1200, and so on. At four times 512 frames, one
        // update per 16 samples makes 128 a block.
        params[cutoffRow] = (high = !high) ? 2400.0f : 1200.0f;
        filter.process (left.data(), right.data(), frames, params.data(), &transport);
        benchmark::DoNotOptimize (left.data());
    }
    setBudgetCounter (state);
}

/** The four-times oversampler alone, which the filter and the drive each pay for, in the most
    capable form allowed (TSR_VECTOR_FORM). */
void BM_Oversampler (benchmark::State& state)
{
    auto oversampler = makeFxOversampler (frames);
    std::vector<float> left (frames, 0.1f), right (frames, 0.1f);
    // The block only refers to these pointers and buffers, so they must stay alive and unmoved
    // through the loop.
    float* channels[]{left.data(), right.data()};
    juce::dsp::AudioBlock<float> block (channels, 2, frames);
    // Chosen once before the loop, so both directions use the same form and the choice is not
    // timed.
    const VectorForm form = vectorForm();
    for (auto _ : state)
    {
        oversampler->processSamplesUp (block, form);
        oversampler->processSamplesDown (block, form);
    }
    setBudgetCounter (state);
}
} // namespace

BENCHMARK (BM_Oversampler);
BENCHMARK_CAPTURE (BM_Filter, LP24_Warm,
                   Settings{
                       {"flt_type", 0.0f}, {"flt_cut", 1200.0f}, {"flt_res", 0.5f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_Filter, LP12_Warm,
                   Settings{
                       {"flt_type", 1.0f}, {"flt_cut", 1200.0f}, {"flt_res", 0.5f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_Filter, HP24_Warm,
                   Settings{{"flt_type", 4.0f}, {"flt_cut", 300.0f}, {"flt_res", 0.5f}});
BENCHMARK_CAPTURE (BM_Filter, LP24_Crunch,
                   Settings{{"flt_type", 0.0f}, {"flt_dmode", 1.0f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_Filter, LP24_Dist,
                   Settings{{"flt_type", 0.0f}, {"flt_dmode", 2.0f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_Filter, BP12_Crunch,
                   Settings{{"flt_type", 2.0f}, {"flt_dmode", 1.0f}, {"flt_drive", 0.5f}, {"flt_res", 0.8f}});
BENCHMARK_CAPTURE (BM_Filter, HP12_Dist, Settings{{"flt_type", 3.0f}, {"flt_dmode", 2.0f}, {"flt_drive", 0.5f}});
// No flt_cut here, as the loop overwrites that row before every block.
BENCHMARK_CAPTURE (BM_FilterGliding, LP24_Warm,
                   Settings{{"flt_type", 0.0f}, {"flt_res", 0.5f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterGliding, LP12_Warm,
                   Settings{{"flt_type", 1.0f}, {"flt_res", 0.5f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_Eq, ThreeBands, Settings{{"eq_lg", 6.0f}, {"eq_mg", -4.0f}, {"eq_hg", 3.0f}});
BENCHMARK_CAPTURE (BM_Drive, Warmth, Settings{{"drv_model", 0.0f}, {"drv_amt", 18.0f}});
BENCHMARK_CAPTURE (BM_Drive, Thick, Settings{{"drv_model", 1.0f}, {"drv_amt", 18.0f}});
BENCHMARK_CAPTURE (BM_Drive, Crisp, Settings{{"drv_model", 2.0f}, {"drv_amt", 18.0f}});
BENCHMARK_CAPTURE (BM_Drive, Dist, Settings{{"drv_model", 3.0f}, {"drv_amt", 18.0f}});
BENCHMARK_CAPTURE (BM_Drive, Multiband, Settings{{"drv_model", 4.0f}, {"drv_amt", 18.0f}});
// The settings repeat those of BM_Drive name by name, so each pair of figures differs only in the
// vector forms allowed.
BENCHMARK_CAPTURE (BM_DriveNarrow, Warmth, Settings{{"drv_model", 0.0f}, {"drv_amt", 18.0f}});
BENCHMARK_CAPTURE (BM_DriveNarrow, Thick, Settings{{"drv_model", 1.0f}, {"drv_amt", 18.0f}});
BENCHMARK_CAPTURE (BM_DriveNarrow, Crisp, Settings{{"drv_model", 2.0f}, {"drv_amt", 18.0f}});
BENCHMARK_CAPTURE (BM_DriveNarrow, Dist, Settings{{"drv_model", 3.0f}, {"drv_amt", 18.0f}});
BENCHMARK_CAPTURE (BM_DriveNarrow, Multiband, Settings{{"drv_model", 4.0f}, {"drv_amt", 18.0f}});
BENCHMARK_CAPTURE (BM_Exciter, Default, Settings{});
BENCHMARK_CAPTURE (BM_Lofi, Linear, Settings{{"lof_rate", 11025.0f}, {"lof_bits", 8.0f}});
BENCHMARK_CAPTURE (BM_Lofi, MuLawFiltered,
                   Settings{{"lof_rate", 11025.0f}, {"lof_bits", 8.0f}, {"lof_law", 1.0f}, {"lof_aa", 1.0f}});
BENCHMARK_CAPTURE (BM_FiveModules, AllFive,
                   Settings{{"flt_cut", 1200.0f}, {"eq_lg", 6.0f}, {"drv_amt", 18.0f}});
// Runs every model both ways, ten runs in all; range (0) is the model and range (1) the wide flag.
BENCHMARK (BM_ReverbForms)->ArgNames ({"model", "wide"})->ArgsProduct ({{0, 1, 2, 3, 4}, {0, 1}});
