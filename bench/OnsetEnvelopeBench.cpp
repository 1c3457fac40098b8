/*
 * Times the onset analysis at two levels: a single magnitude spectrum, and the whole envelope of a
 * ten-second stereo signal. Both make their input from formulas before the loop, so runs repeat
 * exactly.
 */
#include "engine/analysis/MagnitudeSpectrum.h"
#include "engine/analysis/OnsetEnvelope.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// One frame's transform: the analysis runs one per hop over the whole sample.
void BM_MagnitudeSpectrum (benchmark::State& state)
{
    tsr::MagnitudeSpectrum spectrum ((int)state.range (0));
    // The phase grows with the square of i, which sweeps the frequency; starting with 0.01 keeps
    // the product in double, so i * i can't overflow an int.
    for (int i = 0; i < spectrum.size(); ++i)
        spectrum.input()[i] = (float)std::sin (0.01 * i * i);

    for (auto _ : state)
        benchmark::DoNotOptimize (spectrum.perform());
}
BENCHMARK (BM_MagnitudeSpectrum)->Arg (11)->Arg (12);

// Ten seconds of stereo noise.
void BM_OnsetEnvelope (benchmark::State& state)
{
    const auto rate = (double)state.range (0);
    const auto frames = (int)(10.0 * rate);
    std::vector<float> left ((size_t)frames), right ((size_t)frames);
    for (int i = 0; i < frames; ++i)
    {
        left[(size_t)i] = (float)std::sin (0.001 * i * (i % 977));
        right[(size_t)i] = (float)std::cos (0.002 * i * (i % 331));
    }
    const float* channels[] = {left.data(), right.data()};

    for (auto _ : state)
        benchmark::DoNotOptimize (tsr::computeOnsetEnvelope (channels, 2, frames, rate));
    // Counts frames, not samples of both channels: 441000 an iteration at 44100.
    state.SetItemsProcessed (state.iterations() * frames);
}
BENCHMARK (BM_OnsetEnvelope)->Arg (44100)->Arg (96000)->Unit (benchmark::kMillisecond);
} // namespace
