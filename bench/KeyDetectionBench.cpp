#include "engine/analysis/KeyDetection.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr double keyRate = 44100.0;
constexpr int loopFrames = 8 * 44100;

/** Eight seconds of I-IV-V-I in G major, two seconds a chord, each note with four partials. */
const std::vector<float>& chordLoop()
{
    static const std::vector<float> loop = []
    {
        const std::array<std::array<int, 4>, 4> chords{
            {{43, 59, 62, 67}, {48, 60, 64, 67}, {50, 62, 66, 69}, {43, 59, 62, 67}}};
        std::vector<float> out ((size_t)loopFrames, 0.0f);
        for (size_t c = 0; c < chords.size(); ++c)
        {
            const auto first = c * (size_t)loopFrames / chords.size();
            for (const auto midi : chords[c])
            {
                const auto frequency = 440.0 * std::pow (2.0, (midi - 69) / 12.0);
                for (size_t i = 0; i < (size_t)loopFrames / chords.size(); ++i)
                    for (int h = 1; h <= 4; ++h)
                        out[first + i] +=
                            (float)(0.05 *
                                    std::sin (6.283185307179586 * h * frequency * (double)i / keyRate) / h);
            }
        }
        return out;
    }();
    return loop;
}

std::vector<float> tiledLoop (int frames, int startFrame)
{
    const auto& loop = chordLoop();
    std::vector<float> out ((size_t)frames);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = loop[(i + (size_t)startFrame) % loop.size()];
    return out;
}
} // namespace

// Runs once per loaded sample on a loader thread; the analysis stops after 90 seconds, so a
// 20-minute sample should cost about as much as a 90-second one.
static void BM_DetectKeyStereo (benchmark::State& state)
{
    const auto frames = (int)(state.range (0) * keyRate);
    const auto left = tiledLoop (frames, 0);
    const auto right = tiledLoop (frames, loopFrames / 8);
    const float* channels[] = {left.data(), right.data()};

    for (auto _ : state)
        benchmark::DoNotOptimize (tsr::detectKey (channels, 2, frames, keyRate));
}
BENCHMARK (BM_DetectKeyStereo)->Arg (60)->Arg (1200)->Unit (benchmark::kMillisecond);
