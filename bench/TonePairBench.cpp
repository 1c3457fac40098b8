/*
 * Compares the cost of a tone module running alone with that of two modules of the same kind
 * running through processPair. Both benchmarks pick the module by their argument, prepare it, and
 * feed it new noise before each block with the default parameters. The pair benchmark falls back
 * to two single calls when the pair is declined, and reports through a counter whether that
 * happened. Both divide by the number of modules, so their budgets share one scale.
 */
#include "BenchBlock.h"
#include "engine/model/PadParamTable.h"
#include "engine/dsp/ColorModule.h"
#include "engine/dsp/CompModule.h"
#include "engine/dsp/EqModule.h"
#include "engine/dsp/ExciterModule.h"
#include "engine/dsp/LofiModule.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

// The colour, exciter, compressor, EQ and lo-fi modules at the pad's defaults, as the dense
// scene runs them: one module alone (BM_ToneSingle) and two modules of one slot in two chains
// run as a pair (BM_TonePair), on stereo blocks of 512 frames at 48 kHz. "budget" is the share
// of one core per module in both, so the two read side by side.
namespace
{
// The values are the benchmark arguments, and colour and lofi are the bounds of both DenseRange
// calls, so a new entry belongs between them and needs its own case in makeModule.
enum Module
{
    colour = 0,
    exciter,
    compressor,
    eq,
    lofi
};

// Only the colour module takes the chain number; an unlisted value of which gives the lo-fi
// module.
std::unique_ptr<tsr::dsp::FxModule> makeModule (int which, int chain)
{
    switch (which)
    {
        case colour:
            return std::make_unique<tsr::dsp::ColorModule> (chain);
        case exciter:
            return std::make_unique<tsr::dsp::ExciterModule>();
        case compressor:
            return std::make_unique<tsr::dsp::CompModule>();
        case eq:
            return std::make_unique<tsr::dsp::EqModule>();
        default:
            return std::make_unique<tsr::dsp::LofiModule>();
    }
}

// One chain's stereo block, processed in place, with its own noise generator. The seed has no
// default, so each user sets it; different seeds give the two sides of a pair different audio.
struct Side
{
    std::vector<float> left = std::vector<float> (frames), right = std::vector<float> (frames);
    unsigned seed;

    /** Fresh noise each block, so that detectors and followers keep working. */
    void fill() noexcept
    {
        for (int i = 0; i < frames; ++i)
        {
            // Unsigned overflow wraps, which serves as the generator's modulus. The shift below
            // drops the low 8 bits, the least random ones of such a generator, and leaves 24 bits
            // that map to -0.5 up to just under 0.5.
            seed = seed * 1664525u + 1013904223u;
            left[(size_t)i] = 0.5f * ((float)(seed >> 8) / 8388608.0f - 1.0f);
            right[(size_t)i] = -0.7f * left[(size_t)i];
        }
    }
};

std::array<float, tsr::numPadParams> defaults()
{
    std::array<float, tsr::numPadParams> params{};
    for (int i = 0; i < tsr::numPadParams; ++i)
        params[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    return params;
}

// Sets the audio time covered by one iteration against the time it took. Two modules cover 2 * 512
// / 48000 s = 21.3 ms, so an iteration of 0.213 ms gives 0.01, or 1 % of a core for each module.
void setBudget (benchmark::State& state, int modules)
{
    state.counters["budget"] = benchmark::Counter ((double)(modules * frames) / rate,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_ToneSingle (benchmark::State& state)
{
    const auto params = defaults();
    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};
    auto module = makeModule ((int)state.range (0), 3);
    module->prepare (rate, frames);
    Side side{.seed = 1};
    for (auto _ : state)
    {
        side.fill();
        module->process (side.left.data(), side.right.data(), frames, params.data(), &transport);
        benchmark::DoNotOptimize (side.left.data());
        benchmark::DoNotOptimize (side.right.data());
    }
    setBudget (state, 1);
}
BENCHMARK (BM_ToneSingle)->ArgName ("module")->DenseRange (colour, lofi);

void BM_TonePair (benchmark::State& state)
{
    const auto params = defaults();
    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};
    auto a = makeModule ((int)state.range (0), 3);
    auto b = makeModule ((int)state.range (0), 4);
    a->prepare (rate, frames);
    b->prepare (rate, frames);
    Side sideA{.seed = 1}, sideB{.seed = 7};
    // One declined block is enough to clear this for the whole run, so a "paired" of 1 means that
    // no block took the fallback.
    bool paired = true;
    for (auto _ : state)
    {
        sideA.fill();
        sideB.fill();
        const tsr::dsp::FxPairSide pa{sideA.left.data(), sideA.right.data(), params.data(), &transport};
        const tsr::dsp::FxPairSide pb{sideB.left.data(), sideB.right.data(), params.data(), &transport};
        // The fallback processes the same buffers, so it relies on a declined pair having left
        // them as they were.
        if (!a->processPair (*b, pa, pb, frames))
        {
            paired = false;
            a->process (pa.left, pa.right, frames, pa.padParams, pa.transport);
            b->process (pb.left, pb.right, frames, pb.padParams, pb.transport);
        }
        benchmark::DoNotOptimize (sideA.left.data());
        benchmark::DoNotOptimize (sideB.left.data());
    }
    setBudget (state, 2);
    state.counters["paired"] = paired ? 1.0 : 0.0;
}
BENCHMARK (BM_TonePair)->ArgName ("module")->DenseRange (colour, lofi);
} // namespace
