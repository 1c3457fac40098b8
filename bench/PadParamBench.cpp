#include "engine/model/PadParamRules.h"

#include <benchmark/benchmark.h>

// MIDI bindings and macros map controller positions to values on the audio thread.
static void BM_NormalisedToValue (benchmark::State& state)
{
    float position = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < tsr::numPadParams; ++i)
            benchmark::DoNotOptimize (tsr::clampParamValue (i, tsr::paramNormalisedToValue (i, position)));
        position = position >= 1.0f ? 0.0f : position + 0.01f;
    }
    state.SetItemsProcessed (state.iterations() * tsr::numPadParams);
}
BENCHMARK (BM_NormalisedToValue);

