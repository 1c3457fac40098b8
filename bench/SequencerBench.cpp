#include "engine/model/SequencerModel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace
{
// The heaviest pattern there is: every lane holds 512 notes, one per 16th of a 32-bar
// pattern. The audio thread scans all of them for every block; at 48 kHz a 32-frame block
// leaves it 0.67 ms.
std::unique_ptr<tsr::SequencerModel> fullPattern()
{
    auto model = std::make_unique<tsr::SequencerModel>();
    auto& pattern = *model->currentPattern();
    pattern.bars = 32;

    for (int lane = 0; lane < tsr::numPatternLanes; ++lane)
        for (int i = 0; i < tsr::patternLaneSlots; ++i)
            pattern.addEvent (lane, {i * 240, 120, 1 + (i + lane) % 127, false});

    return model;
}

void scheduleFullPattern (benchmark::State& state, float swing, float humanise)
{
    constexpr int blockSize = 32;
    constexpr double sampleRate = 48000.0;
    constexpr double tempo = 120.0;
    constexpr double beatsPerFrame = tempo / 60.0 / sampleRate;

    auto model = fullPattern();
    model->swing = swing;
    model->humaniseTime = humanise;
    model->humaniseVelocity = humanise;
    std::array<tsr::SequencerEvent, tsr::SequencerModel::maxOutputEvents> events{};
    std::int64_t frame = 0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (
            model->processBlock (frame * beatsPerFrame, blockSize, beatsPerFrame, tempo, 4.0, events.data()));
        frame += blockSize;
    }

    state.SetItemsProcessed (state.iterations());
    state.counters["budget_us"] = blockSize / sampleRate * 1e6;
}

void BM_SequencerFullPattern32Frames (benchmark::State& state)
{
    scheduleFullPattern (state, 50.0f, 0.0f);
}
BENCHMARK (BM_SequencerFullPattern32Frames)->Unit (benchmark::kMicrosecond);

void BM_SequencerFullPatternSwingHumanise32Frames (benchmark::State& state)
{
    scheduleFullPattern (state, 62.0f, 1.0f);
}
BENCHMARK (BM_SequencerFullPatternSwingHumanise32Frames)->Unit (benchmark::kMicrosecond);
} // namespace
