/*
 * Times the engine's per-block read of its active pads: each row's values are copied out, then its
 * published fields are loaded. The pads are set up once, before the loop.
 */
#include "engine/model/PadTable.h"

#include <benchmark/benchmark.h>

// Per block the engine, for each active pad, copies the row's values
// and reads its published sample, region and loop.
static void BM_ActivePadRows (benchmark::State& state)
{
    const int activePads = (int)state.range (0);
    tsr::PadTable table;
    juce::AudioBuffer<float> audio (2, 4800);
    audio.clear();
    // All pads share this one asset, held by a counted pointer.
    const tsr::SampleAsset::Ptr asset = new tsr::SampleAsset (audio, 48000.0, "bench", {});
    for (int p = 0; p < activePads; ++p)
        table.setPadSample (p, asset, 0, 0);

    std::array<float, tsr::numPadParams> snapshot{};
    for (auto _ : state)
    {
        for (int p = 0; p < activePads; ++p)
        {
            const auto& row = table.row (p);
            row.copyValues (snapshot);
            // Each pad overwrites the same snapshot, so without this the compiler could drop the
            // earlier copies.
            benchmark::DoNotOptimize (snapshot.data());
            benchmark::DoNotOptimize (row.publishedSample());
            benchmark::DoNotOptimize (row.regionEnd.load() + row.loopStart.load() + row.chainOrder.load());
        }
    }
    // Counting pads makes the rates for 1, 16 and 96 comparable.
    state.SetItemsProcessed (state.iterations() * activePads);
}
BENCHMARK (BM_ActivePadRows)->Arg (1)->Arg (16)->Arg (96);
