#include "BenchBlock.h"
#include "engine/dsp/ChorusModule.h"
#include "engine/dsp/DelayModule.h"
#include "engine/dsp/ReverbModule.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

// Two modules of one kind, as the same slot of two chains, through processPair: one stereo
// block of 512 frames at 48 kHz each per iteration, in each mode. Where the pair declines, the
// two run one after the other, as the chain would run them. The "realtime" counter is per
// module, to set beside BM_Chorus, BM_Delay and BM_Reverb: the share of one block's real-time
// budget (512 / 48000 s) each module used.
namespace
{
struct ChainSide
{
    std::array<float, tsr::numPadParams> row{};
    std::vector<float> left = std::vector<float> (frames), right = std::vector<float> (frames);
};

template <typename Module>
void runTimeFxPair (benchmark::State& state, const char* modeId)
{
    std::array<ChainSide, 2> sides;
    for (auto& side : sides)
    {
        for (int i = 0; i < tsr::numPadParams; ++i)
            side.row[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
        side.row[(size_t)tsr::dsp::padParamRow (modeId)] = (float)state.range (0);
    }

    std::array<Module, 2> modules;
    for (auto& module : modules)
        module.prepare (rate, frames);
    const tsr::dsp::FxTransport transport{rate, 120.0, 0.0f};

    std::vector<float> source (frames * 64);
    std::uint32_t seed = 0x2545f491u;
    for (auto& x : source)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        x = 0.5f * ((float)(seed >> 8) / 8388608.0f - 1.0f);
    }

    size_t offset = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (size_t s = 0; s < sides.size(); ++s)
        {
            const size_t at = (offset + s * 7 * frames) % (source.size() - frames);
            std::copy_n (source.begin() + (long)at, frames, sides[s].left.begin());
            std::copy_n (source.rbegin() + (long)at, frames, sides[s].right.begin());
        }
        offset = (offset + frames) % (source.size() - frames);
        state.ResumeTiming();

        const tsr::dsp::FxPairSide a{sides[0].left.data(), sides[0].right.data(), sides[0].row.data(),
                                     &transport};
        const tsr::dsp::FxPairSide b{sides[1].left.data(), sides[1].right.data(), sides[1].row.data(),
                                     &transport};
        if (!modules[0].processPair (modules[1], a, b, frames))
            for (size_t s = 0; s < sides.size(); ++s)
                modules[s].process (sides[s].left.data(), sides[s].right.data(), frames,
                                    sides[s].row.data(), &transport);
        benchmark::DoNotOptimize (sides[0].left.data());
        benchmark::DoNotOptimize (sides[1].left.data());
    }
    state.counters["realtime"] =
        benchmark::Counter (2.0 * (double)state.iterations() * frames / rate,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChorusPair (benchmark::State& state)
{
    runTimeFxPair<tsr::dsp::ChorusModule> (state, "cho_mode");
}
void BM_DelayPair (benchmark::State& state)
{
    runTimeFxPair<tsr::dsp::DelayModule> (state, "dly_model");
}
void BM_ReverbPair (benchmark::State& state)
{
    runTimeFxPair<tsr::dsp::ReverbModule> (state, "rev_model");
}
} // namespace

BENCHMARK (BM_ChorusPair)->DenseRange (0, 5)->ArgName ("mode");
BENCHMARK (BM_DelayPair)->DenseRange (0, 4)->ArgName ("model");
BENCHMARK (BM_ReverbPair)->DenseRange (0, 4)->ArgName ("model");
