/*
 * Times SamplerEngine::process under a steady load. EngineRig fills the pad table and the note
 * mapping and sends one command per pad before the timed loop starts. Each call of block() then
 * feeds one note-on and one note-off and renders into cleared buffers. The engine lives through
 * the whole run, so voices and chains carry over from block to block.
 */
#include "BenchBlock.h"
#include "engine/SamplerEngine.h"
#include "engine/model/PadParamRules.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

// The engine rendering 512-frame blocks at 48 kHz with sixteen pads held on looping
// samples, dry or each through its own chain with the filter and EQ on, plus a stream of
// MIDI notes. The "realtime" counter is how many times faster than real time one core
// renders such blocks.
namespace
{
struct EngineRig
{
    explicit EngineRig (bool withChains)
    {
        engine = std::make_unique<tsr::SamplerEngine> (pads, sequencer, mapping);
        engine->prepare (rate, frames);
        // Two seconds of 180 Hz on the left and 181 Hz on the right are 360 and 362 whole cycles,
        // so the loop wraps without a jump.
        juce::AudioBuffer<float> audio (2, 96000);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i,
                                 0.3f * (float)std::sin (2.0 * std::numbers::pi * (180.0 + c) * i / rate));
        tsr::SampleAsset::Ptr sample = new tsr::SampleAsset (audio, rate, "bench", {});
        sample->analyse();
        for (int p = 0; p < numPads; ++p)
        {
            // All sixteen pads play this one sample, which is analysed once.
            pads.setPadSample (p, sample, 0, 0);
            pads.setParam (p, tsr::paramIndexForId ("loopmode"), 1.0f);
            pads.setParam (p, tsr::paramIndexForId ("playmode"), 1.0f);
            pads.setParam (p, tsr::paramIndexForId ("voicemode"), 2.0f);
            pads.setParam (p, tsr::paramIndexForId ("flt_on"), withChains ? 1.0f : 0.0f);
            pads.setParam (p, tsr::paramIndexForId ("eq_on"), withChains ? 1.0f : 0.0f);
            // Pads 0 to 15 answer to notes 36 to 51, the range that block() plays.
            mapping.padNotes[(size_t)p].store (36 + p);
            if (withChains)
                engine->ensurePadChains (p);
            tsr::EngineCommand c;
            c.pad = p;
            engine->pushCommand (c);
        }
        left.resize (frames);
        right.resize (frames);
        // Reserved up front, so that the output events of a block need not grow the buffer while
        // it is timed.
        out.ensureSize (8192);
    }

    void block (int n)
    {
        auto& in = engine->midiInput();
        in.clear();
        // Pad and position move with the block number. Block 20 starts note 40 at frame 620 % 512
        // = 108 and ends note 48 at frame 340; note 40 ends eight blocks later, in block 28.
        in.addEvent (juce::MidiMessage::noteOn (1, 36 + n % numPads, (juce::uint8)100), (n * 31) % frames);
        in.addEvent (juce::MidiMessage::noteOff (1, 36 + (n + 8) % numPads), (n * 17) % frames);
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        out.clear();
        engine->process (left.data(), right.data(), 0, frames, out, {});
    }

    // The engine's constructor is given these three, so they are declared before it and destroyed
    // after it.
    tsr::PadTable pads;
    tsr::SequencerModel sequencer;
    tsr::MidiMapping mapping;
    std::unique_ptr<tsr::SamplerEngine> engine;
    std::vector<float> left, right;
    juce::MidiBuffer out;
};

void engineBlock (benchmark::State& state)
{
    EngineRig rig (state.range (0) != 0);
    int n = 0;
    for (auto _ : state)
    {
        rig.block (n++);
        benchmark::DoNotOptimize (rig.left.data());
    }
    // A block is 10.67 ms of audio, so 1000 blocks in 0.1 s show as about 107.
    state.counters["realtime"] =
        benchmark::Counter ((double)frames / rate * (double)state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (engineBlock)->Arg (0)->Arg (1)->ArgName ("chains")->Unit (benchmark::kMicrosecond);
