/*
 * Times one filter, two filters run together through processPair, and the oversampler in the same
 * two arrangements, to show what pairing gains. Each filter benchmark builds a parameter row and
 * prepares its modules before the timed loop, then refills the buffers and processes them once per
 * iteration. BM_FilterSingle and BM_FilterPair are registered under matching names with matching
 * settings, so their "budget" figures compare directly.
 */
#include "BenchBlock.h"
#include "engine/model/PadParamTable.h"
#include "engine/dsp/FilterModule.h"
#include "engine/dsp/FxOversampler.h"
#include "engine/dsp/WideVectors.h"

#include <benchmark/benchmark.h>

#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

// The filter and its oversampler alone and as a pair of two chains' modules, on stereo blocks
// of 512 frames at 48 kHz with the same input. "budget" is per module: the share of the
// block's real time (10.7 ms) one module takes, so the pair's figure sets beside the single's.
namespace
{
using namespace tsr::dsp;
using Settings = std::initializer_list<std::pair<std::string_view, float>>;


// Fills the row with the table's defaults first and lays the settings over them, so an empty list
// gives the plain defaults and the last of two entries with one id wins.
std::array<float, tsr::numPadParams> filterParams (Settings settings)
{
    std::array<float, tsr::numPadParams> row{};
    for (int i = 0; i < tsr::numPadParams; ++i)
        row[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    // The row number is used as an index without a check, so each id must be one the parameter
    // table holds.
    for (const auto& [id, value] : settings)
        row[(size_t)padParamRow (id)] = value;
    return row;
}

void setBudgetPerModule (benchmark::State& state, int modules)
{
    // The library turns this into time per iteration divided by modules * frames / rate. A pair
    // taking 64 microseconds a block gives 0.000064 / (2 * 0.010667) = 0.003.
    state.counters["budget"] =
        benchmark::Counter ((double)(modules * frames) / rate,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** Two chains' worth of stereo noise, made once; each iteration starts from it again. */
struct Input
{
    // Channels 0 and 1 are the first chain's left and right, 2 and 3 the second's.
    std::array<std::vector<float>, 4> source, io;

    Input()
    {
        // The fixed seed gives every run the same noise; it carries on from channel to channel, so
        // the four differ.
        unsigned seed = 1;
        for (auto& channel : source)
        {
            channel.resize (frames);
            for (auto& x : channel)
            {
                seed = seed * 1664525u + 1013904223u;
                // The top 24 bits fit a float exactly and map to -0.25 up to just under 0.25. The
                // first draw, 1015568748, shifts to 3967065 and gives about -0.132.
                x = 0.25f * ((float)(seed >> 8) / 8388608.0f - 1.0f);
            }
        }
        io = source;
    }

    // The sizes already match, so this copies samples into the storage io has and allocates
    // nothing inside the timed loop.
    void refill() { io = source; }
};

void BM_FilterSingle (benchmark::State& state, Settings settings)
{
    const auto params = filterParams (settings);
    const FxTransport transport{rate, 120.0, 0.0f};
    FilterModule filter;
    filter.prepare (rate, frames);
    Input input;
    for (auto _ : state)
    {
        // All four channels are copied although one filter reads two, so a single and a pair
        // iteration carry the same copying cost.
        input.refill();
        filter.process (input.io[0].data(), input.io[1].data(), frames, params.data(), &transport);
        benchmark::DoNotOptimize (input.io[0].data());
    }
    setBudgetPerModule (state, 1);
}

/** Two filters as a pair, side a with settingsA and side b with settingsB. */
void runPair (benchmark::State& state, Settings settingsA, Settings settingsB)
{
    const auto paramsA = filterParams (settingsA), paramsB = filterParams (settingsB);
    const FxTransport transport{rate, 120.0, 0.0f};
    FilterModule a, b;
    a.prepare (rate, frames);
    b.prepare (rate, frames);
    Input input;
    for (auto _ : state)
    {
        input.refill();
        const FxPairSide sideA{input.io[0].data(), input.io[1].data(), paramsA.data(), &transport};
        const FxPairSide sideB{input.io[2].data(), input.io[3].data(), paramsB.data(), &transport};
        // A refusal ends the run as an error, so no time is reported for filters that were not
        // processed as a pair. The break is needed because the error alone does not leave a
        // range-for loop.
        if (!a.processPair (b, sideA, sideB, frames))
        {
            state.SkipWithError ("the filters declined to pair");
            break;
        }
        benchmark::DoNotOptimize (input.io[0].data());
    }
    setBudgetPerModule (state, 2);
}

void BM_FilterPair (benchmark::State& state, Settings settings)
{
    runPair (state, settings, settings);
}

// Pairs whose recursions differ in shape (the ladder, one state-variable stage, two), set beside
// the two singles of their kinds above.
const Settings lp24Warm{{"flt_type", 0.0f}, {"flt_cut", 1200.0f}, {"flt_res", 0.5f}, {"flt_drive", 0.5f}};
// These lists repeat the values of the captures with the same names below. Change both together,
// or a mixed pair no longer matches its singles.
const Settings lp12Warm{{"flt_type", 1.0f}, {"flt_cut", 1200.0f}, {"flt_res", 0.5f}, {"flt_drive", 0.5f}};
const Settings lp24Crunch{{"flt_type", 0.0f}, {"flt_dmode", 1.0f}, {"flt_drive", 0.5f}};
const Settings hp24Warm{{"flt_type", 4.0f}, {"flt_cut", 300.0f}, {"flt_res", 0.5f}};
const Settings hp12Dist{{"flt_type", 3.0f}, {"flt_dmode", 2.0f}, {"flt_drive", 0.5f}};

// Takes pointers to the namespace-scope lists, whose elements live as long as the program; copying
// a Settings copies only the view.
void BM_FilterPairOfShapes (benchmark::State& state, const Settings* a, const Settings* b)
{
    runPair (state, *a, *b);
}

/** The oversampler up and down in the most capable form allowed (TSR_VECTOR_FORM). */
void BM_OversamplerSingle (benchmark::State& state)
{
    FxOversampler oversampler (frames);
    Input input;
    // The block refers to this array and to the vectors behind it without owning either, so both
    // must outlive it.
    float* channels[]{input.io[0].data(), input.io[1].data()};
    juce::dsp::AudioBlock<float> block (channels, 2, frames);
    const VectorForm form = vectorForm();
    for (auto _ : state)
    {
        // There is no refill here, so the figure holds the two oversampler calls without a copy.
        oversampler.processSamplesUp (block, form);
        oversampler.processSamplesDown (block, form);
    }
    setBudgetPerModule (state, 1);
}

void BM_OversamplerPair (benchmark::State& state)
{
    FxOversampler a (frames), b (frames);
    Input input;
    float* channels[]{input.io[0].data(), input.io[1].data(), input.io[2].data(), input.io[3].data()};
    // The second block starts two pointers further on, at the second chain's left channel.
    juce::dsp::AudioBlock<float> blockA (channels, 2, frames), blockB (channels + 2, 2, frames);
    const VectorForm form = vectorForm();
    for (auto _ : state)
    {
        a.processSamplesUpPair (b, blockA, blockB, form);
        a.processSamplesDownPair (b, blockA, blockB, form);
    }
    setBudgetPerModule (state, 2);
}
} // namespace

BENCHMARK (BM_OversamplerSingle);
BENCHMARK (BM_OversamplerPair);
// The macro wraps each call in a function that builds the list afresh, so its elements last until
// the benchmark returns.
BENCHMARK_CAPTURE (BM_FilterSingle, Default, Settings{});
BENCHMARK_CAPTURE (BM_FilterPair, Default, Settings{});
BENCHMARK_CAPTURE (BM_FilterSingle, LP24_Warm,
                   Settings{
                       {"flt_type", 0.0f}, {"flt_cut", 1200.0f}, {"flt_res", 0.5f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterPair, LP24_Warm,
                   Settings{
                       {"flt_type", 0.0f}, {"flt_cut", 1200.0f}, {"flt_res", 0.5f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterSingle, LP24_Crunch,
                   Settings{{"flt_type", 0.0f}, {"flt_dmode", 1.0f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterPair, LP24_Crunch,
                   Settings{{"flt_type", 0.0f}, {"flt_dmode", 1.0f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterSingle, LP24_Dist,
                   Settings{{"flt_type", 0.0f}, {"flt_dmode", 2.0f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterPair, LP24_Dist,
                   Settings{{"flt_type", 0.0f}, {"flt_dmode", 2.0f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterSingle, LP12_Warm,
                   Settings{
                       {"flt_type", 1.0f}, {"flt_cut", 1200.0f}, {"flt_res", 0.5f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterPair, LP12_Warm,
                   Settings{
                       {"flt_type", 1.0f}, {"flt_cut", 1200.0f}, {"flt_res", 0.5f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterSingle, HP24_Warm,
                   Settings{{"flt_type", 4.0f}, {"flt_cut", 300.0f}, {"flt_res", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterPair, HP24_Warm,
                   Settings{{"flt_type", 4.0f}, {"flt_cut", 300.0f}, {"flt_res", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterSingle, BP12_Crunch,
                   Settings{{"flt_type", 2.0f}, {"flt_dmode", 1.0f}, {"flt_drive", 0.5f}, {"flt_res", 0.8f}});
BENCHMARK_CAPTURE (BM_FilterPair, BP12_Crunch,
                   Settings{{"flt_type", 2.0f}, {"flt_dmode", 1.0f}, {"flt_drive", 0.5f}, {"flt_res", 0.8f}});
BENCHMARK_CAPTURE (BM_FilterSingle, HP12_Dist,
                   Settings{{"flt_type", 3.0f}, {"flt_dmode", 2.0f}, {"flt_drive", 0.5f}});
BENCHMARK_CAPTURE (BM_FilterPair, HP12_Dist,
                   Settings{{"flt_type", 3.0f}, {"flt_dmode", 2.0f}, {"flt_drive", 0.5f}});
// With two different filters the budget is their average: singles at 0.004 and 0.002 set the mark
// at 0.003, and a lower figure is the gain from pairing.
BENCHMARK_CAPTURE (BM_FilterPairOfShapes, LP24_Warm_LP12_Warm, &lp24Warm, &lp12Warm);
BENCHMARK_CAPTURE (BM_FilterPairOfShapes, LP24_Crunch_HP24_Warm, &lp24Crunch, &hp24Warm);
BENCHMARK_CAPTURE (BM_FilterPairOfShapes, HP12_Dist_HP24_Warm, &hp12Dist, &hp24Warm);
