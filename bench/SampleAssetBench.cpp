/*
 * Times the analysis of a sample asset at several lengths and sample rates, and reports how much
 * memory the analysed asset holds. Each iteration builds a new asset, writes a synthetic groove
 * into its first mip level and runs analyse() with only that call on the clock. The bytes are
 * counted afterwards, while the asset is still alive.
 */
#include "engine/sample/SampleAsset.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace
{
// A stereo groove: a noise hit on every beat at 120 BPM over quiet noise, so every stage of the
// analysis has something to find.
void fillGroove (tsr::SampleAsset& asset)
{
    const auto beat = (int)(0.5 * asset.sampleRate);
    const auto fall = (float)std::exp (-1.0 / (0.01 * asset.sampleRate));
    auto& audio = asset.mipLevels.front().audio;
    for (int c = 0; c < asset.numChannels; ++c)
    {
        // Frame 0 of the sample lies guardFrames into the buffer, so the groove is written from
        // there.
        auto* data = audio.getWritePointer (c) + tsr::SampleAsset::guardFrames;
        // A xorshift generator never leaves zero, so the seed must not be zero; adding the channel
        // number gives each channel its own noise.
        uint32_t state = 0x12345u + (uint32_t)c;
        float gain = 0.0f;
        for (int i = 0; i < asset.length; ++i)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // A beat resets the gain to 0.8; on the frames between, fall takes it down to 1/e in
            // 10 ms, 441 frames at 44.1 kHz.
            gain = i % beat == 0 ? 0.8f : gain * fall;
            data[i] = ((float)state / 2147483648.0f - 1.0f) * (gain + 0.01f);
        }
    }
}

size_t bytesHeld (const tsr::SampleAsset& asset)
{
    size_t bytes = 0;
    for (const auto& level : asset.mipLevels)
        bytes += sizeof (float) * (size_t)level.audio.getNumChannels() * (size_t)level.audio.getNumSamples();
    for (const auto& level : asset.overview)
        bytes += sizeof (float) * 3 * level.minimum.size();
    bytes += sizeof (float) * (asset.quarterEnvelope.size() + 3 * asset.onsets.flux.size());
    bytes += sizeof (int) * asset.transients.size();
    return bytes;
}

// The whole analysis a loader thread runs on a freshly decoded stereo sample.
void BM_Analyse (benchmark::State& state)
{
    const auto seconds = (double)state.range (0);
    const auto rate = (double)state.range (1);
    const auto frames = (int)(seconds * rate);

    size_t held = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        tsr::SampleAsset::Ptr asset;
        {
            juce::AudioBuffer<float> source (2, frames);
            source.clear();
            asset = new tsr::SampleAsset (source, rate, "groove", juce::File());
        }
        fillGroove (*asset);
        state.ResumeTiming();

        asset->analyse();

        state.PauseTiming();
        held = bytesHeld (*asset);
        // Drops this reference while the clock is stopped, so that freeing the asset is not timed.
        asset = nullptr;
        state.ResumeTiming();
    }
    state.counters["asset_MB"] = (double)held / (1024.0 * 1024.0);
    state.SetItemsProcessed (state.iterations() * frames);
}
BENCHMARK (BM_Analyse)
    ->ArgNames ({"seconds", "rate"})
    ->Args ({60, 44100})
    ->Args ({60, 96000})
    ->Args ({450, 44100})
    ->Args ({1200, 44100})
    ->Args ({1200, 96000})
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();
} // namespace
