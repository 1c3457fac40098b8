#include "BenchBlock.h"
#include "engine/dsp/FxModule.h"
#include "engine/model/PadParamTable.h"
#include "processor/OfflineRender.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

// One offline render of a pad, as RESAMPLE and EXPORT run it on the job thread: a two-second
// stereo sample at 48 kHz, dry or through all ten effect modules (the render then also runs
// the tails until 0.3 s of quiet). "realtime" is how many seconds of result one second of one
// core renders.
namespace
{
tsr::SampleAsset::Ptr renderSample()
{
    static const tsr::SampleAsset::Ptr asset = []
    {
        constexpr int length = 96000;
        juce::AudioBuffer<float> buffer (2, length);
        for (int i = 0; i < length; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.3f * (float)std::sin (2.0 * std::numbers::pi * (110.0 + 55.0 * c) * i / rate)
                                            * (float)std::exp (-i / 40000.0));
        tsr::SampleAsset::Ptr made = new tsr::SampleAsset (buffer, rate, "render", {});
        made->analyse();
        return made;
    }();
    return asset;
}

void renderPad (benchmark::State& state)
{
    const bool withEffects = state.range (0) != 0;
    tsr::RenderRequest request;
    request.asset = renderSample();
    for (int i = 0; i < tsr::numPadParams; ++i)
        request.padParams[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    if (withEffects)
        for (const int enable : tsr::dsp::fxSlotEnableRow)
            request.padParams[(size_t)enable] = 1.0f;
    request.regionEnd = request.loopEnd = request.asset->length;
    request.sampleRate = rate;
    request.withEffects = withEffects;

    double renderedSeconds = 0.0;
    for (auto _ : state)
    {
        const auto result = tsr::renderPad (request, nullptr, nullptr);
        renderedSeconds += result.buffer.getNumSamples() / rate;
        benchmark::DoNotOptimize (result.buffer.getReadPointer (0));
    }
    state.counters["realtime"] = benchmark::Counter (renderedSeconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (renderPad)->Name ("BM_RenderPad")->ArgName ("effects")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
