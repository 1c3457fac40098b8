/*
 * Measures how many sampler voices a core can render at once, for each engine with and without
 * time stretching. One test sample is built on first use and shared by all runs; 32 voices are
 * started on it at different pitches and positions, then each iteration renders one block of all
 * of them into the same stereo buffers. The voices keep their state from block to block, so a
 * final check makes sure that none stopped on the way.
 */
#include "BenchBlock.h"
#include "engine/model/PadParamTable.h"
#include "engine/sample/SampleAsset.h"
#include "engine/voice/Voice.h"
#include "engine/dsp/FxModule.h"
#include "engine/dsp/WideVectors.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

// Sampler voices rendering 512-frame blocks at 48 kHz from a ten-second stereo sample at
// 44.1 kHz (a chord with a noise hit every half second), looping and held, each voice at its
// own pitch. The "voices" counter is how many such voices one core renders in real time.
namespace
{
constexpr int numVoices = 32;

// The static is initialised on the first call only, so later runs reuse the analysed asset instead
// of paying for ten seconds of synthesis again.
tsr::SampleAsset::Ptr benchSample()
{
    static const tsr::SampleAsset::Ptr asset = []
    {
        constexpr double sourceRate = 44100.0;
        constexpr int length = 441000;
        juce::AudioBuffer<float> buffer (2, length);
        std::uint32_t seed = 0x9e3779b9u;
        std::vector<int> hits;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sourceRate;
            // 22050 frames are half a second at 44.1 kHz, which gives 20 hits in the sample.
            const int sinceHit = i % 22050;
            if (sinceHit == 0)
                hits.push_back (i);
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            const double hit = std::exp (-sinceHit / 800.0) * ((double)(seed >> 8) / 8388608.0 - 1.0);
            for (int c = 0; c < 2; ++c)
            {
                // The lowest note is 220 Hz on the left and 221 Hz on the right, so the channels
                // differ. Three sines at 0.2 plus a hit at 0.3 peak at no more than 0.9.
                const double chord = std::sin (2.0 * std::numbers::pi * (220.0 + c) * t) +
                                     std::sin (2.0 * std::numbers::pi * 277.2 * t) +
                                     std::sin (2.0 * std::numbers::pi * 329.6 * t);
                buffer.setSample (c, i, (float)(0.2 * chord + 0.3 * hit));
            }
        }
        tsr::SampleAsset::Ptr made = new tsr::SampleAsset (buffer, sourceRate, "bench", {});
        made->analyse();
        // This has to follow analyse(), so that the known positions are the ones that stay.
        made->transients = hits; // exactly where the hits are
        return made;
    }();
    return asset;
}

void renderVoices (benchmark::State& state)
{
    const int engine = (int)state.range (0);
    const bool stretch = state.range (1) != 0;

    std::array<float, tsr::numPadParams> params{};
    for (int i = 0; i < tsr::numPadParams; ++i)
        params[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;
    params[(size_t)tsr::dsp::padParamRow ("engine")] = (float)engine;
    params[(size_t)tsr::dsp::padParamRow ("timemode")] = stretch ? 1.0f : 0.0f;
    params[(size_t)tsr::dsp::padParamRow ("loopmode")] = 1.0f;
    params[(size_t)tsr::dsp::padParamRow ("playmode")] = 1.0f;
    params[(size_t)tsr::dsp::padParamRow ("speed")] = 0.8f;

    const auto asset = benchSample();
    const tsr::VoiceClock clock{rate, 120.0, nullptr};
    std::vector<tsr::Voice> voices (numVoices);
    for (int v = 0; v < numVoices; ++v)
    {
        tsr::VoiceTrigger trigger;
        // The trigger takes a raw pointer; the asset reference held above keeps the sample alive
        // while the voices play.
        trigger.asset = asset.get();
        trigger.pad = v;
        trigger.noteId = v;
        // Voice 0 gets -4, voice 12 gets +8, and voice 13 starts again at -4.
        trigger.pitchOffset = (float)(v % 13) - 4.0f; // −4 … +8 semitones
        trigger.regionStart = 1000 * v;
        // Adding 1 gives each voice a seed of its own and keeps voice 0 from getting zero.
        trigger.randomSeed = (std::uint32_t)v + 1;
        voices[(size_t)v].prepare (rate);
        voices[(size_t)v].start (trigger, params.data(), clock);
    }

    std::vector<float> left (frames), right (frames);
    for (auto _ : state)
    {
        // Cleared once per block, before the loop, because all the voices share these two buffers.
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        for (auto& voice : voices)
            voice.render (left.data(), right.data(), frames, params.data(), clock);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    // A voice that had ended would leave less work per block and make the count too high, so the
    // run is reported as an error instead.
    for (const auto& voice : voices)
        if (voice.state == 0)
            state.SkipWithError ("a voice ended during the run");

    // One iteration covers 32 * 512 / 48000 = 0.341 voice-seconds; if it takes 3.41 ms, the
    // counter shows 100 voices.
    state.counters["voices"] =
        benchmark::Counter (numVoices * (double)frames / rate, benchmark::Counter::kIsIterationInvariantRate);
}

// Engine 0 CLEAN, 1 VINTAGE, 2 LO-FI; time mode 0 RESAMPLE, 1 STRETCH.
BENCHMARK (renderVoices)
    ->ArgNames ({"engine", "stretch"})
    ->Args ({0, 0})
    ->Args ({1, 0})
    ->Args ({2, 0})
    ->Args ({0, 1})
    ->Args ({1, 1})
    ->Args ({2, 1});

/** CLEAN voices with the 256-bit sinc reads turned off, beside the line above that has them. */
void renderVoicesNarrow (benchmark::State& state)
{
    // A named object, so the scope lasts until renderVoices has returned; a temporary would end
    // before the rendering began.
    const tsr::dsp::NarrowVectorsScope narrow;
    renderVoices (state);
}
BENCHMARK (renderVoicesNarrow)->ArgNames ({"engine", "stretch"})->Args ({0, 0});

} // namespace
