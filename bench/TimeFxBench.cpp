/*
 * Measures the chorus, delay and reverb modules one at a time, through one template shared by the
 * three benchmarks. The benchmark's argument goes into the parameter row as the mode, the rest of
 * the row keeps its defaults, and a prepared module then processes blocks of noise in place. The
 * noise is generated once before the loop and copied with the clock paused, which keeps both out
 * of the result.
 */
#include "BenchBlock.h"
#include "engine/dsp/ChorusModule.h"
#include "engine/dsp/DelayModule.h"
#include "engine/dsp/ReverbModule.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

// One stereo block of 512 frames at 48 kHz per iteration, in each mode. The "realtime"
// counter is the share of the block's real-time budget (512 / 48000 s) the module used,
// printed with an SI prefix: "2.4m" is 0.24 % of one core.
namespace
{
template <typename Module>
void runTimeFx (benchmark::State& state, const char* modeId)
{
    std::array<float, tsr::numPadParams> row{};
    for (int i = 0; i < tsr::numPadParams; ++i)
        row[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    row[(size_t)tsr::dsp::padParamRow (modeId)] = (float)state.range (0);

    Module module;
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

    std::vector<float> left (frames), right (frames);
    size_t offset = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Left reads the noise forwards and right reads it from the end, so one source gives two
        // different channels. The copy is repeated for each block because the module works in
        // place.
        std::copy_n (source.begin() + (long)offset, frames, left.begin());
        std::copy_n (source.rbegin() + (long)offset, frames, right.begin());
        // Wraps at 63 * 512 = 32256, so a block starting at offset stays inside the 32768 samples.
        offset = (offset + frames) % (source.size() - frames);
        state.ResumeTiming();

        module.process (left.data(), right.data(), frames, row.data(), &transport);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    // 1000 iterations are 10.67 s of audio; if they take 25.6 ms, the inverted rate is 0.0024,
    // shown as 2.4m.
    state.counters["realtime"] =
        benchmark::Counter ((double)state.iterations() * frames / rate,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Chorus (benchmark::State& state)
{
    runTimeFx<tsr::dsp::ChorusModule> (state, "cho_mode");
}
void BM_Delay (benchmark::State& state)
{
    runTimeFx<tsr::dsp::DelayModule> (state, "dly_model");
}
void BM_Reverb (benchmark::State& state)
{
    runTimeFx<tsr::dsp::ReverbModule> (state, "rev_model");
}
} // namespace

BENCHMARK (BM_Chorus)->DenseRange (0, 5)->ArgName ("mode");
BENCHMARK (BM_Delay)->DenseRange (0, 4)->ArgName ("model");
BENCHMARK (BM_Reverb)->DenseRange (0, 4)->ArgName ("model");
